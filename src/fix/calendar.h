// The one calendar of the program and its tools: civil dates of the proleptic Gregorian
// calendar through C++20 <chrono> (29 February only in leap years), weekdays, and the leap
// seconds of UTC, the only table of them (GPS time runs ahead of UTC by the leap seconds
// since 1980). Instants are seconds since 1970-01-01 00:00:00 UTC that count no leap seconds,
// as POSIX time does. Header only, so that the simulator shares it; nothing here allocates.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>

namespace orbiline::calendar {

struct CivilDate {
    int year = 1970, month = 1, day = 1;
};

constexpr std::chrono::year_month_day ymd_of(int year, int month, int day) {
    return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
           std::chrono::day{static_cast<unsigned>(day)};
}

// True for a day the calendar has: month 1 to 12, day 1 to the month's length.
constexpr bool valid_date(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && ymd_of(year, month, day).ok();
}

constexpr bool is_leap_year(int year) {
    return std::chrono::year{year}.is_leap();
}

// Days since 1970-01-01 of a valid date.
constexpr std::int64_t days_from_civil(int year, int month, int day) {
    return std::chrono::sys_days{ymd_of(year, month, day)}.time_since_epoch().count();
}

constexpr CivilDate civil_from_days(std::int64_t days) {
    const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::days{days}}};
    return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
            static_cast<int>(static_cast<unsigned>(d.day()))};
}

// The day of an instant (rounded down) and the seconds into it.
constexpr std::int64_t day_of(std::int64_t seconds) {
    return (seconds >= 0 ? seconds : seconds - 86399) / 86400;
}

// 0 for Sunday to 6 for Saturday, of a valid date.
constexpr int weekday_of(int year, int month, int day) {
    return static_cast<int>(
        std::chrono::weekday{std::chrono::sys_days{ymd_of(year, month, day)}}.c_encoding());
}

// The UTC dates from whose start GPS time runs one more second ahead of UTC: a leap second
// (23:59:60) ended the day before each. As the IERS announced them, in the list tzdata ships.
inline constexpr std::array<CivilDate, 18> kLeapSecondsAfter{{{1981, 7, 1},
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

// The instant each of those dates begins.
inline constexpr std::array<std::int64_t, kLeapSecondsAfter.size()> kLeapSecondInstants = [] {
    std::array<std::int64_t, kLeapSecondsAfter.size()> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        const CivilDate& d = kLeapSecondsAfter[i];
        t[i] = days_from_civil(d.year, d.month, d.day) * 86400;
    }
    return t;
}();

// GPS time minus UTC in seconds at a UTC instant.
constexpr int gps_minus_utc(std::int64_t utc_seconds) {
    int offset = 0;
    for (std::int64_t instant : kLeapSecondInstants)
        if (utc_seconds >= instant) ++offset;
    return offset;
}

// The UTC instant of a reading of GPS time given as seconds since 1970-01-01 on the GPS scale:
// the n-th leap second is reached on that scale n seconds after its UTC instant.
constexpr std::int64_t utc_of_gps_reading(std::int64_t gps_reading_seconds) {
    int offset = 0;
    for (std::size_t n = 0; n < kLeapSecondInstants.size(); ++n)
        if (gps_reading_seconds >= kLeapSecondInstants[n] + static_cast<std::int64_t>(n) + 1)
            ++offset;
    return gps_reading_seconds - offset;
}

// True when UTC had a leap second (23:59:60) at the end of this date.
constexpr bool ends_with_leap_second(int year, int month, int day) {
    if (!valid_date(year, month, day)) return false;
    const std::int64_t next = (days_from_civil(year, month, day) + 1) * 86400;
    for (std::int64_t instant : kLeapSecondInstants)
        if (instant == next) return true;
    return false;
}

}  // namespace orbiline::calendar
