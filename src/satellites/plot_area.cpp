#include "satellites/plot_area.h"

#include "control/program.h"
#include "plot/frame.h"

namespace orbiline {

void clear_view_area(Program& p) {
    p.screen.clear_rect(kPlotAreaX1, kPlotAreaY1, kPlotAreaX2, kPlotAreaY2);
}

void give_plot_area_back(Program& p) {
    p.screen.clear_rect(kPlotAreaX1, kPlotAreaY1 + 1, kPlotAreaX2, kPlotAreaY2);
    draw_plot_grid(p);
    p.screen.draw_circle(p.plot.origin_x, p.plot.origin_y, 3, kLit);
    p.plot.cursor_shown = 0;
}

void print_at(Program& p, int row, int col, std::string_view text) {
    p.screen.set_cursor(row, col);
    p.screen.print(text);
}

void print_line_at(Program& p, int row, int col, std::string_view text) {
    p.screen.set_cursor(row, col);
    p.screen.print_line(text);
}

}  // namespace orbiline
