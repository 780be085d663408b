// NMEA lines of any content through the decoder: no crash, a refused line leaves the caller's
// record as it was, and every completed epoch holds values within the ranges its record gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/nmea.h"

namespace {

using orbiline::FixReport;

// Both ends count as inside, and NaN is outside every range because its comparisons are false.
bool within(double value, double low, double high) {
    return value >= low && value <= high;
}

bool sound(const FixReport& fix) {
    if (fix.has_time && (!within(fix.hour, 0, 23) || !within(fix.minute, 0, 59) ||
                         !within(fix.second, 0, 60.999999))) {
        return false;
    }
    if (fix.has_date && (!within(fix.month, 1, 12) || !within(fix.day, 1, 31))) return false;
    // The upper end stops short of 180, so the antimeridian has one spelling: -180 passes and 180
    // fails.
    if (fix.has_position &&
        (!within(fix.latitude_deg, -90, 90) || !within(fix.longitude_deg, -180, 179.9999999))) {
        return false;
    }
    if (fix.has_speed && fix.speed_mps < 0) return false;
    if (fix.has_course && !within(fix.course_deg, 0, 359.999999)) return false;
    // Checked before the loop, which uses the count to index the fixed satellite table.
    if (fix.satellite_count > FixReport::kMaxSatellites) return false;
    for (std::size_t k = 0; k < fix.satellite_count; ++k) {
        const orbiline::SatelliteReport& sat = fix.satellites[k];
        if (sat.prn <= 0 || !within(sat.elevation_deg, -90, 90) ||
            !within(sat.azimuth_deg, 0, 359) || !within(sat.snr_dbhz, 0, 99)) {
            return false;
        }
    }
    return true;
}

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Outcome = orbiline::NmeaDecoder::Outcome;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    orbiline::NmeaDecoder decoder;
    FixReport epoch;
    std::size_t start = 0;
    // With <= the text after the last newline is a line too, even when empty: "a\n" gives "a" and
    // then "", and an empty input gives one empty line.
    while (start <= input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        epoch.hour = 99;  // a mark that only a completed epoch replaces
        const Outcome outcome = decoder.take_line(input.substr(start, end - start), epoch);
        if (outcome == Outcome::epoch_complete) {
            // One line can leave further epochs waiting, so they are drained before the next line
            // is taken.
            check(sound(epoch));
            while (decoder.take_pending(epoch)) check(sound(epoch));
        } else {
            check(epoch.hour == 99);
        }
        start = end + 1;
    }
    // The end of the input may still release an epoch that no line completed, and it must meet the
    // same ranges.
    if (decoder.finish(epoch)) check(sound(epoch));
    return 0;
}
