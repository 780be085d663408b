// A source's instant as the report's UTC date and time: every source that reads its time as
// seconds since 1970 (the receiver sentence after its time scale, gpsd's TPV) sets the report
// here. Nothing is allocated.
#pragma once
#include <climits>
#include <cstdint>

#include "fix/calendar.h"
#include "fix/fix_report.h"

namespace orbiline {

// Sets the date and time of the instant `seconds` (UTC seconds since 1970) and `fraction` of a
// second after it; false, and nothing set, when its year lies outside [min_year, max_year].
inline bool set_utc_time(FixReport& f, std::int64_t seconds, double fraction = 0,
                         int min_year = INT_MIN, int max_year = INT_MAX) {
    constexpr std::int64_t kSecondsPerDay = 86400;
    const std::int64_t days = calendar::day_of(seconds);
    const calendar::CivilDate date = calendar::civil_from_days(days);
    if (date.year < min_year || date.year > max_year) return false;
    const std::int64_t in_day = seconds - days * kSecondsPerDay;
    f.has_date = f.has_time = true;
    f.year = static_cast<std::int16_t>(date.year);
    f.month = static_cast<std::int8_t>(date.month);
    f.day = static_cast<std::int8_t>(date.day);
    f.hour = static_cast<std::int8_t>(in_day / 3600);
    f.minute = static_cast<std::int8_t>(in_day / 60 % 60);
    f.second = static_cast<double>(in_day % 60) + fraction;
    return true;
}

}  // namespace orbiline
