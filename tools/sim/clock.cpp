/*
 * Turns UTC seconds into civil fields and back, and formats the date-and-time field, leaving day
 * numbers and leap seconds to the calendar. The field is made by shifting the instant to the
 * wanted time scale first and splitting it afterwards, so that date, weekday and clock roll over
 * together.
 */
#include "sim/clock.h"

#include <cstdio>

#include "fix/calendar.h"

namespace orbiline::sim {

namespace {

constexpr std::int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC in Unix seconds

// Takes exactly width digits, with no sign or blank; on false, out may hold a partial number.
bool read_number(std::string_view text, size_t at, size_t width, int& out) {
    if (at + width > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

char mode_letter(TimeMode mode, int weekday) {
    switch (mode) {
        case TimeMode::Utc:
            return static_cast<char>('0' + weekday);
        case TimeMode::Gps:
            return static_cast<char>('A' + weekday);
        case TimeMode::Local:
            return static_cast<char>('a' + weekday);
    }
    return '0';
}

}  // namespace

CivilTime civil_from_seconds(std::int64_t seconds) {
    const std::int64_t days = calendar::day_of(seconds);
    // Needs day_of to round down: second -1 is then day -1 with rest 86399, not a negative clock
    // time.
    const std::int64_t rest = seconds - days * 86400;
    const calendar::CivilDate date = calendar::civil_from_days(days);
    CivilTime t;
    t.year = date.year;
    t.month = date.month;
    t.day = date.day;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.weekday = calendar::weekday_of(date.year, date.month, date.day);
    return t;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
    int y, mo, d, h, mi, s;
    // The length is tested first because the fixed positions after it are read unchecked.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!read_number(text, 0, 4, y) || !read_number(text, 5, 2, mo) ||
        !read_number(text, 8, 2, d) || !read_number(text, 11, 2, h) ||
        !read_number(text, 14, 2, mi) || !read_number(text, 17, 2, s))
        return std::nullopt;
    // Digits alone cannot give a negative, so upper limits suffice; a leap second written as :60
    // is refused.
    if (!calendar::valid_date(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return calendar::days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

int gps_minus_utc(std::int64_t utc_seconds) {
    return calendar::gps_minus_utc(utc_seconds);
}

double gps_seconds(std::int64_t utc_seconds) {
    return static_cast<double>(utc_seconds - kGpsEpoch + gps_minus_utc(utc_seconds));
}

std::string date_time_field(std::int64_t utc_seconds, TimeMode mode, int local_offset_minutes) {
    std::int64_t shown = utc_seconds;
    // With an offset of 18, Saturday 23:59:50 UTC shows as Sunday 00:00:08, letter A.
    if (mode == TimeMode::Gps) shown += gps_minus_utc(utc_seconds);
    if (mode == TimeMode::Local) shown += std::int64_t{local_offset_minutes} * 60;
    const CivilTime t = civil_from_seconds(shown);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%02d%c%02d%02d%02d", t.year % 100, t.month, t.day,
                  mode_letter(mode, t.weekday), t.hour, t.minute, t.second);
    return text;
}

}  // namespace orbiline::sim
