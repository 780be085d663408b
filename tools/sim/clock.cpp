#include "sim/clock.h"

#include <array>
#include <cstdio>

namespace orbiline::sim {

namespace {

constexpr std::int64_t kGpsEpoch = 315964800;  // 1980-01-06 00:00:00 UTC in Unix seconds

// UTC dates (as days since 1970) from which GPS runs one more second ahead of UTC.
struct Leap {
    int year, month, day;
};
constexpr std::array<Leap, 18> kLeaps{{{1981, 7, 1},
                                       {1982, 7, 1},
                                       {1983, 7, 1},
                                       {1985, 7, 1},
                                       {1988, 1, 1},
                                       {1990, 1, 1},
                                       {1991, 1, 1},
                                       {1992, 7, 1},
                                       {1993, 7, 1},
                                       {1994, 7, 1},
                                       {1996, 1, 1},
                                       {1997, 7, 1},
                                       {1999, 1, 1},
                                       {2006, 1, 1},
                                       {2009, 1, 1},
                                       {2012, 7, 1},
                                       {2015, 7, 1},
                                       {2017, 1, 1}}};

bool read_number(std::string_view text, size_t at, size_t width, int& out) {
    if (at + width > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

int month_length(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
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

std::int64_t days_from_civil(int year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CivilTime civil_from_seconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    CivilTime t;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    t.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    return t;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
    int y, mo, d, h, mi, s;
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    if (!read_number(text, 0, 4, y) || !read_number(text, 5, 2, mo) ||
        !read_number(text, 8, 2, d) || !read_number(text, 11, 2, h) ||
        !read_number(text, 14, 2, mi) || !read_number(text, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > month_length(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

int gps_minus_utc(std::int64_t utc_seconds) {
    int offset = 0;
    for (const Leap& leap : kLeaps)
        if (utc_seconds >= days_from_civil(leap.year, leap.month, leap.day) * 86400) ++offset;
    return offset;
}

double gps_seconds(std::int64_t utc_seconds) {
    return static_cast<double>(utc_seconds - kGpsEpoch + gps_minus_utc(utc_seconds));
}

std::string date_time_field(std::int64_t utc_seconds, TimeMode mode, int local_offset_minutes) {
    std::int64_t shown = utc_seconds;
    if (mode == TimeMode::Gps) shown += gps_minus_utc(utc_seconds);
    if (mode == TimeMode::Local) shown += std::int64_t{local_offset_minutes} * 60;
    const CivilTime t = civil_from_seconds(shown);
    char text[64];
    std::snprintf(text, sizeof text, "%02d%02d%02d%c%02d%02d%02d", t.year % 100, t.month, t.day,
                  mode_letter(mode, t.weekday), t.hour, t.minute, t.second);
    return text;
}

}  // namespace orbiline::sim
