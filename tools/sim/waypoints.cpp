/*
 * Turns a route into waypoint file text: points are picked and named first, then each is converted
 * to the Tokyo datum and appended as one record.
 */
#include "sim/waypoints.h"

#include "sim/geo.h"
#include "sim/sentence.h"

namespace orbiline::sim {

namespace {

// Five of the candidates, spread evenly from the first to the last.
std::vector<RoutePoint> spread(const std::vector<RoutePoint>& candidates) {
    if (candidates.size() <= kWaypoints) return candidates;
    std::vector<RoutePoint> chosen;
    // Integer division rounds down but still reaches both ends: 7 candidates give indices 0, 1, 3,
    // 4, 6.
    for (int k = 0; k < kWaypoints; ++k)
        chosen.push_back(candidates[k * (candidates.size() - 1) / (kWaypoints - 1)]);
    return chosen;
}

std::vector<RoutePoint> waypoints_of(const std::vector<RoutePoint>& route) {
    std::vector<RoutePoint> named;
    for (const RoutePoint& p : route)
        if (!p.name.empty()) named.push_back(p);
    // A single named point is enough to suppress the WP names, so the file may hold fewer than
    // five records.
    if (!named.empty()) return spread(named);
    std::vector<RoutePoint> points = spread(route);
    for (size_t k = 0; k < points.size(); ++k) points[k].name = "WP" + std::to_string(k + 1);
    return points;
}

}  // namespace

std::string waypoint_file(const std::vector<RoutePoint>& route) {
    std::string out;
    for (RoutePoint& p : waypoints_of(route)) {
        // A double quote inside the name would end the quoted field early.
        for (char& c : p.name)
            if (c == '"') c = '\'';
        const Geodetic tokyo = wgs84_to_tokyo({p.lat_deg, p.lon_deg, p.height_m});
        out += "\"" + p.name.substr(0, 11) + "\"," + latitude_text(tokyo.lat_deg) + "," +
               longitude_text(tokyo.lon_deg) + ",0,a,b,c,d\r\n";
    }
    return out;
}

}  // namespace orbiline::sim
