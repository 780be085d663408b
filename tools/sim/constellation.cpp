/*
 * Finds a satellite from its index and the time: the index fixes its plane and starting angle,
 * time moves it round a circular orbit, and the inertial point is then turned into Earth-fixed
 * axes.
 */
#include "sim/constellation.h"

#include <cmath>

namespace orbiline::sim {

double orbit_period(double radius_m) {
    return 2 * kPi * std::sqrt(radius_m * radius_m * radius_m / kEarthMu);
}

Vec3 satellite_ecef(const Orbits& orbits, int index, double gps_seconds) {
    const int plane = index / orbits.per_plane;
    const int slot = index % orbits.per_plane;
    const double node = (360.0 / orbits.planes * plane) * kDegrees;
    const double mean_motion = 2 * kPi / orbit_period(orbits.radius_m);
    // Index 5 of the GPS layout is plane 1, slot 1: at time zero it stands at 90 + 15 = 105
    // degrees.
    const double u = (360.0 / orbits.per_plane * slot + orbits.phase_deg * plane) * kDegrees +
                     mean_motion * gps_seconds;
    const double inc = orbits.inclination_deg * kDegrees;
    const double r = orbits.radius_m;
    // Inertial position: the orbit's in-plane point tilted by the inclination, turned by the node.
    const double xi =
        r * (std::cos(u) * std::cos(node) - std::sin(u) * std::cos(inc) * std::sin(node));
    const double yi =
        r * (std::cos(u) * std::sin(node) + std::sin(u) * std::cos(inc) * std::cos(node));
    const double zi = r * std::sin(u) * std::sin(inc);
    // The Earth turns under it.
    const double theta = std::fmod(kEarthRotation * gps_seconds, 2 * kPi);
    return {xi * std::cos(theta) + yi * std::sin(theta),
            -xi * std::sin(theta) + yi * std::cos(theta), zi};
}

Vec3 satellite_ecef(int prn, double gps_seconds) {
    return satellite_ecef(kGpsOrbits, prn - 1, gps_seconds);
}

}  // namespace orbiline::sim
