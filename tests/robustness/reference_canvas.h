// A plain canvas for checking the screen against: one bool per pixel, every operation done pixel
// by pixel in the most direct way, with nothing remembered between operations. It follows the
// rules the screen states (clipping, viewport, text grid, line pixels, blocks) but shares no code
// with it.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "canvas/screen.h"

namespace orbiline::testing {

class ReferenceCanvas {
  public:
    void clear();
    void set_cursor(int row, int col);
    void print(std::string_view text);
    void print_line(std::string_view text);
    void set_point(int x, int y, int colour);
    void draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style);
    void fill_box(int x1, int y1, int x2, int y2, int colour);
    void clear_rect(int x1, int y1, int x2, int y2);
    void set_viewport(int x1, int y1, int x2, int y2);
    void reset_viewport();
    void put_block(int x, int y, const PixelBlock& block);

    bool pixel(int x, int y) const { return pixels_[y][x]; }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }

  private:
    void plot(std::int64_t x, std::int64_t y, bool lit);  // viewport-relative, clipped
    void next_row();

    std::array<std::array<bool, kScreenWidth>, kScreenHeight> pixels_{};
    int row_ = 1, col_ = 1;
    std::int64_t ox_ = 0, oy_ = 0;
    std::int64_t x1_ = 0, y1_ = 0, x2_ = kScreenWidth - 1, y2_ = kScreenHeight - 1;
};

// The first pixel where the screen and the canvas differ, as "(x, y)"; empty when none does.
std::string first_difference(const Screen& screen, const ReferenceCanvas& canvas);

}  // namespace orbiline::testing
