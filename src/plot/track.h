// Track drawing: one point per sentence with the cursor marker, scrolling by one grid square at
// the edges, the F3 scale command, and clearing the plot area.
// Nothing is computed before the first fix whose latitude begins with "N"; from then on every
// sentence is projected, but drawn only while no other view (sky plot, waypoint page) occupies
// the plot area. The track lives only as pixels: the marker is taken away by putting back the
// 25 pixels saved from under it.
#pragma once
#include "plot/plot_state.h"

namespace orbiline {

struct Program;

// The plot step of the fix update.
void plot_fix(Program& p);
// The first northern fix: log writing on, factors, reference point, beep, start marker.
void start_track(Program& p);
// Puts the marker over the latest point when its 5x5 box lies within the frame; cursor_shown
// tells whether a marker stands on the screen.
void draw_cursor(Program& p);
// Moves the plot area's picture one grid square and the reference point with it.
void scroll_plot(Program& p, ScrollRequest request);
void new_scale(Program& p);  // F3
// Clears the inside of the frame and redraws the frame and grid.
void clear_plot_area(Program& p);
// True while the sky plot or the waypoint page occupies the plot area.
bool view_shown(const Program& p);

}  // namespace orbiline
