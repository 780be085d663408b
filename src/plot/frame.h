// The fixed drawings of the running screen: compass circle, cursor marker image, plot frame and
// dotted grid, speed and height scales, signal-bar frames. All drawn once at start-up on a
// cleared screen; only the plot grid is drawn again later (after a scroll, a new scale, or when
// a view gives the plot area back). The compass circle also fixes the compass geometry in the
// panel's state that the needle uses.
#pragma once
#include <cstdint>

#include "canvas/screen.h"
#include "fix/fix_state.h"
#include "plot/plot_state.h"

namespace orbiline {

// The settings of the circles: their aspect (ASP) and the compass radius factor.
struct FrameSettings {
    float circle_aspect = 0;
    float radius_factor = 0;
};

void draw_screen_frame(Screen& screen, PlotState& plot, PanelState& panel, FrameSettings settings);
void draw_compass_circle(Screen& screen, PanelState& panel, FrameSettings settings);
// Draws the X marker in a scratch place, keeps it in plot.cursor_marker, clears the place.
void make_cursor_marker(Screen& screen, PlotState& plot);
// The inner grid lines in plot.grid_colour and grid_style, then the frame in colour 15 over
// their ends.
void draw_plot_grid(Screen& screen, const PlotState& plot);
// The same with the inner grid lines in the given colour and style.
void draw_plot_grid_with(Screen& screen, const PlotState& plot, int colour, std::uint16_t style);
// The speed and height scales, the speed scale labelled with panel.speed_half_scale_label.
void draw_side_scales(Screen& screen, const PanelState& panel);
void draw_bar_frames(Screen& screen);

}  // namespace orbiline
