/*
 * Reads a cell's pixels back as text by finding the identical glyph.
 */
#include "canvas/font.h"

#include <algorithm>

namespace orbiline {

// The eight bytes must be adjacent, unlike a cell's rows in the plane.
char character_of(const std::uint8_t* cell) {
    if (std::all_of(cell, cell + kCellBytes, [](std::uint8_t b) { return b == 0; })) return ' ';
    for (int code = 33; code < 127; ++code)
        if (std::memcmp(cell, kFont8x8[code], kCellBytes) == 0) return static_cast<char>(code);
    return '?';
}

}  // namespace orbiline
