// The plot area inside the plot frame of the running screen, in pixels, which the track plot
// and the views that take its place (the sky plot, the waypoint page, the receiver page) draw
// in; and the text helpers the views print with. A view clears the whole area to draw itself.
#pragma once
#include <string_view>

#include "canvas/screen.h"

namespace orbiline {

constexpr int kPlotAreaX1 = 56, kPlotAreaY1 = 25, kPlotAreaX2 = 462, kPlotAreaY2 = 198;

// Clears the whole area for a view.
void clear_view_area(Screen& screen);

// Text of a view at row and column; print_line_at ends the line after it.
void print_at(Screen& screen, int row, int col, std::string_view text);
void print_line_at(Screen& screen, int row, int col, std::string_view text);

}  // namespace orbiline
