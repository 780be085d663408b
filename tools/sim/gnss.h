// The satellite systems besides GPS that a receiver of today also tracks: GLONASS, Galileo and
// BeiDou. Every satellite of a chosen system above the elevation mask is in view; it is tracked
// (it has a signal) from half the first-fix time on, with a signal that grows with elevation,
// and used for the fix while the receiver has one, up to twelve a system (the most a GSA
// sentence lists), highest first, from 10 degrees up. Numbers are those the system's own NMEA
// talker sends: GLONASS 65-88 (64 + slot), Galileo 1-24, BeiDou 6-29.
#pragma once
#include <cstdint>
#include <vector>

#include "sim/geo.h"

namespace orbiline::sim {

enum class Gnss { Gps, Glonass, Galileo, Beidou };
inline constexpr int kSystems = 4;

// A set of systems: one bit per system.
using GnssSet = unsigned;
constexpr GnssSet bit_of(Gnss g) {
    return 1u << static_cast<int>(g);
}
inline constexpr GnssSet kGpsOnly = bit_of(Gnss::Gps);

struct SkySatellite {
    Gnss system = Gnss::Gps;
    int id = 0;  // the number its talker sends
    LookAngles look;
    int snr_dbhz = 0;  // 0: in view, not tracked
    bool used = false;
};

// What decides tracking: the seed for the signal jitter and the receiver's first-fix time.
struct TrackingSettings {
    std::uint64_t seed = 1;
    double first_fix_seconds = 20;
};

// The satellites of the systems in set other than GPS, seen from where at UTC second utc, t
// seconds after switching on; used only when fix is true.
std::vector<SkySatellite> other_satellites(GnssSet set, const Geodetic& where, std::int64_t utc,
                                           double t, const TrackingSettings& tracking, bool fix);

}  // namespace orbiline::sim
