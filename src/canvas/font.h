// The 8x8 font and the glyph cache. The font holds a glyph for every printable ASCII character
// (32 to 126), generated at build time from the console font; any other character shows glyph 0.
// The glyph cache notes, for each text cell, the glyph it is known to show exactly, or that it is
// not known: whatever draws a cell's pixels other than through its glyph forgets the cell, and a
// print leaves the cells that already show its characters as they are.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "canvas/geometry.h"
#include "canvas/word_bytes.h"

namespace orbiline {

// The glyphs by character code, row by row from the top, the leftmost pixel the highest bit.
extern const std::uint8_t kFont8x8[128][8];

constexpr std::uint8_t kUnknownGlyph = 0xFF;

// The font index of a character's glyph.
inline std::uint8_t glyph_index(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code < 127 ? code : 0;
}

// The printable character whose glyph is exactly these eight bytes; a blank cell is a space and
// a cell that matches no glyph is '?'.
char character_of(const std::uint8_t* cell);

class GlyphCache {
  public:
    GlyphCache() { forget_all(); }

    // The known glyphs from a cell (row * kTextCols + column, both from 0) on, within its row.
    const std::uint8_t* at(int cell) const { return &glyphs_[cell]; }
    void note(int cell, std::uint8_t glyph) { glyphs_[cell] = glyph; }
    void forget(int cell) { glyphs_[cell] = kUnknownGlyph; }
    // The n cells from `cell` on.
    void forget(int cell, std::size_t n) { set_bytes(&glyphs_[cell], n, kUnknownGlyph); }
    void forget_all() { glyphs_.fill(kUnknownGlyph); }
    // Every row moves up one; the bottom row is not known.
    void scroll() {
        std::memmove(glyphs_.data(), glyphs_.data() + kTextCols, glyphs_.size() - kTextCols);
        std::fill(glyphs_.end() - kTextCols, glyphs_.end(), kUnknownGlyph);
    }

  private:
    std::array<std::uint8_t, kTextCells> glyphs_;
};

}  // namespace orbiline
