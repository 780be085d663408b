#include "sim/constellation.h"

#include <cmath>

namespace orbiline::sim {

namespace {
constexpr int kPerPlane = 4;
}

double orbit_period() {
    return 2 * kPi * std::sqrt(kOrbitRadius * kOrbitRadius * kOrbitRadius / kEarthMu);
}

Vec3 satellite_ecef(int prn, double gps_seconds) {
    const int plane = (prn - 1) / kPerPlane;
    const int slot = (prn - 1) % kPerPlane;
    const double node = (60.0 * plane) * kDegrees;
    const double mean_motion = 2 * kPi / orbit_period();
    const double u = (90.0 * slot + 15.0 * plane) * kDegrees + mean_motion * gps_seconds;
    const double inc = kInclinationDeg * kDegrees;
    // Inertial position: the orbit's in-plane point tilted by the inclination, turned by the node.
    const double xi = kOrbitRadius *
                      (std::cos(u) * std::cos(node) - std::sin(u) * std::cos(inc) * std::sin(node));
    const double yi = kOrbitRadius *
                      (std::cos(u) * std::sin(node) + std::sin(u) * std::cos(inc) * std::cos(node));
    const double zi = kOrbitRadius * std::sin(u) * std::sin(inc);
    // The Earth turns under it.
    const double theta = std::fmod(kEarthRotation * gps_seconds, 2 * kPi);
    return {xi * std::cos(theta) + yi * std::sin(theta),
            -xi * std::sin(theta) + yi * std::cos(theta), zi};
}

}  // namespace orbiline::sim
