/*
 * Walks the chosen systems one after another, works out where each satellite of the constellation
 * stands in the observer's sky, drops the low ones and gives the rest a signal. Marking the used
 * ones waits until a system's satellites are all in the list, because the choice ranks them by
 * elevation.
 */
#include "sim/gnss.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "sim/clock.h"
#include "sim/constellation.h"
#include "sim/rng.h"

namespace orbiline::sim {

namespace {

constexpr double kMaskDeg = 5;
constexpr double kUseFromDeg = 10;
constexpr int kMostUsed = 12;

struct SystemLayout {
    Gnss system;
    const Orbits* orbits;
    int first_id;
};

constexpr std::array<SystemLayout, 3> kOthers{{{Gnss::Glonass, &kGlonassOrbits, 65},
                                               {Gnss::Galileo, &kGalileoOrbits, 1},
                                               {Gnss::Beidou, &kBeidouOrbits, 6}}};

int snr_of(const TrackingSettings& tracking, const SkySatellite& s, double t) {
    // The time is cut to steps of 3 seconds, so the jitter holds for t from 0 up to 3 and then
    // changes, whatever the number of calls. System times 100 plus id keeps equal ids of different
    // systems apart.
    Rng rng(mix(tracking.seed, static_cast<std::uint64_t>(s.system) * 100 + s.id,
                static_cast<std::uint64_t>(t / 3)));
    // At the zenith the level is 24 plus or minus 1, so 43 to 45 dBHz. The lower clamp keeps a
    // tracked satellite at 21 or more, clear of the 0 that means untracked.
    const double level = 6 + 18 * std::sin(s.look.elevation_deg * kDegrees) + rng.between(-1, 1);
    return 20 + std::clamp(static_cast<int>(std::lround(level)), 1, 26);
}

void mark_used(std::vector<SkySatellite>& list, std::size_t from) {
    std::vector<SkySatellite*> usable;
    // Looks only at the entries from this system on, so the limit of twelve applies to each system
    // separately. The pointers hold because the list does not grow in here.
    for (std::size_t k = from; k < list.size(); ++k)
        if (list[k].snr_dbhz > 0 && list[k].look.elevation_deg >= kUseFromDeg)
            usable.push_back(&list[k]);
    // Stable, so satellites of equal elevation keep their list order and the choice is repeatable.
    std::stable_sort(usable.begin(), usable.end(),
                     [](const SkySatellite* a, const SkySatellite* b) {
                         return a->look.elevation_deg > b->look.elevation_deg;
                     });
    for (std::size_t k = 0; k < usable.size() && k < kMostUsed; ++k) usable[k]->used = true;
}

}  // namespace

std::vector<SkySatellite> other_satellites(GnssSet set, const Geodetic& where, std::int64_t utc,
                                           double t, const TrackingSettings& tracking, bool fix) {
    std::vector<SkySatellite> list;
    const double gps_t = gps_seconds(utc);
    // With a first fix at 20 seconds, signals appear from t = 10; before that satellites are
    // listed with 0.
    const bool tracking_on = t >= tracking.first_fix_seconds / 2;
    for (const SystemLayout& layout : kOthers) {
        if ((set & bit_of(layout.system)) == 0) continue;
        const std::size_t from = list.size();
        const int count = layout.orbits->planes * layout.orbits->per_plane;
        for (int index = 0; index < count; ++index) {
            SkySatellite s;
            s.system = layout.system;
            s.id = layout.first_id + index;
            s.look = look_angles(ecef_to_enu(satellite_ecef(*layout.orbits, index, gps_t), where));
            if (s.look.elevation_deg < kMaskDeg) continue;
            if (tracking_on) s.snr_dbhz = snr_of(tracking, s, t);
            list.push_back(s);
        }
        if (fix) mark_used(list, from);
    }
    return list;
}

}  // namespace orbiline::sim
