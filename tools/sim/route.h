// The journey: a route of points with speeds, driven with gentle acceleration, braking before
// stops and sharp turns, and sampled once a second. Heading, speed and height follow from the
// motion. The built-in route is a drive of about an hour through and around Tokyo.
//
// Route file: one point per line, "LAT LON HEIGHT SPEED [PAUSE [NAME]]" separated by blanks or
// commas:
// latitude and longitude in signed decimal degrees (north and east positive, WGS-84), height in
// metres, SPEED in km/h for the leg from this point to the next, PAUSE the seconds stood still
// on arriving at this point (traffic lights, parking), NAME a word for the waypoint file. '#'
// starts a comment; blank lines are skipped. At least two points.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/geo.h"

namespace orbiline::sim {

struct RoutePoint {
    double lat_deg = 0, lon_deg = 0, height_m = 0;
    double speed_kmh = 0;  // toward the next point
    double pause_s = 0;    // standing here on arrival
    std::string name;      // optional; named points become waypoints
};

// Where the vehicle is at one second of the journey.
struct MotionSample {
    Geodetic position;  // WGS-84
    double speed_kmh = 0;
    double heading_deg = 0;  // course over ground, clockwise from north; kept while standing
};

struct RouteError {
    int line = 0;
    std::string message;
};

const std::vector<RoutePoint>& default_route();
// Parses the route file format above; on failure returns nullopt and fills error.
std::optional<std::vector<RoutePoint>> parse_route(std::string_view text, RouteError& error);

// Drives the route from a standstill at its first point (after standing there for
// lead_in_seconds) until it stands at its last point after that point's pause; one sample per
// second, the first at time 0.
std::vector<MotionSample> drive(const std::vector<RoutePoint>& route, double lead_in_seconds);

}  // namespace orbiline::sim
