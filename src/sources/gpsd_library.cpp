#include "sources/gpsd_library.h"

namespace orbiline {

namespace {

ORBILINE_LIBRARY_LOADER(load, GpsdLibrary, kGpsLibrary, ORBILINE_GPS_FUNCTIONS)

}  // namespace

const GpsdLibrary& gpsd_library() {
    static const GpsdLibrary library = load();  // a failed load is tried again at the next call
    return library;
}

}  // namespace orbiline
