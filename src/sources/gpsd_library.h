// libgps, loaded by its soname the first time gpsd's lines are read or its daemon is called, so
// that a run that never meets gpsd loads neither it nor the ten libraries it needs. The library
// stays loaded for the process.
#pragma once
#include <gps.h>

// The object reader behind gps_unpack(). gps_unpack() drops its status, and libgps stores
// what it read before a fault, so a cut or broken line would pass as whole; this one says.
// Exported by libgps (3.x) for its own bindings; not in gps.h.
extern "C" int libgps_json_unpack(const char* buf, struct gps_data_t* gpsdata, const char** end);

namespace orbiline {

// The functions the program calls, under their own names.
struct GpsdLibrary {
    decltype(&::gps_open) gps_open = nullptr;
    decltype(&::gps_close) gps_close = nullptr;
    decltype(&::gps_read) gps_read = nullptr;
    decltype(&::gps_stream) gps_stream = nullptr;
    decltype(&::libgps_json_unpack) libgps_json_unpack = nullptr;
};

// Loaded at the first call; throws std::runtime_error when libgps or one of its functions
// cannot be found.
const GpsdLibrary& gpsd_library();

}  // namespace orbiline
