#include "hosts/sdl_library.h"

namespace orbiline {

namespace {

ORBILINE_LIBRARY_LOADER(load, SdlLibrary, kSdlLibrary, ORBILINE_SDL_FUNCTIONS)

// Loaded at the first call that succeeds, once for the process: every window shares it.
const SdlLibrary& loaded_library() {
    static const SdlLibrary table = load();
    return table;
}

}  // namespace

void load_sdl_library() {
    loaded_library();
}

const SdlLibrary& sdl() {
    return loaded_library();
}

}  // namespace orbiline
