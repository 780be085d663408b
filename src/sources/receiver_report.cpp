/*
 * Rewrites one ReceiverReport from the cut text of a receiver sentence. Each call first clears the
 * flags and counts of the last one, then decodes the time, the dimension, the position and the
 * motion in that order: the position needs the dimension, and the motion needs the position. A
 * part that fails its checks leaves its flag false and does not stop the parts that don't depend
 * on it. NMEA use goes on to the precision class and the satellite table.
 */
#include "sources/receiver_report.h"

#include <array>

#include "fix/angle_text.h"
#include "fix/calendar.h"
#include "fix/datum.h"
#include "fix/field_text.h"
#include "fix/fix_report_display.h"
#include "fix/report_time.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

namespace {

constexpr double kKmhToMps = 1000.0 / 3600.0;
constexpr std::int64_t kSecondsPerDay = 86400;

// `first` counts characters from 1, while field[6] in time_scale_of counts from 0: the mode letter
// is character 7, between the day (5-6) and the hour (8-9).
int piece_int(std::string_view field, std::size_t first, std::size_t length) {
    return static_cast<int>(field_int16(field_piece(field, first, length)));
}

enum class TimeScale { utc, gps, japan, none };

// The receiver's local time: Japan time, nine hours ahead of UTC.
constexpr std::int64_t kJapanAheadOfUtcSeconds = 9 * 3600;

TimeScale time_scale_of(std::string_view field, ReportUse use) {
    if (field.size() < 7) return TimeScale::none;
    const char mode = field[6];
    if (mode >= '0' && mode <= '6') return TimeScale::utc;
    if (mode >= 'A' && mode <= 'G') return TimeScale::gps;
    if (mode >= 'a' && mode <= 'g' && use == ReportUse::nmea) return TimeScale::japan;
    return TimeScale::none;
}

// Works on whole seconds, so a change of day needs no care: 08:30 Japan time becomes 23:30 UTC of
// the day before.
std::int64_t utc_of_reading(TimeScale scale, std::int64_t reading) {
    if (scale == TimeScale::gps) return calendar::utc_of_gps_reading(reading);
    if (scale == TimeScale::japan) return reading - kJapanAheadOfUtcSeconds;
    return reading;
}

void decode_time(std::string_view field, ReportUse use, FixReport& f) {
    const TimeScale scale = time_scale_of(field, use);
    if (scale == TimeScale::none || field.size() < 13) return;
    const int yy = piece_int(field, 1, 2), month = piece_int(field, 3, 2),
              day = piece_int(field, 5, 2);
    const int hour = piece_int(field, 8, 2), minute = piece_int(field, 10, 2);
    const int second = piece_int(field, 12, 2);
    const int year = yy >= 80 ? 1900 + yy : 2000 + yy;
    // yy needs its own check: -1 would give the year 1999 and pass valid_date.
    if (yy < 0 || yy > 99 || !calendar::valid_date(year, month, day) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return;
    const std::int64_t reading = calendar::days_from_civil(year, month, day) * kSecondsPerDay +
                                 hour * 3600 + minute * 60 + second;
    set_utc_time(f, utc_of_reading(scale, reading));
}

}  // namespace

namespace {

FixDimension dimension_of(std::string_view field) {
    if (field == "3") return FixDimension::two_d;
    if (field == "4") return FixDimension::three_d;
    return FixDimension::none;
}

void decode_position(const SentenceFields& fields, const DatumService& datum, ReceiverReport& r) {
    FixReport& f = r.fix;
    double lat = 0, lon = 0;
    // lat and lon are locals until every check has passed, so a rejected position leaves no
    // half-written pair in the report.
    if (f.dimension == FixDimension::none ||
        !signed_degrees(read_angle_text(fields[2], 2), 'N', 'S', lat) ||
        !signed_degrees(read_angle_text(fields[3], 3), 'E', 'W', lon) || lat > 90 || lon > 180)
        return;
    if (r.datum == ReportDatum::tokyo) {
        const auto wgs = datum.tokyo_to_wgs84({lat, lon});
        if (!wgs) return;
        lat = wgs->latitude_deg;
        lon = wgs->longitude_deg;
    }
    f.has_position = true;
    f.latitude_deg = lat;
    // Keeps the longitude below 180, also when the datum shift carries it across: 180 becomes
    // -180, and 180.003 becomes -179.997.
    f.longitude_deg = lon >= 180 ? lon - 360 : lon;
}

// Tells a real zero from a field without a number: "0" counts as a value, blanks or dashes do not.
bool has_digit(std::string_view text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

void decode_motion(const SentenceFields& fields, FixReport& f) {
    if (!f.has_position) return;
    f.has_altitude = has_digit(fields[4]);
    f.altitude_msl_m = numeric_value(fields[4]);
    f.has_speed = has_digit(fields[5]);
    f.speed_mps = numeric_value(fields[5]) * kKmhToMps;
    f.has_course = has_digit(fields[6]);
    f.course_deg = numeric_value(fields[6]);
    // A course of 360 is reported as missing, not turned into 0.
    if (f.course_deg < 0 || f.course_deg >= 360) f.has_course = false;
}

void count_satellites_used(const SentenceFields& fields, FixReport& f) {
    // An empty first channel field leaves the count unknown; otherwise a count of 0 is a real
    // answer.
    if (fields[11].empty()) return;
    f.has_satellites_used = true;
    for (int k = 11; k <= 18; ++k)
        if (fields[k].size() >= 4 && fields[k][3] == 'F') ++f.satellites_used;
}

// The precision class letter as a DOP of the fix's kind.
void decode_precision(const SentenceFields& fields, FixReport& f) {
    // The class letter counts from 1: "A" asks for class 1, "C" for class 3. A result of 0 or less
    // sets no DOP.
    if (fields[8].empty() || f.dimension == FixDimension::none) return;
    const double dop = dop_of_precision_class(fields[8][0] - 'A' + 1);
    if (dop <= 0) return;
    const bool three_d = f.dimension == FixDimension::three_d;
    (three_d ? f.has_pdop : f.has_hdop) = true;
    (three_d ? f.pdop : f.hdop) = dop;
}

constexpr int kLastGpsSatellite = 32;
constexpr int kLargestLevel = 26;
constexpr double kDbHzPerLevel = 2;  // signal_level_of's steps

bool listed(const FixReport& f, int prn) {
    for (std::size_t i = 0; i < f.satellite_count; ++i)
        if (f.satellites[i].prn == prn) return true;
    return false;
}

// A satellite number is entered once, so the first channel that names it wins. One call per
// channel field adds at most eight entries.
void decode_satellite(std::string_view field, FixReport& f) {
    DisplayChannel c;
    decode_channel_field(field, c);
    if (c.satellite < 1 || c.satellite > kLastGpsSatellite || listed(f, c.satellite)) return;
    SatelliteReport& s = f.satellites[f.satellite_count++];
    // Only satellite_count is reset between reports, so the slot may still hold an older
    // satellite.
    s = SatelliteReport{};
    s.prn = c.satellite;
    // The numbers are copied even when out of range; only the flag says whether they count.
    s.has_elevation = c.elevation_deg >= -90 && c.elevation_deg <= 90;
    s.elevation_deg = c.elevation_deg;
    s.has_azimuth = c.sky_azimuth_deg >= 0 && c.sky_azimuth_deg < 360;
    s.azimuth_deg = c.sky_azimuth_deg;
    s.has_snr = c.level >= 1 && c.level <= kLargestLevel;
    // Level 10 gives 20 dB-Hz, and the largest, 26, gives 52.
    s.snr_dbhz = s.has_snr ? static_cast<float>(c.level * kDbHzPerLevel) : 0;
    s.used = c.state == kInUseState;
}

void decode_satellites(const SentenceFields& fields, FixReport& f) {
    if (fields[11].empty()) return;
    f.has_satellites = true;
    for (int k = 11; k <= 18; ++k)
        if (!fields[k].empty()) decode_satellite(fields[k], f);
}

}  // namespace

void receiver_report(const SentenceFields& fields, const DatumService& datum, ReceiverReport& r,
                     ReportUse use) {
    // Only the values a receiver sentence can carry are set; the satellite table stays apart.
    FixReport& f = r.fix;
    // The old numbers stay behind the cleared flags, so a reader must test the flag first.
    f.has_time = f.has_date = f.has_position = f.has_altitude = f.has_speed = f.has_course = false;
    f.has_hdop = f.has_pdop = f.has_satellites_used = f.has_satellites = false;
    // Must be 0 here, since count_satellites_used only adds to it.
    f.satellites_used = 0;
    f.satellite_count = 0;
    const std::string_view letter = fields[10];
    r.datum_letter = letter.empty() ? ' ' : letter[0];
    r.datum = letter == "A"   ? ReportDatum::wgs84
              : letter == "B" ? ReportDatum::tokyo
                              : ReportDatum::unknown;
    decode_time(fields[1], use, f);
    f.dimension = dimension_of(fields[9]);
    decode_position(fields, datum, r);
    decode_motion(fields, f);
    count_satellites_used(fields, f);
    if (use != ReportUse::nmea) return;
    decode_precision(fields, f);
    decode_satellites(fields, f);
}

}  // namespace orbiline
