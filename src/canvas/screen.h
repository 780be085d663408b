// The screen: one 640x200 two-colour canvas with an 80x25 text grid drawn over it, the one
// object the views are handed. It is made of the canvas's pieces and only hands each call on:
// the bitmap (pixels and change tracking, bitmap.h), the painter (graphics through a viewport,
// painter.h), the text grid (cursor and glyphs, text_grid.h) and the template printer
// (formatted prints, template_printer.h), with the font and glyph cache (font.h) under them.
// Every drawing operation writes pixels that stay until something draws over them. Colours: 0 is
// background, any other value is lit. Graphics coordinates are clipped silently; while a
// viewport is set they are relative to its top-left corner and clipped to it. Text ignores the
// viewport. Rows and columns count from 1, pixels from 0.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "canvas/bitmap.h"
#include "canvas/font.h"
#include "canvas/geometry.h"
#include "canvas/painter.h"
#include "canvas/template_printer.h"
#include "canvas/text_grid.h"

namespace orbiline {

class Screen {
  public:
    // Every pixel to background, cursor to row 1 column 1, viewport to the whole screen.
    void clear() {
        bitmap_.clear();
        text_.home();
        painter_.reset_viewport();
    }

    // Out-of-range rows and columns are held at the nearest edge of the grid.
    void set_cursor(int row, int col) { text_.set_cursor(row, col); }
    int cursor_row() const { return text_.cursor_row(); }
    // 81 after a character went into column 80: the next character wraps to the next row.
    int cursor_col() const { return text_.cursor_col(); }

    // Prints at the cursor, wrapping after column 80 and scrolling below row 25. A cell that
    // already shows its character's glyph is left alone.
    void print(std::string_view text) { text_.print(bitmap_, text); }
    // The same, then the cursor goes to column 1 of the next row.
    void print_line(std::string_view text) {
        text_.print(bitmap_, text);
        text_.next_row(bitmap_);
    }
    // Prints through a picture template (template_printer.h). With end_line the cursor then goes
    // to column 1 of the next row.
    void print_formatted(std::string_view format, std::span<const FormatItem> items,
                         bool end_line) {
        printer_.print(text_, bitmap_, format, items, end_line);
    }
    void print_formatted(std::string_view format, std::initializer_list<FormatItem> items,
                         bool end_line) {
        print_formatted(format, std::span<const FormatItem>(items.begin(), items.size()), end_line);
    }

    // A line including both end points; the style mask applies from its most significant bit,
    // one bit per pixel drawn, restarting at each call; a 0 bit leaves the pixel unchanged.
    void draw_line(int x1, int y1, int x2, int y2, int colour = kLit,
                   std::uint16_t style = kSolid) {
        painter_.draw_line(bitmap_, x1, y1, x2, y2, colour, style);
    }
    void draw_box(int x1, int y1, int x2, int y2, int colour = kLit) {
        painter_.draw_box(bitmap_, x1, y1, x2, y2, colour);
    }
    void fill_box(int x1, int y1, int x2, int y2, int colour = kLit) {
        painter_.fill_box(bitmap_, x1, y1, x2, y2, colour);
    }
    // The pixels of fill_box(erase, 0) followed by fill_box(fill, colour): where the fill box
    // spans the erase box along a whole side, only the part of the erase box outside it is
    // erased, so a bar that is drawn again at the same place is written once.
    void refill_box(const Box& erase, const Box& fill, int colour = kLit) {
        painter_.refill_box(bitmap_, erase, fill, colour);
    }
    void set_point(int x, int y, int colour = kLit) { painter_.set_point(bitmap_, x, y, colour); }
    // The outline of an ellipse. Aspect below 1: radius is horizontal, vertical = radius*aspect;
    // aspect 1 or more: radius is vertical, horizontal = radius/aspect.
    void draw_circle(double cx, double cy, double radius, int colour = kLit,
                     double aspect = kDefaultAspect) {
        painter_.draw_circle(bitmap_, cx, cy, radius, colour, aspect);
    }
    // Corners in either order, absolute pixels (the viewport does not apply); resets the viewport
    // to the whole screen afterwards.
    void clear_rect(int x1, int y1, int x2, int y2) {
        painter_.clear_rect(bitmap_, x1, y1, x2, y2);
    }
    void set_viewport(int x1, int y1, int x2, int y2) { painter_.set_viewport(x1, y1, x2, y2); }
    void reset_viewport() { painter_.reset_viewport(); }

    // The rectangle, edges included, in viewport coordinates; pixels off the screen read as
    // background. A block is at most the size of the screen: a larger rectangle is cut at its
    // right and bottom. The second form reuses the block's storage (no allocation once warm).
    PixelBlock save_block(int x1, int y1, int x2, int y2) const {
        PixelBlock block;
        save_block(x1, y1, x2, y2, block);
        return block;
    }
    void save_block(int x1, int y1, int x2, int y2, PixelBlock& into) const {
        painter_.save_block(bitmap_, x1, y1, x2, y2, into);
    }
    // Copies every pixel of the block, lit or not, with its top-left pixel at (x, y); clipped.
    void put_block(int x, int y, const PixelBlock& block) {
        painter_.put_block(bitmap_, x, y, block);
    }

    // Absolute pixel access (no viewport), for tests, PNG output and presentation.
    bool pixel(int x, int y) const { return bitmap_.pixel(x, y); }
    const std::uint8_t* plane() const { return bitmap_.plane(); }
    // Whether a prompt reads at the text cursor, where a window shows a blinking cursor. Not
    // part of the canvas: no pixel, picture or generation changes with it.
    void set_input_cursor(bool shown) { text_.set_input_cursor(shown); }
    bool input_cursor() const { return text_.input_cursor(); }
    // Counts the changes since start; a front end compares it to skip unchanged presentation.
    std::uint64_t generation() const { return bitmap_.generation(); }
    // A stamp that grows with every drawing operation that changes pixels. With a stamp taken
    // right after drawing something, unchanged_since tells whether any pixel of the text cells
    // that a rectangle touches may have changed since: false means it may, true that nothing has
    // been drawn into those cells. Graphics drawn in a viewport land elsewhere than the same
    // coordinates without one, so while a viewport is set the stamp is 0, which is never
    // unchanged, and unchanged_since answers false.
    std::uint64_t change_stamp() const { return painter_.viewport_set() ? 0 : bitmap_.stamp(); }
    // Pixel coordinates, clipped to the screen.
    // (Inline, as the next: every sentence asks them by the dozen, and most rows they look at
    // have not changed at all.)
    bool unchanged_since(std::uint64_t stamp, int x1, int y1, int x2, int y2) const {
        if (painter_.viewport_set()) return false;
        return bitmap_.cells_unchanged_since(stamp, cell_of(y1 < y2 ? y1 : y2, kScreenHeight) + 1,
                                             cell_of(x1 < x2 ? x1 : x2, kScreenWidth) + 1,
                                             cell_of(y1 < y2 ? y2 : y1, kScreenHeight) + 1,
                                             cell_of(x1 < x2 ? x2 : x1, kScreenWidth) + 1);
    }
    // Text rows and columns, held inside the grid; text ignores the viewport.
    bool cells_unchanged_since(std::uint64_t stamp, int row1, int col1, int row2, int col2) const {
        return bitmap_.cells_unchanged_since(stamp, row1, col1, row2, col2);
    }

    // Whether the cells from (row, col) on, within the row, are known to show exactly these
    // printable characters: a cell drawn over since its character was printed is not known.
    bool shows(int row, int col, std::string_view text) const {
        return TextGrid::shows(bitmap_, row, col, text);
    }
    // The printable characters the cells from (row, col) on are known to show, one per cell of
    // out; false when a cell lies off the row or is not known to show a printable character.
    bool known_text(int row, int col, std::span<char> out) const {
        return TextGrid::known_text(bitmap_, row, col, out);
    }
    // What the cells show, decoded by exact glyph match: a blank cell is a space, a cell that
    // matches no glyph is '?'.
    std::string read_text(int row, int col, int length) const {
        return TextGrid::read_text(bitmap_, row, col, length);
    }

  private:
    // The text cell (from 0) of a pixel coordinate, held on the screen.
    static int cell_of(int v, int size) { return (v < 0 ? 0 : v > size - 1 ? size - 1 : v) >> 3; }

    Bitmap bitmap_;
    Painter painter_;
    TextGrid text_;
    TemplatePrinter printer_;
};

}  // namespace orbiline
