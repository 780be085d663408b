// The bitmap: the canvas's pixels and the tracking of their changes. Coordinates are absolute
// pixels on the screen, checked by the caller unless said otherwise. Every change of pixels is
// tracked three ways: a generation that counts the changes (a front end compares it to skip an
// unchanged presentation), a stamp per text cell of the last operation that changed its pixels
// (so a view can tell a row it drew is still as it left it), and the glyph cache, which forgets a
// cell whose pixels change other than through its glyph. An operation takes one stamp, from
// next_stamp, for all the pixels it changes; pixels set to what they were change nothing.
#pragma once
#include <array>
#include <cstdint>

#include "canvas/font.h"
#include "canvas/geometry.h"

namespace orbiline {

class Bitmap {
  public:
    bool pixel(int x, int y) const {
        return (plane_[y * kBytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    const std::uint8_t* plane() const { return plane_.data(); }
    const GlyphCache& glyphs() const { return glyphs_; }

    std::uint64_t generation() const { return generation_; }
    void count_changes(std::uint64_t n) { generation_ += n; }
    std::uint64_t stamp() const { return stamp_; }
    std::uint64_t next_stamp() { return ++stamp_; }

    // Every pixel to background, every glyph unknown, every cell changed.
    void clear();
    // Sets the pixels of mask in byte b of pixel row y to those of bits, as one-pixel plots would:
    // a byte that changes counts as a change and makes its cell's glyph unknown.
    [[gnu::always_inline]] void set_bits(int y, int b, std::uint8_t mask, std::uint8_t bits,
                                         std::uint64_t stamp) {
        std::uint8_t& byte = plane_[y * kBytesPerRow + b];
        const std::uint8_t after = static_cast<std::uint8_t>((byte & ~mask) | (bits & mask));
        if (after == byte) return;
        byte = after;
        ++generation_;
        const int cell = (y >> 3) * kTextCols + b;
        glyphs_.forget(cell);
        stamps_[cell] = stamp;
        row_stamps_[y >> 3] = stamp;
        run_stamps_[(y >> 3) * kRuns + (b >> 3)] = stamp;
    }
    // One pixel, ignored off the screen; a change takes a stamp of its own.
    void plot(int x, int y, bool lit);
    // Every pixel of the rectangle x1..x2, y1..y2 (x1 <= x2, y1 <= y2, on the screen).
    void fill(int x1, int y1, int x2, int y2, bool lit);
    // The glyph into the text cell (row and column from 0), noted in the glyph cache.
    [[gnu::always_inline]] void put_glyph(int row, int col, std::uint8_t glyph,
                                          std::uint64_t stamp) {
        const int cell = row * kTextCols + col;
        glyphs_.note(cell, glyph);
        stamps_[cell] = stamp;
        row_stamps_[row] = stamp;
        run_stamps_[row * kRuns + (col >> 3)] = stamp;
        std::uint8_t* bytes = &plane_[row * kTextRowBytes + col];
        for (int k = 0; k < kCellBytes; ++k) bytes[k * kBytesPerRow] = kFont8x8[glyph][k];
    }
    // The pixels and glyphs of every row of cells move up one; the bottom row is background.
    void scroll_text();

    // Whether no pixel of the cells of the rows and columns (from 1, held inside the grid) has
    // changed since the stamp; a stamp of 0 is never unchanged.
    bool cells_unchanged_since(std::uint64_t stamp, int row1, int col1, int row2, int col2) const {
        if (stamp == 0 || all_changed_at_ > stamp) return false;
        row1 = held(row1, kTextRows), row2 = held(row2, kTextRows);
        col1 = held(col1, kTextCols), col2 = held(col2, kTextCols);
        for (int r = row1; r <= row2; ++r)
            if (row_stamps_[r - 1] > stamp && !row_cells_unchanged_since(stamp, r, col1, col2))
                return false;
        return true;
    }

  private:
    // Part of cells_unchanged_since: the columns of one row that has changed somewhere.
    bool row_cells_unchanged_since(std::uint64_t stamp, int row, int col1, int col2) const;
    // The cells of the bytes first..last of the rows of cells row1..row2, changed at the stamp.
    void mark_cells(int row1, int row2, int first, int last, std::uint64_t stamp);

    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> plane_{};
    GlyphCache glyphs_;
    std::uint64_t generation_ = 0;
    // The stamp of the last operation that changed each cell's pixels, and of the last one that
    // changed them all (a clear or a scroll of the text).
    std::array<std::uint64_t, kTextCells> stamps_{};
    std::array<std::uint64_t, kTextRows> row_stamps_{};  // the newest stamp of each row's cells
    // The newest stamp of each run of eight cells of a row (columns 1-8, 9-16, ...), so that a
    // check of a few columns skips the runs of its row where nothing changed.
    std::array<std::uint64_t, kTextRows * kRuns> run_stamps_{};
    std::uint64_t stamp_ = 0;
    std::uint64_t all_changed_at_ = 0;
};

}  // namespace orbiline
