// SDL2, loaded by its soname when the first window opens, so that a headless run loads neither it
// nor the fifty libraries it needs. load_sdl_library() loads it once for the process; sdl() gives
// its functions, under their own names, once it has been loaded. The library stays loaded.
#pragma once
#include <SDL.h>

#include "platform/shared_library.h"

namespace orbiline {

// Every SDL function the window calls: add one here and it is in the table and loaded.
#define ORBILINE_SDL_FUNCTIONS(F) \
    F(SDL_CloseAudioDevice)       \
    F(SDL_CreateRenderer)         \
    F(SDL_CreateTexture)          \
    F(SDL_CreateWindow)           \
    F(SDL_DestroyRenderer)        \
    F(SDL_DestroyTexture)         \
    F(SDL_DestroyWindow)          \
    F(SDL_GetCurrentVideoDriver)  \
    F(SDL_GetDisplayUsableBounds) \
    F(SDL_GetError)               \
    F(SDL_GetQueuedAudioSize)     \
    F(SDL_GetRendererOutputSize)  \
    F(SDL_InitSubSystem)          \
    F(SDL_LockTexture)            \
    F(SDL_OpenAudioDevice)        \
    F(SDL_PauseAudioDevice)       \
    F(SDL_PollEvent)              \
    F(SDL_QueueAudio)             \
    F(SDL_Quit)                   \
    F(SDL_QuitSubSystem)          \
    F(SDL_RenderClear)            \
    F(SDL_RenderCopy)             \
    F(SDL_RenderFillRect)         \
    F(SDL_RenderPresent)          \
    F(SDL_RenderReadPixels)       \
    F(SDL_RenderSetLogicalSize)   \
    F(SDL_RenderSetViewport)      \
    F(SDL_SetHint)                \
    F(SDL_SetRenderDrawColor)     \
    F(SDL_SetWindowMinimumSize)   \
    F(SDL_StartTextInput)         \
    F(SDL_UnlockTexture)          \
    F(SDL_WaitEventTimeout)       \
    F(SDL_WasInit)

struct SdlLibrary {
    ORBILINE_SDL_FUNCTIONS(ORBILINE_LIBRARY_MEMBER)
};

// Loads SDL2 and every function of the list; throws MissingLibrary when one cannot be found.
// A failed load is tried again at the next call.
void load_sdl_library();
// The functions; only after load_sdl_library() has returned.
const SdlLibrary& sdl();

}  // namespace orbiline
