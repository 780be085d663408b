/*
 * Hands the plot area to a view and back to the track plot, keeping the views' flags and the
 * cursor marker's flag in step with what is drawn.
 */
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

void toggle_view(Program& p, std::int16_t& shown, void (*draw)(Program&)) {
    if (shown == 1) {
        shown = 0;
        give_plot_area_back(p);
        return;
    }
    // `shown` is one of these flags, so it is set only after they are cleared; draw runs while it
    // is still 0.
    p.satellites.sky_plot_shown = 0;
    p.page.waypoint_page_shown = 0;
    p.receiver.receiver_page_shown = 0;
    draw(p);
    shown = 1;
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
