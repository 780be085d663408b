// Earth geometry for the simulator: WGS-84 geodetic positions, Earth-centred Earth-fixed (ECEF)
// coordinates, local east-north-up (ENU) frames and the look angles of a point in the sky.
// Also the shift from WGS-84 to the Tokyo datum, which the receiver reports on datum "B".
#pragma once

namespace orbiline::sim {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWgs84A = 6378137.0;            // semi-major axis, metres
constexpr double kWgs84F = 1.0 / 298.257223563;  // flattening
constexpr double kDegrees = kPi / 180.0;         // radians per degree

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

struct Geodetic {
    double lat_deg = 0;   // north positive
    double lon_deg = 0;   // east positive
    double height_m = 0;  // above the ellipsoid
};

// Elevation above the local horizon and azimuth clockwise from north, both in degrees;
// azimuth in [0, 360).
struct LookAngles {
    double elevation_deg = 0;
    double azimuth_deg = 0;
};

Vec3 geodetic_to_ecef(const Geodetic& g);
// The vector from the observer to the target in the observer's local frame: x east, y north,
// z up.
Vec3 ecef_to_enu(const Vec3& target, const Geodetic& observer);
LookAngles look_angles(const Vec3& enu);
// Unit vector toward the given look angles, in ENU.
Vec3 enu_direction(const LookAngles& look);

// WGS-84 to the Tokyo datum by the usual approximation for Japan (a few metres).
Geodetic wgs84_to_tokyo(const Geodetic& g);

// Degrees kept in [0, 360).
double wrap_degrees(double deg);

}  // namespace orbiline::sim
