// The simulated constellations. GPS: 24 satellites in six circular orbital planes (four in
// each) at 55 degrees inclination and GPS altitude, moving with time, numbered 1 to 24; planes
// are 60 degrees apart in right ascension and the slots of neighbouring planes are staggered.
// GLONASS, Galileo and BeiDou (its medium orbits) are three planes of eight each at their own
// altitudes and inclinations, laid out the same way. Time is seconds on the GPS time scale
// since the GPS epoch (1980-01-06 00:00:00).
#pragma once
#include "sim/geo.h"

namespace orbiline::sim {

constexpr int kSatellites = 24;
constexpr double kOrbitRadius = 26'560'000.0;       // semi-major axis, metres
constexpr double kEarthMu = 3.986004418e14;         // gravitational parameter, m^3/s^2
constexpr double kEarthRotation = 7.2921151467e-5;  // rad/s
constexpr double kInclinationDeg = 55.0;

// One constellation's layout: planes evenly spaced in right ascension, slots evenly spaced in
// each plane, each plane's slots shifted by phase_deg from the one before.
struct Orbits {
    int planes = 6;
    int per_plane = 4;
    double radius_m = kOrbitRadius;
    double inclination_deg = kInclinationDeg;
    double phase_deg = 15.0;
};

inline constexpr Orbits kGpsOrbits{};
inline constexpr Orbits kGlonassOrbits{3, 8, 25'510'000.0, 64.8, 15.0};
inline constexpr Orbits kGalileoOrbits{3, 8, 29'600'000.0, 56.0, 15.0};
inline constexpr Orbits kBeidouOrbits{3, 8, 27'906'000.0, 55.0, 15.0};

// Seconds for one revolution at this radius (GPS: about 11 h 58 min).
double orbit_period(double radius_m = kOrbitRadius);
// ECEF position of satellite index (0 up to planes x per_plane) at the given GPS time.
Vec3 satellite_ecef(const Orbits& orbits, int index, double gps_seconds);
// ECEF position of GPS satellite prn (1..24) at the given GPS time.
Vec3 satellite_ecef(int prn, double gps_seconds);

}  // namespace orbiline::sim
