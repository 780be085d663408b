// The fixed drawings of the running screen: compass circle, cursor marker image, plot frame and
// dotted grid, speed and height scales, signal-bar frames. All drawn once at start-up on a
// cleared screen; only the plot grid is drawn again later (after a scroll, a new scale, or when
// a view gives the plot area back). The compass circle also fixes the compass geometry in
// p.panel that the needle uses.
#pragma once
#include <cstdint>

namespace orbiline {

struct Program;

void draw_screen_frame(Program& p);
void draw_compass_circle(Program& p);
// Draws the X marker in a scratch place, keeps it in p.plot.cursor_marker, clears the place.
void make_cursor_marker(Program& p);
// The inner grid lines in p.plot.grid_colour and grid_style, then the frame in colour 15 over
// their ends.
void draw_plot_grid(Program& p);
// The same with the inner grid lines in the given colour and style.
void draw_plot_grid_with(Program& p, int colour, std::uint16_t style);
void draw_side_scales(Program& p);
void draw_bar_frames(Program& p);

}  // namespace orbiline
