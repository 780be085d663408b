// Track drawing: one point per sentence with the cursor marker, scrolling by one grid square at
// the edges, the F3 scale command, and clearing the plot area.
#pragma once
#include "plot/plot_state.h"

namespace orbiline {

struct Program;

void plot_fix(Program& p);
void start_track(Program& p);
void draw_cursor(Program& p);
void scroll_plot(Program& p, ScrollRequest request);
void new_scale(Program& p);  // F3
void clear_plot_area(Program& p);
// True while the sky plot or the waypoint page occupies the plot area.
bool view_shown(const Program& p);

}  // namespace orbiline
