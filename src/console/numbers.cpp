/*
 * Constant results: 16-bit conversions give 0, rounding returns its argument unchanged, fractions
 * included, and number texts are empty.
 */
#include "console/numbers.h"

namespace orbiline {

double numeric_value(std::string_view) {
    return 0;
}
std::int16_t to_int16(double) {
    return 0;
}
std::int16_t to_int16_saturated(double) {
    return 0;
}
double round_half_even(double v) {
    return v;
}
double whole_part(double v) {
    return v;
}
std::string plain_number_text(float) {
    return {};
}
std::string plain_number_text(double) {
    return {};
}

}  // namespace orbiline
