#include "canvas/text_grid.h"

#include <algorithm>

#include "canvas/font.h"

namespace orbiline {

namespace {

// The glyphs of n characters into the cells of a row (from 0) from column col0 (from 0) on.
// Sixteen cells at a time are compared with the characters: printable characters that the cells
// show already are left alone.
[[gnu::always_inline]] inline void draw_cells(Bitmap& bitmap, const char* text, std::size_t n,
                                              int row0, int col0, std::uint64_t stamp) {
    const std::uint8_t* known = bitmap.glyphs().at(row0 * kTextCols + col0);
    for (std::size_t i = 0; i < n; i += 16) {
        const std::size_t m = std::min<std::size_t>(16, n - i);
        if (same_printable(text + i, known + i, m)) continue;
        for (std::size_t j = i; j < i + m; ++j) {
            const std::uint8_t g = glyph_index(text[j]);
            if (known[j] == g) continue;
            bitmap.put_glyph(row0, col0 + static_cast<int>(j), g, stamp);
        }
    }
}

}  // namespace

// A run of characters goes into the rest of the cursor's row at a time; the next character after
// column 80 wraps to the next row.
void TextGrid::print_rest(Bitmap& bitmap, std::string_view text) {
    while (!text.empty()) {
        if (col_ > kTextCols) next_row(bitmap);
        const std::size_t n = std::min(static_cast<std::size_t>(kTextCols + 1 - col_), text.size());
        draw_cells(bitmap, text.data(), n, row_ - 1, col_ - 1, bitmap.next_stamp());
        bitmap.count_changes(n);
        col_ += static_cast<int>(n);
        text.remove_prefix(n);
    }
}

void TextGrid::next_row(Bitmap& bitmap) {
    col_ = 1;
    if (row_ < kTextRows)
        ++row_;
    else
        bitmap.scroll_text();
}

// Sixteen cells at a time, as a print compares them.
bool TextGrid::shows(const Bitmap& bitmap, int row, int col, std::string_view text) {
    if (row < 1 || row > kTextRows || col < 1 ||
        col + static_cast<int>(text.size()) > kTextCols + 1)
        return false;
    const std::uint8_t* known = bitmap.glyphs().at((row - 1) * kTextCols + (col - 1));
    for (std::size_t i = 0; i < text.size(); i += 16) {
        const std::size_t m = std::min<std::size_t>(16, text.size() - i);
        if (!same_printable(text.data() + i, known + i, m)) return false;
    }
    return true;
}

bool TextGrid::known_text(const Bitmap& bitmap, int row, int col, std::span<char> out) {
    if (row < 1 || row > kTextRows || col < 1 || col + static_cast<int>(out.size()) > kTextCols + 1)
        return false;
    const std::uint8_t* known = bitmap.glyphs().at((row - 1) * kTextCols + (col - 1));
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (known[i] < 32 || known[i] >= 127) return false;
        out[i] = static_cast<char>(known[i]);
    }
    return true;
}

std::string TextGrid::read_text(const Bitmap& bitmap, int row, int col, int length) {
    std::string text;
    for (int c = col; c < col + length; ++c) {
        const bool inside = row >= 1 && row <= kTextRows && c >= 1 && c <= kTextCols;
        std::uint8_t cell[kCellBytes] = {};
        for (int k = 0; inside && k < kCellBytes; ++k)
            cell[k] = bitmap.plane()[(row - 1) * kTextRowBytes + k * kBytesPerRow + (c - 1)];
        text += character_of(cell);
    }
    return text;
}

}  // namespace orbiline
