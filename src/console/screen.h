// The screen: one 640x200 two-colour canvas with an 80x25 text grid drawn over it.
// Every drawing operation writes pixels that stay until something draws over them. Colours:
// 0 is background, any other value is lit. Graphics coordinates are clipped silently; while a
// viewport is set they are relative to its top-left corner and clipped to it. Text ignores the
// viewport. Rows and columns count from 1, pixels from 0.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbiline {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 200;
constexpr int kTextRows = 25;
constexpr int kTextCols = 80;
constexpr int kBytesPerRow = kScreenWidth / 8;
constexpr double kDefaultAspect = 107.0 / 256.0;
constexpr int kLit = 15;
constexpr std::uint16_t kSolid = 0xFFFF;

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

    void set_cursor(int row, int col);
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }

    // Prints at the cursor, wrapping after column 80 and scrolling below row 25.
    void print(std::string_view text);
    // The same, then the cursor goes to column 1 of the next row.
    void print_line(std::string_view text);
    // Prints through a picture template (see picture.h for the language).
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
    void set_point(int x, int y, int colour = kLit);
    // The outline of an ellipse. Aspect below 1: radius is horizontal, vertical = radius*aspect;
    // aspect 1 or more: radius is vertical, horizontal = radius/aspect.
    void draw_circle(double cx, double cy, double radius, int colour = kLit,
                     double aspect = kDefaultAspect);
    // Corners in either order; resets the viewport to the whole screen afterwards.
    void clear_rect(int x1, int y1, int x2, int y2);
    void set_viewport(int x1, int y1, int x2, int y2);
    void reset_viewport();

    PixelBlock save_block(int x1, int y1, int x2, int y2) const;
    void put_block(int x, int y, const PixelBlock& block);

    // Absolute pixel access (no viewport), for tests, PNG output and presentation.
    bool pixel(int x, int y) const {
        return (plane_[y * kBytesPerRow + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    const std::uint8_t* plane() const { return plane_.data(); }
    // Counts the changes since start; a front end compares it to skip unchanged presentation.
    std::uint64_t generation() const { return generation_; }

    // What the cells show, decoded by exact glyph match: a blank cell is a space, a cell that
    // matches no glyph is '?'.
    std::string read_text(int row, int col, int length) const;

  private:
    void put_char(char c);
    void next_row();
    void scroll_text();
    void plot(int x, int y, int colour);  // viewport-relative, clipped
    void plot_absolute(int x, int y, bool lit);

    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> plane_{};
    int row_ = 1;
    int col_ = 1;
    bool viewport_set_ = false;
    int vx1_ = 0, vy1_ = 0, vx2_ = kScreenWidth - 1, vy2_ = kScreenHeight - 1;
    std::uint64_t generation_ = 0;
};

// The 8x8 glyphs of the printable ASCII characters, generated at build time.
extern const std::uint8_t kFont8x8[128][8];

}  // namespace orbiline
