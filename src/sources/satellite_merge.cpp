/*
 * Folds a second report of a satellite into the entry already kept. The satellite numbers are not
 * compared, so the caller must have matched the two.
 */
#include "sources/satellite_merge.h"

#include <algorithm>

namespace orbiline {

namespace {

void merge_signals(SatelliteReport& kept, const SatelliteReport& again) {
    for (std::size_t k = 0; k < again.signal_count; ++k) {
        const SignalReport& signal = again.signals[k];
        // Taken anew for each signal, so one just added is also seen and an ID repeated within
        // `again` is stored once.
        const auto end = kept.signals.begin() + kept.signal_count;
        const bool known = std::any_of(kept.signals.begin(), end, [&](const SignalReport& s) {
            return s.signal_id == signal.signal_id;
        });
        if (!known && kept.signal_count < kept.signals.size())
            kept.signals[kept.signal_count++] = signal;
    }
}

}  // namespace

void merge_satellite(SatelliteReport& kept, const SatelliteReport& again) {
    // With 38 kept, 42 replaces it and 35 does not; the signal list keeps its first entries either
    // way.
    if (again.has_snr && (!kept.has_snr || again.snr_dbhz > kept.snr_dbhz)) {
        kept.has_snr = true;
        kept.snr_dbhz = again.snr_dbhz;
    }
    if (!kept.has_elevation && again.has_elevation) {
        kept.has_elevation = true;
        kept.elevation_deg = again.elevation_deg;
    }
    if (!kept.has_azimuth && again.has_azimuth) {
        kept.has_azimuth = true;
        kept.azimuth_deg = again.azimuth_deg;
    }
    kept.used = kept.used || again.used;
    merge_signals(kept, again);
}

}  // namespace orbiline
