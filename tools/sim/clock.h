// Receiver time: civil dates, weekdays, the GPS-UTC leap-second offset (from the program's own
// calendar and leap-second table) and the three time modes of the sentence's date-and-time field.
// Instants are whole seconds of UTC since 1970-01-01 00:00:00.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbiline::sim {

enum class TimeMode { Utc, Gps, Local };

struct CivilTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int weekday = 4;  // 0 Sunday .. 6 Saturday
};

CivilTime civil_from_seconds(std::int64_t seconds);
// "YYYY-MM-DDTHH:MM:SS" (a blank may stand for the T) to UTC seconds; nullopt when malformed.
std::optional<std::int64_t> parse_iso_time(std::string_view text);

// GPS time minus UTC in seconds at a UTC instant (leap seconds since 1980).
int gps_minus_utc(std::int64_t utc_seconds);
// Seconds on the GPS time scale since the GPS epoch, 1980-01-06 00:00:00.
double gps_seconds(std::int64_t utc_seconds);

// The 13 characters of the date-and-time field: YYMMDD, the mode letter for the weekday
// ("0".."6" UTC, "A".."G" GPS, "a".."g" local, each Sunday..Saturday), HHMMSS. Local time is
// UTC plus local_offset_minutes.
std::string date_time_field(std::int64_t utc_seconds, TimeMode mode, int local_offset_minutes);

}  // namespace orbiline::sim
