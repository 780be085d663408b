// Small helpers for reading pieces of a receiver field. A piece that lies partly beyond the end
// of the field is shorter; one wholly beyond it is empty. Nothing is allocated.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/numbers.h"

namespace orbiline {

// Characters first to first + length - 1 of text, counted from 1.
constexpr std::string_view field_piece(std::string_view text, std::size_t first,
                                       std::size_t length) {
    return first - 1 < text.size() ? text.substr(first - 1, length) : std::string_view{};
}

// The numeric value of a receiver text as a 16-bit integer; out-of-range values are held at the
// nearest limit so that bad input never ends the program.
inline std::int16_t field_int16(std::string_view text) {
    return to_int16_saturated(numeric_value(text));
}

// Sets text to value. The same few texts are set for every sentence and mostly stay as they were:
// one that holds the value already is left as it is.
inline void set_text(std::string& text, std::string_view value) {
    if (text != value) text.assign(value);
}

}  // namespace orbiline
