// numeric_value on any text, and what the program does with the value next: the nearest 16-bit
// integer held at its limits, the rounding, and the plain number texts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbiline;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double value = numeric_value(text);
    if (std::isnan(value)) __builtin_trap();  // a text never spells "not a number"
    const std::int16_t held = to_int16_saturated(value);
    if (value >= 32767.5 && held != 32767) __builtin_trap();
    if (value <= -32768.5 && held != -32768) __builtin_trap();
    const double rounded = round_half_even(value);
    if (std::fabs(rounded - value) > 0.5) __builtin_trap();
    if (plain_number_text(value).empty() || plain_number_text(static_cast<float>(value)).empty())
        __builtin_trap();
    return 0;
}
