/*
 * Turns plain sentence bodies into decoder input and collects what an NmeaDecoder makes of it. One
 * decoder and one FixReport serve the whole run in decode_lines, so state carries from line to
 * line and each finished epoch is copied out before the next call reuses the report. finish()
 * comes last, for an epoch that no later line completed. same_report then compares two such
 * results exactly, with no tolerance.
 */
#include "sources/nmea_test_lines.h"

#include <cstdio>

namespace orbiline::testing {

std::string sentence(const std::string& body) {
    unsigned sum = 0;
    // The XOR covers the body without '$' and '*': "A" gives "$A*41". The cast keeps bytes above
    // 127 from sign-extending, so the sum fits two hex digits.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char checksum[4];
    std::snprintf(checksum, sizeof checksum, "%02X", sum);
    return "$" + body + "*" + checksum;
}

Decoding decode_lines(const std::vector<std::string>& lines) {
    Decoding out;
    NmeaDecoder decoder;
    FixReport epoch;
    for (const std::string& line : lines) {
        const NmeaDecoder::Outcome outcome = decoder.take_line(line, epoch);
        out.outcomes.push_back(outcome);
        if (outcome == NmeaDecoder::Outcome::epoch_complete) {
            out.epochs.push_back(epoch);
            while (decoder.take_pending(epoch)) out.epochs.push_back(epoch);
        }
        // One entry per line, pending epochs included; the epoch from finish() is not counted
        // here.
        out.completed_after.push_back(out.epochs.size());
    }
    if (decoder.finish(epoch)) out.epochs.push_back(epoch);
    return out;
}

namespace {

bool same_satellite(const SatelliteReport& a, const SatelliteReport& b) {
    return a.prn == b.prn && a.has_elevation == b.has_elevation && a.has_azimuth == b.has_azimuth &&
           a.has_snr == b.has_snr && a.elevation_deg == b.elevation_deg &&
           a.azimuth_deg == b.azimuth_deg && a.snr_dbhz == b.snr_dbhz && a.used == b.used;
}

}  // namespace

bool same_report(const FixReport& a, const FixReport& b) {
    if (a.has_time != b.has_time || a.hour != b.hour || a.minute != b.minute ||
        a.second != b.second || a.has_date != b.has_date || a.year != b.year ||
        a.month != b.month || a.day != b.day || a.dimension != b.dimension ||
        a.has_position != b.has_position || a.latitude_deg != b.latitude_deg ||
        a.longitude_deg != b.longitude_deg || a.has_altitude != b.has_altitude ||
        a.altitude_msl_m != b.altitude_msl_m || a.has_speed != b.has_speed ||
        a.speed_mps != b.speed_mps || a.has_course != b.has_course ||
        a.course_deg != b.course_deg || a.has_hdop != b.has_hdop || a.has_pdop != b.has_pdop ||
        a.hdop != b.hdop || a.pdop != b.pdop || a.has_satellites_used != b.has_satellites_used ||
        a.satellites_used != b.satellites_used || a.has_satellites != b.has_satellites ||
        a.satellite_count != b.satellite_count) {
        return false;
    }
    // The counts are known to be equal here, so one bound serves both arrays.
    for (std::size_t k = 0; k < a.satellite_count; ++k) {
        if (!same_satellite(a.satellites[k], b.satellites[k])) return false;
    }
    return true;
}

}  // namespace orbiline::testing
