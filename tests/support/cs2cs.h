// PROJ's own command-line conversion, for comparing the program's datum conversions with it.
#pragma once
#include <vector>

#include "fix/datum.h"

namespace orbiline::testing {

// What `cs2cs EPSG:4301 EPSG:4326` gives for each point (latitude, longitude in degrees).
std::vector<LatLon> cs2cs_tokyo_to_wgs84(const std::vector<LatLon>& points);

}  // namespace orbiline::testing
