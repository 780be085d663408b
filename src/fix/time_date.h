// Date and time of the sentence (field 1): Japan time, time-mode labels, day names, roll-over,
// and the date row (row 2, columns 1-40).
#pragma once
#include <array>
#include <string_view>

namespace orbiline {

struct Program;

void decode_time_and_date(Program& p);
void show_date_row(Program& p);
// The last two decimal digits of n >= 0, with a leading 0 below 10.
std::array<char, 2> two_digit_text(int n);
void toggle_japan_time(Program& p);  // F7

}  // namespace orbiline
