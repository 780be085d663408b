#include "fix/time_date.h"

#include "control/program.h"

namespace orbiline {

void decode_time_and_date(Program&) {}
void show_date_row(Program&) {}
std::array<char, 2> two_digit_text(int) {
    return {};
}
void toggle_japan_time(Program&) {}

}  // namespace orbiline
