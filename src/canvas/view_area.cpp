/*
 * Clears the plot area, and prints text at a cell by moving the screen's cursor there first; the
 * caller's cursor position is not restored.
 */
#include "canvas/view_area.h"

namespace orbiline {

void clear_view_area(Screen& screen) {
    screen.clear_rect(kPlotAreaX1, kPlotAreaY1, kPlotAreaX2, kPlotAreaY2);
}

void print_at(Screen& screen, int row, int col, std::string_view text) {
    screen.set_cursor(row, col);
    screen.print(text);
}

void print_line_at(Screen& screen, int row, int col, std::string_view text) {
    screen.set_cursor(row, col);
    screen.print_line(text);
}

}  // namespace orbiline
