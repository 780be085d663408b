#include "sources/gpsd_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace orbiline {

namespace {

template <typename Function>
void find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function)
        throw std::runtime_error(std::string("no ") + name + " in " + ORBILINE_GPS_LIBRARY);
}

GpsdLibrary load() {
    void* handle = dlopen(ORBILINE_GPS_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* message = dlerror();
        throw std::runtime_error(message ? message : ORBILINE_GPS_LIBRARY);
    }
    GpsdLibrary f;
    find(handle, "gps_open", f.gps_open);
    find(handle, "gps_close", f.gps_close);
    find(handle, "gps_read", f.gps_read);
    find(handle, "gps_stream", f.gps_stream);
    find(handle, "libgps_json_unpack", f.libgps_json_unpack);
    return f;
}

}  // namespace

const GpsdLibrary& gpsd_library() {
    static const GpsdLibrary library = load();  // a failed load is tried again at the next call
    return library;
}

}  // namespace orbiline
