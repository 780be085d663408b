/*
 * Drawing, printing and cursor calls change nothing here, so the canvas stays at background, the
 * cursor at row 1 column 1 and the generation at 0.
 */
#include "console/screen.h"

namespace orbiline {

Screen::Screen() {}
void Screen::clear() {}
void Screen::set_cursor(int, int) {}
void Screen::print(std::string_view) {}
void Screen::print_line(std::string_view) {}
void Screen::print_formatted(std::string_view, std::span<const FormatItem>, bool) {}
void Screen::draw_line(int, int, int, int, int, std::uint16_t) {}
void Screen::draw_box(int, int, int, int, int) {}
void Screen::fill_box(int, int, int, int, int) {}
void Screen::set_point(int, int, int) {}
void Screen::draw_circle(double, double, double, int, double) {}
void Screen::clear_rect(int, int, int, int) {}
void Screen::set_viewport(int, int, int, int) {}
void Screen::reset_viewport() {}
// The block has zero width and height, so its empty() is true.
PixelBlock Screen::save_block(int, int, int, int) const {
    return {};
}
void Screen::put_block(int, int, const PixelBlock&) {}
// The length must not be negative: converted to an unsigned size it would make std::string throw.
std::string Screen::read_text(int, int, int length) const {
    return std::string(length, ' ');
}

}  // namespace orbiline
