// The simulated GPS constellation: 24 satellites in six circular orbital planes (four in each)
// at 55 degrees inclination and GPS altitude, moving with time. Satellites are numbered 1 to 24;
// planes are 60 degrees apart in right ascension and the slots of neighbouring planes are
// staggered. Time is seconds on the GPS time scale since the GPS epoch (1980-01-06 00:00:00).
#pragma once
#include "sim/geo.h"

namespace orbiline::sim {

constexpr int kSatellites = 24;
constexpr double kOrbitRadius = 26'560'000.0;       // semi-major axis, metres
constexpr double kEarthMu = 3.986004418e14;         // gravitational parameter, m^3/s^2
constexpr double kEarthRotation = 7.2921151467e-5;  // rad/s
constexpr double kInclinationDeg = 55.0;

// Seconds for one revolution (about 11 h 58 min).
double orbit_period();
// ECEF position of satellite prn (1..24) at the given GPS time.
Vec3 satellite_ecef(int prn, double gps_seconds);

}  // namespace orbiline::sim
