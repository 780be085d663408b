#include "plot/track.h"

#include "control/program.h"

namespace orbiline {

void plot_fix(Program&) {}
void start_track(Program&) {}
void draw_cursor(Program&) {}
void scroll_plot(Program&, ScrollRequest) {}
void new_scale(Program&) {}
void clear_plot_area(Program&) {}
bool view_shown(const Program&) {
    return false;
}

}  // namespace orbiline
