// libgps, loaded by its soname the first time gpsd's lines are read or its daemon is called, so
// that a run that never meets gpsd loads neither it nor the ten libraries it needs. Only the
// functions gps.h publishes are used. The library stays loaded for the process.
#pragma once
#include <gps.h>

#include "platform/shared_library.h"

namespace orbiline {

// Every libgps function the program calls: add one here and it is in the table and loaded.
#define ORBILINE_GPS_FUNCTIONS(F) \
    F(gps_open)                   \
    F(gps_close)                  \
    F(gps_read)                   \
    F(gps_stream)                 \
    F(gps_unpack)

struct GpsdLibrary {
    ORBILINE_GPS_FUNCTIONS(ORBILINE_LIBRARY_MEMBER)
};

// Loaded at the first call; throws MissingLibrary when libgps or one of its functions cannot be
// found (and tries again at the next call).
const GpsdLibrary& gpsd_library();

}  // namespace orbiline
