/*
 * Turns geodetic positions into ECEF, differences of those into the observer's ENU frame, and ENU
 * vectors into look angles and back. Angles are degrees at every interface and radians only inside
 * the functions.
 */
#include "sim/geo.h"

#include <cmath>

namespace orbiline::sim {

Vec3 geodetic_to_ecef(const Geodetic& g) {
    const double e2 = kWgs84F * (2 - kWgs84F);
    const double lat = g.lat_deg * kDegrees;
    const double lon = g.lon_deg * kDegrees;
    // Distance from the surface to the polar axis along the ellipsoid's normal: 6378137 m at the
    // equator, growing toward the poles.
    const double n = kWgs84A / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
    return {(n + g.height_m) * std::cos(lat) * std::cos(lon),
            (n + g.height_m) * std::cos(lat) * std::sin(lon),
            (n * (1 - e2) + g.height_m) * std::sin(lat)};
}

Vec3 ecef_to_enu(const Vec3& target, const Geodetic& observer) {
    const Vec3 o = geodetic_to_ecef(observer);
    const double dx = target.x - o.x, dy = target.y - o.y, dz = target.z - o.z;
    const double lat = observer.lat_deg * kDegrees;
    const double lon = observer.lon_deg * kDegrees;
    const double sl = std::sin(lat), cl = std::cos(lat);
    const double so = std::sin(lon), co = std::cos(lon);
    // Rotates the difference into the local axes. At latitude 0, longitude 0 this leaves east =
    // dy, north = dz, up = dx.
    return {-so * dx + co * dy, -sl * co * dx - sl * so * dy + cl * dz,
            cl * co * dx + cl * so * dy + sl * dz};
}

LookAngles look_angles(const Vec3& enu) {
    const double horizontal = std::hypot(enu.x, enu.y);
    // East comes first in the second atan2 so that the angle runs clockwise from north: due west
    // gives -90, wrapped to 270.
    return {std::atan2(enu.z, horizontal) / kDegrees,
            wrap_degrees(std::atan2(enu.x, enu.y) / kDegrees)};
}

Vec3 enu_direction(const LookAngles& look) {
    const double el = look.elevation_deg * kDegrees;
    const double az = look.azimuth_deg * kDegrees;
    return {std::cos(el) * std::sin(az), std::cos(el) * std::cos(az), std::sin(el)};
}

Geodetic wgs84_to_tokyo(const Geodetic& g) {
    const double lat = g.lat_deg, lon = g.lon_deg;
    // At 35 N, 139 E this moves the latitude by about -0.0033 and the longitude by about +0.0031
    // degrees; the height passes unchanged.
    return {lat + 0.00010696 * lat - 0.000017467 * lon - 0.0046020,
            lon + 0.000046047 * lat + 0.000083049 * lon - 0.010041, g.height_m};
}

double wrap_degrees(double deg) {
    double w = std::fmod(deg, 360.0);
    if (w < 0) w += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
    // range.
    return w >= 360.0 ? 0.0 : w;
}

}  // namespace orbiline::sim
