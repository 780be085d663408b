/*
 * Paints text, points, lines, boxes and blocks into an array of bools, which first_difference then
 * compares with a real screen. The graphics calls all go through plot, which adds the viewport
 * origin and drops what falls outside the window. Text and its scrolling write the array directly,
 * so the viewport neither shifts nor clips them. The pixels, the text cursor and the viewport
 * carry over from call to call until clear resets all three.
 */
#include "robustness/reference_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace orbiline::testing {

void ReferenceCanvas::clear() {
    for (auto& row : pixels_) row.fill(false);
    row_ = col_ = 1;
    reset_viewport();
}

void ReferenceCanvas::set_cursor(int row, int col) {
    row_ = std::clamp(row, 1, kTextRows);
    col_ = std::clamp(col, 1, kTextCols);
}

void ReferenceCanvas::print(std::string_view text) {
    for (char c : text) {
        // The wrap waits for the next character: a text that exactly fills a row leaves col_ at
        // kTextCols + 1, so print_line then moves down one row, not two.
        if (col_ > kTextCols) next_row();
        const auto code = static_cast<unsigned char>(c);
        const std::uint8_t* glyph = kFont8x8[code >= 32 && code < 127 ? code : 0];
        for (int k = 0; k < 8; ++k)
            for (int bit = 0; bit < 8; ++bit)
                pixels_[(row_ - 1) * 8 + k][(col_ - 1) * 8 + bit] = (glyph[k] >> (7 - bit)) & 1;
        ++col_;
    }
}

void ReferenceCanvas::print_line(std::string_view text) {
    print(text);
    next_row();
}

void ReferenceCanvas::next_row() {
    col_ = 1;
    if (row_ < kTextRows) {
        ++row_;
        return;
    }
    // On the last row the cursor stays and the picture moves up 8 pixels. Going from the top down
    // reads each source row before it is overwritten; the bottom 8 rows turn dark.
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            pixels_[y][x] = y + 8 < kScreenHeight && pixels_[y + 8][x];
}

void ReferenceCanvas::plot(std::int64_t x, std::int64_t y, bool lit) {
    const std::int64_t ax = x + ox_, ay = y + oy_;
    // The bounds are inclusive and lie within the screen, so this test also guards the array
    // index.
    if (ax >= x1_ && ax <= x2_ && ay >= y1_ && ay <= y2_) pixels_[ay][ax] = lit;
}

void ReferenceCanvas::set_point(int x, int y, int colour) {
    plot(x, y, colour != 0);
}

// Every step of the line, walked from the end with the smaller major coordinate: step k lies
// k * d / n along the minor axis, to the nearest integer with halves away from that end. The
// style bit of a step counts from the first end point given.
void ReferenceCanvas::draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t style) {
    const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
    const bool along_x = std::llabs(dx) >= std::llabs(dy);
    const std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    const bool reversed = along_x ? dx < 0 : dy < 0;
    const std::int64_t sx = reversed ? x2 : x1, sy = reversed ? y2 : y1;
    const std::int64_t d = (reversed ? -1 : 1) * (along_x ? dy : dx);
    for (std::int64_t k = 0; k <= n; ++k) {
        const std::int64_t index = reversed ? n - k : k;
        // Bit 15 belongs to the first point given, and the pattern repeats every 16 steps.
        if (((style >> (15 - index % 16)) & 1) == 0) continue;
        std::int64_t minor = 0;
        if (n > 0) {
            // Adding n before dividing by 2n rounds halves up: n = 4, d = 2, k = 1 gives (4 + 4) /
            // 8 = 1. The sign goes on afterwards, so d = -2 gives -1.
            minor = (2 * k * std::llabs(d) + n) / (2 * n);
            if (d < 0) minor = -minor;
        }
        plot(sx + (along_x ? k : minor), sy + (along_x ? minor : k), colour != 0);
    }
}

void ReferenceCanvas::fill_box(int x1, int y1, int x2, int y2, int colour) {
    // The 64-bit counters let the loop end even when a corner is the largest int.
    for (std::int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (std::int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y, colour != 0);
}

void ReferenceCanvas::clear_rect(int x1, int y1, int x2, int y2) {
    reset_viewport();
    for (std::int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
        for (std::int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x) plot(x, y, false);
}

void ReferenceCanvas::set_viewport(int x1, int y1, int x2, int y2) {
    constexpr int kFar = 1 << 20;
    // The origin may be off the screen while the window is cut to it: x from -10 to 50 gives ox_ =
    // -10 and x1_ = 0, so plotting x = 10 lights column 0. A window wholly outside ends up with
    // its upper bound below its lower one and takes no pixels.
    ox_ = std::clamp(std::min(x1, x2), -kFar, kFar);
    oy_ = std::clamp(std::min(y1, y2), -kFar, kFar);
    x1_ = std::max<std::int64_t>(ox_, 0);
    y1_ = std::max<std::int64_t>(oy_, 0);
    x2_ = std::min(std::max(x1, x2), kScreenWidth - 1);
    y2_ = std::min(std::max(y1, y2), kScreenHeight - 1);
}

void ReferenceCanvas::reset_viewport() {
    ox_ = oy_ = x1_ = y1_ = 0;
    x2_ = kScreenWidth - 1;
    y2_ = kScreenHeight - 1;
}

void ReferenceCanvas::put_block(int x, int y, const PixelBlock& block) {
    if (block.width <= 0 || block.height <= 0) return;
    // Too few pixels leave the rest of the block's area untouched; zero pixels within the count
    // turn the screen dark.
    const std::size_t count = std::min(
        block.pixels.size(), static_cast<std::size_t>(block.width) * std::size_t(block.height));
    for (std::size_t i = 0; i < count; ++i)
        plot(std::int64_t{x} + static_cast<std::int64_t>(i % block.width),
             std::int64_t{y} + static_cast<std::int64_t>(i / block.width), block.pixels[i] != 0);
}

std::string first_difference(const Screen& screen, const ReferenceCanvas& canvas) {
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (screen.pixel(x, y) != canvas.pixel(x, y))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return {};
}

}  // namespace orbiline::testing
