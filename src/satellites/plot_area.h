// The plot area inside the plot frame, shared by the track plot and the three views that can
// take its place (the sky plot, the waypoint page and the receiver page). A view clears the area to
// draw itself; closing a view clears it again from the row under the frame's top, redraws the
// dotted grid and marks the track's reference point. The track drawn before is not restored.
#pragma once
#include <cstdint>
#include <string_view>

namespace orbiline {

struct Program;

constexpr int kPlotAreaX1 = 56, kPlotAreaY1 = 25, kPlotAreaX2 = 462, kPlotAreaY2 = 198;

// Clears the whole area for a view.
void clear_view_area(Program& p);
// Gives the area back to the track plot: cleared, grid, reference marker, no cursor marker.
void give_plot_area_back(Program& p);
// Opens a view (`shown` its flag, `draw` drawing it whole), closing whichever other view is
// shown, or closes it when it is shown.
void toggle_view(Program& p, std::int16_t& shown, void (*draw)(Program&));

// Text of a view at row and column; print_line_at ends the line after it.
void print_at(Program& p, int row, int col, std::string_view text);
void print_line_at(Program& p, int row, int col, std::string_view text);

}  // namespace orbiline
