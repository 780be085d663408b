#include "hosts/sdl_library.h"

#include <dlfcn.h>

namespace orbiline {

namespace {

struct Loaded {
    SdlLibrary functions;
    std::string error;  // empty once every function was found
};

template <typename Function>
bool find(void* handle, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) error = std::string("no ") + name + " in " + ORBILINE_SDL_LIBRARY;
    return function != nullptr;
}

Loaded load() {
    Loaded loaded;
    void* handle = dlopen(ORBILINE_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* message = dlerror();
        loaded.error = message ? message : ORBILINE_SDL_LIBRARY;
        return loaded;
    }
    SdlLibrary& f = loaded.functions;
#define ORBILINE_FIND(name) find(handle, #name, f.name, loaded.error)
    const bool all =
        ORBILINE_FIND(SDL_CloseAudioDevice) && ORBILINE_FIND(SDL_CreateRenderer) &&
        ORBILINE_FIND(SDL_CreateTexture) && ORBILINE_FIND(SDL_CreateWindow) &&
        ORBILINE_FIND(SDL_DestroyRenderer) && ORBILINE_FIND(SDL_DestroyTexture) &&
        ORBILINE_FIND(SDL_DestroyWindow) && ORBILINE_FIND(SDL_GetCurrentVideoDriver) &&
        ORBILINE_FIND(SDL_GetDisplayUsableBounds) && ORBILINE_FIND(SDL_GetError) &&
        ORBILINE_FIND(SDL_GetQueuedAudioSize) && ORBILINE_FIND(SDL_GetRendererOutputSize) &&
        ORBILINE_FIND(SDL_InitSubSystem) && ORBILINE_FIND(SDL_LockTexture) &&
        ORBILINE_FIND(SDL_OpenAudioDevice) && ORBILINE_FIND(SDL_PauseAudioDevice) &&
        ORBILINE_FIND(SDL_PollEvent) && ORBILINE_FIND(SDL_QueueAudio) && ORBILINE_FIND(SDL_Quit) &&
        ORBILINE_FIND(SDL_QuitSubSystem) && ORBILINE_FIND(SDL_RenderClear) &&
        ORBILINE_FIND(SDL_RenderCopy) && ORBILINE_FIND(SDL_RenderFillRect) &&
        ORBILINE_FIND(SDL_RenderPresent) && ORBILINE_FIND(SDL_RenderReadPixels) &&
        ORBILINE_FIND(SDL_RenderSetLogicalSize) && ORBILINE_FIND(SDL_RenderSetViewport) &&
        ORBILINE_FIND(SDL_SetHint) && ORBILINE_FIND(SDL_SetRenderDrawColor) &&
        ORBILINE_FIND(SDL_SetWindowMinimumSize) && ORBILINE_FIND(SDL_StartTextInput) &&
        ORBILINE_FIND(SDL_UnlockTexture) && ORBILINE_FIND(SDL_WaitEventTimeout) &&
        ORBILINE_FIND(SDL_WasInit);
#undef ORBILINE_FIND
    if (!all) f = {};  // a table missing a function is never used
    return loaded;
}

// Loaded at the first call, once for the process: every window shares the library.
const Loaded& loaded_library() {
    static const Loaded loaded = load();
    return loaded;
}

}  // namespace

bool load_sdl_library(std::string* why) {
    const Loaded& loaded = loaded_library();
    if (!loaded.error.empty() && why) *why = loaded.error;
    return loaded.error.empty();
}

const SdlLibrary& sdl() {
    return loaded_library().functions;
}

}  // namespace orbiline
