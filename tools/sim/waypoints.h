// WAYPOI.DAT for a route: one record per line, CR LF,
//   "NAME",N3540123,E13945123,0,a,b,c,d
// (name in quotes, up to six characters shown on the page; latitude and longitude as in the
// sentence; a number and four texts the program keeps but does not use). The points are the
// route's named points (five spread along it when there are more), or five points spread along
// the route named WP1..WP5 when it names none. Positions are in the Tokyo datum, as the
// receiver reports them before any datum command.
#pragma once
#include <string>
#include <vector>

#include "sim/route.h"

namespace orbiline::sim {

constexpr int kWaypoints = 5;

std::string waypoint_file(const std::vector<RoutePoint>& route);

}  // namespace orbiline::sim
