#include "fix/time_date.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "base/numbers.h"
#include "fix/calendar.h"
#include "fix/field_text.h"

namespace orbiline {

namespace {

constexpr std::int32_t kJapanShift = 32400;  // nine hours
constexpr std::int32_t kDay = 86400;

void take_received_time(FixState& fix, const DisplayFix& shown) {
    set_text(fix.time_mode, shown.time_mode.view());
    fix.received_hour = to_int16_saturated(shown.hour);
    fix.received_minute = to_int16_saturated(shown.minute);
    fix.received_second = to_int16_saturated(shown.second);
}

void shift_to_japan_time(FixState& fix) {
    double t =
        3600.0 * fix.received_hour + 60.0 * fix.received_minute + fix.received_second + kJapanShift;
    fix.day_carry = 0;
    if (t >= kDay) {
        t -= kDay;
        fix.day_carry = 1;
    }
    const double hour = std::floor(t / 3600);
    const double minute = std::floor((t - 3600 * hour) / 60);
    fix.hour = to_int16_saturated(hour);
    fix.minute = to_int16_saturated(minute);
    fix.second = to_int16_saturated(t - 3600 * hour - 60 * minute);
}

void keep_received_time(FixState& fix) {
    fix.hour = fix.received_hour;
    fix.minute = fix.received_minute;
    fix.second = fix.received_second;
    fix.day_carry = 0;
}

// The label and weekday from the time-mode letter: digits mark UTC (or Japan time), capitals GPS
// time, small letters local time, each from Sunday on.
void label_and_weekday(FixState& fix, bool japan) {
    const int c = static_cast<unsigned char>(fix.time_mode[0]);
    if (c <= '6') {
        set_text(fix.time_label, japan ? "JST" : "UTC");
        fix.weekday = static_cast<std::int16_t>(c - 47);
    } else if (c <= 'G') {
        set_text(fix.time_label, "GPS  ");
        fix.weekday = static_cast<std::int16_t>(c - 64);
    } else {
        set_text(fix.time_label, "Loc");
        fix.weekday = static_cast<std::int16_t>(c - 'a' + 1);
    }
    fix.weekday = static_cast<std::int16_t>(fix.weekday + fix.day_carry);
    if (fix.weekday > 7) fix.weekday = 1;
}

// The length of a month; 0 above December (no month there), none below January, where the day
// is left as it is.
std::optional<int> month_length(std::int16_t month, bool leap) {
    if (month < 1) return std::nullopt;
    if (month > 12) return 0;
    if (month == 2 && leap) return 29;
    using namespace std::chrono;
    const year_month_day_last last{year{2001}, month_day_last{std::chrono::month(month)}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

std::int16_t plus_one(std::int16_t value) {
    return to_int16_saturated(value + 1.0);
}

void roll_over_date(FixState& fix, const DisplayFix& shown) {
    fix.day = to_int16_saturated(shown.day + fix.day_carry);
    fix.month = to_int16_saturated(shown.month);
    fix.year = to_int16_saturated(shown.year);
    const std::optional<int> length = month_length(fix.month, shown.leap_year);
    if (length && fix.day > *length) {
        fix.day = 1;
        fix.month = plus_one(fix.month);
    }
    if (fix.month > 12) {
        fix.month = 1;
        fix.year = plus_one(fix.year);
    }
    if (fix.year > 100) fix.year = static_cast<std::int16_t>(fix.year - 100);
}

// A receiver of today's UTC as it came, its date (when one has come) with the weekday of its
// mode digit.
void take_utc(FixState& fix, const DisplayFix& shown) {
    keep_received_time(fix);
    set_text(fix.time_label, "UTC");
    fix.date_known = shown.time_mode.view() != "/";
    fix.weekday = static_cast<std::int16_t>(fix.date_known ? fix.time_mode[0] - '0' + 1 : 0);
    fix.day = to_int16_saturated(shown.day);
    fix.month = to_int16_saturated(shown.month);
    fix.year = to_int16_saturated(shown.year);
}

// The same instant in the machine's local time (TZ, or /etc/localtime), labelled with its
// zone's abbreviation where it fits the label's room, else "Loc"; UTC while no date has come,
// since the zone's offset depends on it.
void take_local_time(FixState& fix, const DisplayFix& shown) {
    take_utc(fix, shown);
    if (!fix.date_known) return;
    const std::int64_t instant =
        calendar::days_from_civil(shown.full_year, fix.month, fix.day) * 86400 +
        fix.received_hour * 3600 + fix.received_minute * 60 + fix.received_second;
    const std::time_t t = static_cast<std::time_t>(instant);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return;
    fix.year = static_cast<std::int16_t>((local.tm_year + 1900) % 100);
    fix.month = static_cast<std::int16_t>(local.tm_mon + 1);
    fix.day = static_cast<std::int16_t>(local.tm_mday);
    fix.hour = static_cast<std::int16_t>(local.tm_hour);
    fix.minute = static_cast<std::int16_t>(local.tm_min);
    fix.second = static_cast<std::int16_t>(local.tm_sec);
    fix.weekday = static_cast<std::int16_t>(local.tm_wday + 1);
    const std::string_view zone = local.tm_zone != nullptr ? local.tm_zone : "";
    set_text(fix.time_label, !zone.empty() && zone.size() <= kTimeLabelRoom ? zone : "Loc");
}

}  // namespace

void decode_time_and_date(FixState& fix, const DisplayFix& shown, const TimeSettings& time) {
    const bool japan = time.japan_time == 1;
    take_received_time(fix, shown);
    if (shown.utc_report) {
        if (time.local_time)
            take_local_time(fix, shown);
        else
            take_utc(fix, shown);
        return;
    }
    fix.date_known = true;
    if (japan)
        shift_to_japan_time(fix);
    else
        keep_received_time(fix);
    if (fix.time_mode.empty()) set_text(fix.time_mode, "a");
    label_and_weekday(fix, japan);
    roll_over_date(fix, shown);
}

void toggle_japan_time(TimeSettings& time) {
    time.japan_time = time.japan_time == 1 ? 0 : 1;
    time.local_time = !time.local_time;
    tzset();  // the zone as the environment names it now
}

}  // namespace orbiline
