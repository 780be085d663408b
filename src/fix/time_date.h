// Date and time of the fix: Japan time, time-mode labels, day names and roll-over.
// decode_time_and_date rewrites the date and time fields of the FixState from the DisplayFix alone
// (plus the clock settings); whatever the field holds, the values stay within 16 bits and every
// table lookup stays in range. The date row that shows them is drawn by status/date_row.h.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fix/display_fix.h"
#include "fix/fix_state.h"

namespace orbiline {

// Columns for the clock's label on the date row: 36 to 38, before the grid locator's "GL=" at
// column 40. A zone's abbreviation longer than this is shown as "Loc".
inline constexpr std::size_t kTimeLabelRoom = 3;

void decode_time_and_date(FixState& fix, const DisplayFix& shown, const TimeSettings& time);
// The last two decimal digits of n >= 0, with a leading 0 below 10 (100 gives "00"). A negative
// n gives the last two digits of its magnitude.
// Inline: the date row prints several a fix.
inline std::array<char, 2> two_digit_text(int n) {
    const int last = n % 100 < 0 ? -(n % 100) : n % 100;
    return {static_cast<char>('0' + last / 10), static_cast<char>('0' + last % 10)};
}
// The day name of a weekday index 1 to 7; "---" for any other index.
inline std::string_view day_name(const TimeSettings& time, std::int16_t weekday) {
    if (weekday < 1 || weekday > 7) return "---";
    return time.day_names[weekday - 1];
}
void toggle_japan_time(TimeSettings& time);  // F7

}  // namespace orbiline
