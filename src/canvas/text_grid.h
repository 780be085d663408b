// The text grid: 80x25 cells of 8x8 pixels over the bitmap, a cursor, and the glyphs printed at
// it. Rows and columns count from 1; text ignores any viewport. A print goes in at the cursor,
// wrapping after column 80 and scrolling the whole bitmap up a row of cells below row 25. A cell
// that the glyph cache knows to show its character's glyph already is left alone; any other
// takes the glyph's eight bytes, its background pixels included. The cells are read back by
// the glyph cache (what was printed) or by their pixels (what they show).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "canvas/bitmap.h"
#include "canvas/geometry.h"
#include "canvas/word_bytes.h"

namespace orbiline {

class TextGrid {
  public:
    // Row 1 column 1.
    void home() { row_ = col_ = 1; }
    // Out-of-range rows and columns are held at the nearest edge of the grid.
    void set_cursor(int row, int col) {
        row_ = held(row, kTextRows);
        col_ = held(col, kTextCols);
    }
    int cursor_row() const { return row_; }
    // 81 after a character went into column 80: the next character wraps to the next row.
    int cursor_col() const { return col_; }

    // Most prints are short, fit the rest of the row and change nothing, and take only the
    // comparison here.
    [[gnu::always_inline]] void print(Bitmap& bitmap, std::string_view text) {
        const std::size_t n = text.size();
        if (n <= 16 && col_ + static_cast<int>(n) <= kTextCols + 1 &&
            same_printable(text.data(), bitmap.glyphs().at((row_ - 1) * kTextCols + (col_ - 1)),
                           n)) {
            bitmap.count_changes(n);
            col_ += static_cast<int>(n);
            return;
        }
        print_rest(bitmap, text);
    }
    // Column 1 of the next row, scrolling below row 25.
    void next_row(Bitmap& bitmap);

    // Whether a prompt reads at the cursor; nothing is drawn for it.
    void set_input_cursor(bool shown) { input_cursor_ = shown; }
    bool input_cursor() const { return input_cursor_; }

    // Whether the cells from (row, col) on, within the row, are known to show exactly these
    // printable characters: a cell drawn over since its character was printed is not known.
    static bool shows(const Bitmap& bitmap, int row, int col, std::string_view text);
    // The printable characters the cells from (row, col) on are known to show, one per cell of
    // out; false when a cell lies off the row or is not known to show a printable character.
    static bool known_text(const Bitmap& bitmap, int row, int col, std::span<char> out);
    // What the cells show, decoded by exact glyph match: a blank cell or one off the grid is a
    // space, a cell that matches no glyph is '?'.
    static std::string read_text(const Bitmap& bitmap, int row, int col, int length);

  private:
    // Prints a run of characters a row at a time; the next character after column 80 wraps.
    void print_rest(Bitmap& bitmap, std::string_view text);

    int row_ = 1;
    int col_ = 1;
    bool input_cursor_ = false;
};

}  // namespace orbiline
