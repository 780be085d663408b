// Date and time of the fix: Japan time, time-mode labels, day names, roll-over, and the date row
// (row 2, columns 1-40).
// decode_time_and_date rewrites the date and time fields of p.fix from p.display_fix alone (plus
// the Japan-time setting); whatever the field holds, the values stay within 16 bits and every table
// lookup stays in range. show_date_row prints them over the previous row without clearing.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace orbiline {

struct Program;

void decode_time_and_date(Program& p);
void show_date_row(Program& p);
// The last two decimal digits of n >= 0, with a leading 0 below 10 (100 gives "00"). A negative
// n gives the last two digits of its magnitude.
std::array<char, 2> two_digit_text(int n);
// The day name of a weekday index 1 to 7; "---" for any other index.
std::string_view day_name(const Program& p, std::int16_t weekday);
void toggle_japan_time(Program& p);  // F7

}  // namespace orbiline
