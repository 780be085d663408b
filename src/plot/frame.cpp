#include "plot/frame.h"

#include "control/program.h"

namespace orbiline {

void draw_screen_frame(Program&) {}
void draw_compass_circle(Program&) {}
void make_cursor_marker(Program&) {}
void draw_plot_grid(Program&) {}
void draw_side_scales(Program&) {}
void draw_bar_frames(Program&) {}

}  // namespace orbiline
