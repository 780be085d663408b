// The screen: one 640x200 two-colour canvas with an 80x25 text grid drawn over it.
// Every drawing operation writes pixels that stay until something draws over them. Colours:
// 0 is background, any other value is lit. Graphics coordinates are clipped silently; while a
// viewport is set they are relative to its top-left corner and clipped to it. Text ignores the
// viewport. Rows and columns count from 1, pixels from 0. The plane is packed eight pixels to a
// byte, most significant bit leftmost, so a text cell is eight whole bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/format_memo.h"
#include "canvas/word_bytes.h"

namespace orbiline {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 200;
constexpr int kTextRows = 25;
constexpr int kTextCols = 80;
constexpr int kBytesPerRow = kScreenWidth / 8;
constexpr double kDefaultAspect = 107.0 / 256.0;
constexpr int kLit = 15;
constexpr std::uint16_t kSolid = 0xFFFF;

// A rectangle by two corners, in either order.
struct Box {
    int x1, y1, x2, y2;
};

// A copy of a rectangle of pixels.
struct PixelBlock {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height, 0 or 1, row by row
    bool empty() const { return width == 0 || height == 0; }
};

// One item for a formatted print: a text or a number.
struct FormatItem {
    bool is_text;
    std::string_view text;
    double number;
    FormatItem(std::string_view t) : is_text(true), text(t), number(0) {}
    FormatItem(const char* t) : is_text(true), text(t), number(0) {}
    FormatItem(const std::string& t) : is_text(true), text(t), number(0) {}
    FormatItem(double n) : is_text(false), number(n) {}
    FormatItem(float n) : is_text(false), number(n) {}
    FormatItem(int n) : is_text(false), number(n) {}
};

class Screen {
  public:
    Screen();

    // Every pixel to background, cursor to row 1 column 1, viewport to the whole screen.
    void clear();

    // Out-of-range rows and columns are held at the nearest edge of the grid.
    void set_cursor(int row, int col) {
        row_ = held(row, kTextRows);
        col_ = held(col, kTextCols);
    }
    int cursor_row() const { return row_; }
    // 81 after a character went into column 80: the next character wraps to the next row.
    int cursor_col() const { return col_; }

    // Prints at the cursor, wrapping after column 80 and scrolling below row 25. A cell that
    // already shows its character's glyph is left alone; most prints are short, fit the rest of
    // the row and change nothing, and take only the comparison here.
    void print(std::string_view text) {
        const std::size_t n = text.size();
        if (n <= 16 && col_ + static_cast<int>(n) <= kTextCols + 1 &&
            same_printable(text.data(), &shown_[(row_ - 1) * kTextCols + (col_ - 1)], n)) {
            generation_ += n;
            col_ += static_cast<int>(n);
            return;
        }
        print_rest(text);
    }
    // The same, then the cursor goes to column 1 of the next row.
    void print_line(std::string_view text);
    // Prints through a picture template: "!" prints the first character of a text item, "\",
    // n blanks, "\" a text item in n + 2 columns, a run of "#" with an optional "." directly
    // followed by more "#" a number; every other character is printed as it is. Items are
    // consumed in order; printing stops at the first field with no item left, and the template
    // starts again while items remain. A number too wide for its field is printed in full after
    // "%". With end_line the cursor then goes to column 1 of the next row.
    void print_formatted(std::string_view format, std::span<const FormatItem> items, bool end_line);
    void print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                         bool end_line) {
        print_formatted(format, std::span<const FormatItem>(items.begin(), items.size()), end_line);
    }

    // A line including both end points; the style mask applies from its most significant bit,
    // one bit per pixel drawn, restarting at each call; a 0 bit leaves the pixel unchanged.
    void draw_line(int x1, int y1, int x2, int y2, int colour = kLit, std::uint16_t style = kSolid);
    void draw_box(int x1, int y1, int x2, int y2, int colour = kLit);
    void fill_box(int x1, int y1, int x2, int y2, int colour = kLit);
    // The pixels of fill_box(erase, 0) followed by fill_box(fill, colour): where the fill box
    // spans the erase box along a whole side, only the part of the erase box outside it is
    // erased, so a bar that is drawn again at the same place is written once.
    void refill_box(const Box& erase, const Box& fill, int colour = kLit);
    void set_point(int x, int y, int colour = kLit);
    // The outline of an ellipse. Aspect below 1: radius is horizontal, vertical = radius*aspect;
    // aspect 1 or more: radius is vertical, horizontal = radius/aspect.
    void draw_circle(double cx, double cy, double radius, int colour = kLit,
                     double aspect = kDefaultAspect);
    // Corners in either order, absolute pixels (the viewport does not apply); resets the viewport
    // to the whole screen afterwards.
    void clear_rect(int x1, int y1, int x2, int y2);
    void set_viewport(int x1, int y1, int x2, int y2);
    void reset_viewport();

    // The rectangle, edges included, in viewport coordinates; pixels off the screen read as
    // background. A block is at most the size of the screen: a larger rectangle is cut at its
    // right and bottom. The second form reuses the block's storage (no allocation once warm).
    PixelBlock save_block(int x1, int y1, int x2, int y2) const;
    void save_block(int x1, int y1, int x2, int y2, PixelBlock& into) const;
    // Copies every pixel of the block, lit or not, with its top-left pixel at (x, y); clipped.
    void put_block(int x, int y, const PixelBlock& block);

    // Absolute pixel access (no viewport), for tests, PNG output and presentation.
    bool pixel(int x, int y) const {
        return (plane_[y * kBytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    const std::uint8_t* plane() const { return plane_.data(); }
    // Whether a prompt reads at the text cursor, where a window shows a blinking cursor. Not
    // part of the canvas: no pixel, picture or generation changes with it.
    void set_input_cursor(bool shown) { input_cursor_ = shown; }
    bool input_cursor() const { return input_cursor_; }
    // Counts the changes since start; a front end compares it to skip unchanged presentation.
    std::uint64_t generation() const { return generation_; }
    // A stamp that grows with every drawing operation that changes pixels. With a stamp taken
    // right after drawing something, unchanged_since tells whether any pixel of the text cells
    // that a rectangle touches may have changed since: false means it may, true that nothing has
    // been drawn into those cells. Graphics drawn in a viewport land elsewhere than the same
    // coordinates without one, so while a viewport is set the stamp is 0, which is never
    // unchanged, and unchanged_since answers false.
    std::uint64_t change_stamp() const { return viewport_set_ ? 0 : stamp_; }
    // Pixel coordinates, clipped to the screen.
    // (Inline, as the next: every sentence asks them by the dozen, and most rows they look at
    // have not changed at all.)
    bool unchanged_since(std::uint64_t stamp, int x1, int y1, int x2, int y2) const {
        if (viewport_set_) return false;
        return cells_unchanged_since(stamp, cell_of(y1 < y2 ? y1 : y2, kScreenHeight) + 1,
                                     cell_of(x1 < x2 ? x1 : x2, kScreenWidth) + 1,
                                     cell_of(y1 < y2 ? y2 : y1, kScreenHeight) + 1,
                                     cell_of(x1 < x2 ? x2 : x1, kScreenWidth) + 1);
    }
    // Text rows and columns, held inside the grid; text ignores the viewport.
    bool cells_unchanged_since(std::uint64_t stamp, int row1, int col1, int row2, int col2) const {
        if (stamp == 0 || all_changed_at_ > stamp) return false;
        row1 = held(row1, kTextRows), row2 = held(row2, kTextRows);
        col1 = held(col1, kTextCols), col2 = held(col2, kTextCols);
        for (int r = row1; r <= row2; ++r)
            if (row_stamps_[r - 1] > stamp && !row_cells_unchanged_since(stamp, r, col1, col2))
                return false;
        return true;
    }

    // Whether the cells from (row, col) on, within the row, are known to show exactly these
    // printable characters: a cell drawn over since its character was printed is not known.
    bool shows(int row, int col, std::string_view text) const;
    // The printable characters the cells from (row, col) on are known to show, one per cell of
    // out; false when a cell lies off the row or is not known to show a printable character.
    bool known_text(int row, int col, std::span<char> out) const;

    // What the cells show, decoded by exact glyph match: a blank cell is a space, a cell that
    // matches no glyph is '?'.
    std::string read_text(int row, int col, int length) const;

  private:
    static int held(int v, int last) { return v < 1 ? 1 : v > last ? last : v; }
    // The text cell (from 0) of a pixel coordinate, held on the screen.
    static int cell_of(int v, int size) { return (v < 0 ? 0 : v > size - 1 ? size - 1 : v) >> 3; }
    // Part of cells_unchanged_since: the columns of one row that has changed somewhere.
    bool row_cells_unchanged_since(std::uint64_t stamp, int row, int col1, int col2) const;
    // Prints a run of characters a row at a time; the next character after column 80 wraps.
    void print_rest(std::string_view text);
    void put_char(char c);
    void next_row();
    void scroll_text();
    void plot(int x, int y, int colour);  // viewport-relative, clipped
    void plot_absolute(int x, int y, bool lit);
    // Every pixel of an absolute rectangle (x1 <= x2, y1 <= y2), cut to the given clip limits.
    void fill_absolute(int x1, int y1, int x2, int y2, bool lit, int cx1, int cy1, int cx2,
                       int cy2);
    void draw_ellipse(double cx, double cy, double rx, double ry, int colour);

    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> plane_{};
    int row_ = 1;
    int col_ = 1;
    bool viewport_set_ = false;
    bool input_cursor_ = false;
    int ox_ = 0, oy_ = 0;  // viewport origin: where relative (0, 0) lies
    int vx1_ = 0, vy1_ = 0, vx2_ = kScreenWidth - 1, vy2_ = kScreenHeight - 1;  // clip, on screen
    std::uint64_t generation_ = 0;
    // The glyph each text cell is known to show exactly, or 0xFF when not known: a print leaves
    // the cells that already show its characters as they are.
    std::array<std::uint8_t, kTextRows * kTextCols> shown_;
    FormatMemo memo_;  // the characters of recent formatted prints
    // The stamp of the last operation that changed each cell's pixels, and of the last one that
    // changed them all (a clear or a scroll of the text).
    std::array<std::uint64_t, kTextRows * kTextCols> stamps_{};
    std::array<std::uint64_t, kTextRows> row_stamps_{};  // the newest stamp of each row's cells
    // The newest stamp of each run of eight cells of a row (columns 1-8, 9-16, ...), so that a
    // check of a few columns skips the runs of its row where nothing changed.
    std::array<std::uint64_t, kTextRows * kTextCols / 8> run_stamps_{};
    std::uint64_t stamp_ = 0;
    std::uint64_t all_changed_at_ = 0;
};

// The 8x8 glyphs of the printable ASCII characters, generated at build time.
extern const std::uint8_t kFont8x8[128][8];

}  // namespace orbiline
