/*
 * Turns one epoch's FixReport into the DisplayFix record, which is rewritten in place and so
 * carries values from one epoch to the next. fill_display_fix runs five helpers in turn, and none
 * of them reads a field that another writes, so their order is free. A position, clock, height,
 * speed or heading missing from the report keeps its earlier value, while the precision class can
 * be cleared. The functions after the helpers map a dilution of precision and a signal strength to
 * the small numbers the record holds.
 */
#include "fix/fix_report_display.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "fix/angle_text.h"
#include "fix/calendar.h"

namespace orbiline {

namespace {

constexpr double kKmhPerMps = 3.6;
constexpr double kSlowestCourseKmh = 2;

// A whole number printed right-aligned in `width` columns, held within [lo, hi].
void set_number_text(FixText& text, double value, int width, long lo, long hi) {
    // Clamping after rounding bounds the digit count, so the number fits the 16 characters below.
    // With width 5, 12.6 becomes 13 behind three blanks; a number wider than `width` gets no
    // padding and is printed whole.
    const long v = std::clamp(std::lround(value), lo, hi);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    const auto n = static_cast<std::size_t>(end - digits);
    const auto pad = static_cast<std::size_t>(width) > n ? static_cast<std::size_t>(width) - n : 0;
    // The padding is cut from this literal, so a much larger width would need a longer one.
    text.assign(std::string_view("            ", pad));
    std::copy(digits, end, text.data.begin() + static_cast<std::ptrdiff_t>(pad));
    text.length = static_cast<std::uint8_t>(pad + n);
}

// Degrees, minutes and seconds (to the nearest tenth) of an angle's magnitude.
void set_angle(double degrees, char positive, char negative, FixText& hemisphere, float& d,
               float& m, float& s) {
    const ArcTenths arc = arc_tenths(degrees);
    // The sign counts only if something is left after rounding: -0.00001 degrees is 0.036 seconds,
    // which rounds to zero tenths and takes the positive letter.
    const char letter = degrees < 0 && arc.tenths != 0 ? negative : positive;
    hemisphere.assign(std::string_view(&letter, 1));
    d = static_cast<float>(arc.degrees());
    m = static_cast<float>(arc.minutes());
    s = static_cast<float>(arc.seconds_tenths()) / 10.0f;
}

void fill_position(const FixReport& r, DisplayFix& fix) {
    fix.signed_position = true;
    fix.has_position = r.has_position;
    fix.may_start_track = r.has_position;
    // The flags above are already set for this epoch; returning here leaves the last letters and
    // amounts in the record.
    if (!r.has_position) return;
    set_angle(r.latitude_deg, 'N', 'S', fix.lat_hemisphere, fix.lat_degrees, fix.lat_minutes,
              fix.lat_seconds);
    set_angle(r.longitude_deg, 'E', 'W', fix.lon_hemisphere, fix.lon_degrees, fix.lon_minutes,
              fix.lon_seconds);
}

void fill_time(const FixReport& r, DisplayFix& fix) {
    fix.utc_report = true;
    if (r.has_date && calendar::valid_date(r.year, r.month, r.day)) {
        fix.full_year = r.year;
        fix.year = r.year % 100;
        fix.month = r.month;
        fix.day = r.day;
        fix.leap_year = calendar::is_leap_year(r.year);
        // The weekday is stored as one digit character. Once a date has set it, later epochs
        // without a date keep it, because the branch below acts only on an empty text.
        const char mode = static_cast<char>('0' + calendar::weekday_of(r.year, r.month, r.day));
        fix.time_mode.assign(std::string_view(&mode, 1));
    } else if (fix.time_mode.empty()) {
        fix.time_mode.assign("/");  // UTC, no date known
    }
    if (!r.has_time) return;
    fix.hour = r.hour;
    fix.minute = r.minute;
    // Rounding down keeps 59.97 at 59; rounding to nearest would show a second of 60.
    fix.second = std::floor(r.second);
    fix.has_clock = true;
}

void fill_motion(const FixReport& r, DisplayFix& fix) {
    if (r.has_altitude) {
        set_number_text(fix.height_text, r.altitude_msl_m, 5, -9999, 99999);
        // The number has a narrower range than the text, since it must fit 16 bits: 40000 m is
        // printed as 40000 but held here as 32767.
        fix.height_m =
            static_cast<std::int16_t>(std::clamp(std::lround(r.altitude_msl_m), -9999L, 32767L));
    }
    if (r.has_speed) fix.speed_kmh = static_cast<float>(std::max(r.speed_mps, 0.0) * kKmhPerMps);
    // A report without a speed is not slow, so its course is taken. With one, 0.5 m/s is 1.8 km/h
    // and the course is ignored.
    const bool slow = r.has_speed && r.speed_mps * kKmhPerMps < kSlowestCourseKmh;
    if (r.has_course && !slow) {
        // The remainder comes after the rounding, so that 359.6 becomes 360 and then 0. A negative
        // course keeps its sign through the remainder and is lifted by 360 below: -10 becomes 350.
        const long heading = std::lround(r.course_deg) % 360;
        set_number_text(fix.heading_text,
                        static_cast<double>(heading < 0 ? heading + 360 : heading), 3, 0, 359);
        fix.heading_deg = static_cast<std::int16_t>(heading < 0 ? heading + 360 : heading);
    }
    // Tests the stored text, not this epoch's course, so it stays true while an earlier heading is
    // still shown.
    fix.has_course = !fix.heading_text.empty();  // no needle until a course is shown
}

// One basis for the class: the PDOP while the receiver sends it (an epoch with one among the
// last kPdopEpochs), the HDOP only for a receiver that never has; none for one that stopped.
void set_precision(const FixReport& r, DisplayFix& fix) {
    constexpr std::int16_t kPdopEpochs = 5;
    if (r.has_pdop) {
        fix.last_pdop = r.pdop;
        // Zero or more means a PDOP has been seen, a negative count that none has. After a PDOP,
        // four epochs without one count 1 to 4 and still use it; the fifth reaches 5 and drops the
        // class. The count stops at 5, so it cannot overflow or fall back to the HDOP.
        fix.epochs_since_pdop = 0;
    } else if (fix.epochs_since_pdop >= 0 && fix.epochs_since_pdop < kPdopEpochs) {
        ++fix.epochs_since_pdop;
    }
    const bool pdop = fix.epochs_since_pdop >= 0;
    const bool has_dop = pdop ? fix.epochs_since_pdop < kPdopEpochs : r.has_hdop;
    fix.precision_kind = pdop ? 2 : 1;
    if (!has_dop) {
        fix.precision_class = 0;
        fix.precision_class_text.assign("");
        return;
    }
    fix.precision_class = precision_class_of(pdop ? fix.last_pdop : r.hdop);
    // Class 1 gives "A" and class 17 gives "Q", the same lettering the receiver sentence uses.
    const char letter = static_cast<char>('A' + fix.precision_class - 1);
    fix.precision_class_text.assign(std::string_view(&letter, 1));
}

void fill_fix_kind(const FixReport& r, DisplayFix& fix) {
    const bool three_d = r.dimension == FixDimension::three_d;
    // The digit serves twice: as the printed text and, less '0', as the dimension number, so the
    // two always agree. Anything but a 2D or 3D fix gives 0.
    const char kind = three_d ? '4' : r.dimension == FixDimension::two_d ? '3' : '0';
    fix.fix_kind_text.assign(std::string_view(&kind, 1));
    fix.fix_dimension = static_cast<std::int16_t>(kind - '0');
    fix.datum_text.assign("A");
    set_precision(r, fix);
}

bool has_signal(const SatelliteReport& s) {
    return s.has_snr && s.snr_dbhz > 0;
}

// Used satellites first, then the stronger signal, then the lower number.
bool shown_before(const SatelliteReport& a, const SatelliteReport& b) {
    if (a.used != b.used) return a.used;
    // A missing or non-positive signal ranks as 0, below every real one. Equal signals then fall
    // through to the satellite number.
    const float sa = has_signal(a) ? a.snr_dbhz : 0, sb = has_signal(b) ? b.snr_dbhz : 0;
    if (sa != sb) return sa > sb;
    return a.prn < b.prn;
}

std::int16_t whole_degrees(bool given, std::int16_t value) {
    return given ? value : std::int16_t{0};
}

void fill_channel(const SatelliteReport& s, DisplayChannel& c) {
    c.satellite = s.prn;
    c.elevation_deg =
        std::clamp<std::int16_t>(whole_degrees(s.has_elevation, s.elevation_deg), -90, 90);
    const int azimuth = whole_degrees(s.has_azimuth, s.azimuth_deg) % 360;
    c.azimuth_deg = static_cast<std::int16_t>(azimuth < 0 ? azimuth + 360 : azimuth);
    c.sky_elevation_deg = c.elevation_deg;
    c.sky_azimuth_deg = c.azimuth_deg;
    // One distinct key for each direction, as the azimuth stays below 360: elevation 45 and
    // azimuth 90 give 135 * 360 + 90 = 48690 above the base. The base of 0x10000 keeps these keys
    // apart from those of decode_channel_field, which fit in 16 bits.
    c.sky_key = 0x10000u + static_cast<std::uint32_t>((c.elevation_deg + 90) * 360 + c.azimuth_deg);
    c.state = s.used ? kInUseState : has_signal(s) ? kLockState : kScanState;
    c.level = has_signal(s) ? signal_level_of(s.snr_dbhz) : std::int16_t{0};
}

// The indices of the `shown` satellites shown first, in the order shown: each satellite is
// placed among the best ones so far, which are never more than eight.
template <std::size_t N>
std::size_t best_satellites(const FixReport& r, std::size_t count, std::size_t shown,
                            std::array<std::uint8_t, N>& best) {
    std::size_t filled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SatelliteReport& sat = r.satellites[i];
        // When the list is full, a satellite that does not beat the last entry is skipped. `shown`
        // must be at least 1 if `count` is, or this would read before the start of `best`.
        if (filled == shown && !shown_before(sat, r.satellites[best[filled - 1]])) continue;
        // While there is room the list grows by one; after that the last entry is the one given
        // up. The loop then shifts weaker entries down until the new one fits.
        std::size_t at = filled < shown ? filled++ : filled - 1;
        for (; at > 0 && shown_before(sat, r.satellites[best[at - 1]]); --at)
            best[at] = best[at - 1];
        best[at] = static_cast<std::uint8_t>(i);
    }
    return filled;
}

void fill_channels(const FixReport& r, DisplayFix& fix) {
    fix.has_channels = r.has_satellites;
    if (!r.has_satellites) return;
    // The reported count is held to the array's size, so no index can run past the stored
    // satellites.
    const std::size_t count = std::min<std::size_t>(r.satellite_count, r.satellites.size());
    std::array<std::uint8_t, std::tuple_size_v<decltype(fix.channels)>> best;
    const std::size_t shown = best_satellites(r, count, std::min(count, best.size()), best);
    for (std::size_t k = 0; k < fix.channels.size(); ++k) {
        if (k < shown)
            fill_channel(r.satellites[best[k]], fix.channels[k]);
        else
            fix.channels[k] = DisplayChannel{0, 0, 0, 0, 0, 0x10000u + 90 * 360, kScanState, 0};
    }
}

}  // namespace

namespace {
// The upper ends of the classes above 10: 11 is "11 - 12", ..., 16 is "51 - 99".
constexpr std::array<double, 6> kClassUpper{12, 15, 20, 30, 50, 99};
constexpr double kOverHundredDop = 99.99;
}  // namespace

std::int16_t precision_class_of(double dop) {
    // Written as a negated test so that a NaN also lands in class 17 and never reaches the
    // rounding.
    if (!(dop < 99.5)) return 17;
    const long rounded = std::lround(dop);
    if (rounded <= 10) return static_cast<std::int16_t>(std::max(1L, rounded));
    std::int16_t c = 11;
    for (double upper : kClassUpper) {
        // The first upper end not below the rounded DOP decides: 13.2 rounds to 13, passes 12,
        // stops at 15 and gives class 12.
        if (static_cast<double>(rounded) <= upper) return c;
        ++c;
    }
    return 17;
}

double dop_of_precision_class(int precision_class) {
    if (precision_class >= 1 && precision_class <= 10) return precision_class;
    if (precision_class >= 11 && precision_class <= 16)
        return kClassUpper[static_cast<std::size_t>(precision_class - 11)];
    // 99.99 lies above the 99.5 limit in precision_class_of, so class 17 maps back to itself.
    return precision_class == 17 ? kOverHundredDop : 0;
}

std::int16_t signal_level_of(double snr_dbhz) {
    // The half is cut, not rounded, then held in range: 45 gives 22, 1 gives 1 instead of 0, and
    // 60 gives 26.
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(snr_dbhz / 2), 1, 26));
}

void fill_display_fix(const FixReport& report, DisplayFix& fix) {
    fill_time(report, fix);
    fill_position(report, fix);
    fill_motion(report, fix);
    fill_fix_kind(report, fix);
    fill_channels(report, fix);
}

}  // namespace orbiline
