// The fixed drawings of the running screen: compass circle, cursor marker image, plot frame and
// dotted grid, speed and height scales, signal-bar frames.
#pragma once

namespace orbiline {

struct Program;

void draw_screen_frame(Program& p);
void draw_compass_circle(Program& p);
void make_cursor_marker(Program& p);
void draw_plot_grid(Program& p);
void draw_side_scales(Program& p);
void draw_bar_frames(Program& p);

}  // namespace orbiline
