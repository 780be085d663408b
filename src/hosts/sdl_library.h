// SDL2, loaded by its soname when the first window opens, so that a headless run loads neither it
// nor the fifty libraries it needs. load_sdl_library() loads it once for the process; sdl() gives
// its functions, under their own names, once it has been loaded. The library stays loaded.
#pragma once
#include <SDL.h>

#include <string>

namespace orbiline {

#define ORBILINE_SDL_FUNCTION(name) decltype(&::name) name = nullptr

struct SdlLibrary {
    ORBILINE_SDL_FUNCTION(SDL_CloseAudioDevice);
    ORBILINE_SDL_FUNCTION(SDL_CreateRenderer);
    ORBILINE_SDL_FUNCTION(SDL_CreateTexture);
    ORBILINE_SDL_FUNCTION(SDL_CreateWindow);
    ORBILINE_SDL_FUNCTION(SDL_DestroyRenderer);
    ORBILINE_SDL_FUNCTION(SDL_DestroyTexture);
    ORBILINE_SDL_FUNCTION(SDL_DestroyWindow);
    ORBILINE_SDL_FUNCTION(SDL_GetCurrentVideoDriver);
    ORBILINE_SDL_FUNCTION(SDL_GetDisplayUsableBounds);
    ORBILINE_SDL_FUNCTION(SDL_GetError);
    ORBILINE_SDL_FUNCTION(SDL_GetQueuedAudioSize);
    ORBILINE_SDL_FUNCTION(SDL_GetRendererOutputSize);
    ORBILINE_SDL_FUNCTION(SDL_InitSubSystem);
    ORBILINE_SDL_FUNCTION(SDL_LockTexture);
    ORBILINE_SDL_FUNCTION(SDL_OpenAudioDevice);
    ORBILINE_SDL_FUNCTION(SDL_PauseAudioDevice);
    ORBILINE_SDL_FUNCTION(SDL_PollEvent);
    ORBILINE_SDL_FUNCTION(SDL_QueueAudio);
    ORBILINE_SDL_FUNCTION(SDL_Quit);
    ORBILINE_SDL_FUNCTION(SDL_QuitSubSystem);
    ORBILINE_SDL_FUNCTION(SDL_RenderClear);
    ORBILINE_SDL_FUNCTION(SDL_RenderCopy);
    ORBILINE_SDL_FUNCTION(SDL_RenderFillRect);
    ORBILINE_SDL_FUNCTION(SDL_RenderPresent);
    ORBILINE_SDL_FUNCTION(SDL_RenderReadPixels);
    ORBILINE_SDL_FUNCTION(SDL_RenderSetLogicalSize);
    ORBILINE_SDL_FUNCTION(SDL_RenderSetViewport);
    ORBILINE_SDL_FUNCTION(SDL_SetHint);
    ORBILINE_SDL_FUNCTION(SDL_SetRenderDrawColor);
    ORBILINE_SDL_FUNCTION(SDL_SetWindowMinimumSize);
    ORBILINE_SDL_FUNCTION(SDL_StartTextInput);
    ORBILINE_SDL_FUNCTION(SDL_UnlockTexture);
    ORBILINE_SDL_FUNCTION(SDL_WaitEventTimeout);
    ORBILINE_SDL_FUNCTION(SDL_WasInit);
};

#undef ORBILINE_SDL_FUNCTION

// False, with *why filled, when SDL2 or one of its functions cannot be found.
bool load_sdl_library(std::string* why);
// The functions; only after load_sdl_library() has returned true.
const SdlLibrary& sdl();

}  // namespace orbiline
