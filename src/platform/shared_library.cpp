/*
 * Wraps dlopen and dlsym so that a failed lookup reaches the caller as MissingLibrary, never as a
 * null pointer.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace orbiline {

MissingLibrary::MissingLibrary(const LibraryName& library, const std::string& why)
    : message_(std::string("cannot load ") + library.what + " (" + why +
               "): install the Debian package " + library.package) {}

void* open_library(const LibraryName& library) {
    // RTLD_NOW binds the library's functions here, so an unresolved one fails the load rather than
    // a later call.
    void* handle = dlopen(library.soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle) return handle;
    const char* why = dlerror();
    throw MissingLibrary(library, why ? why : library.soname);
}

void* library_function(void* handle, const LibraryName& library, const char* name) {
    void* address = dlsym(handle, name);
    if (address) return address;
    throw MissingLibrary(library, std::string("no ") + name + " in " + library.soname);
}

}  // namespace orbiline
