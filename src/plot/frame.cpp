/*
 * Draws the fixed parts of the screen: compass circle, plot grid with its frame, side scales and
 * bar frames. On the way it leaves results for later drawing: the compass centre, radius and
 * needle lengths in PanelState, the saved cursor marker in PlotState. draw_screen_frame sets the
 * order, in which the marker must come before the grid.
 */
#include "plot/frame.h"

#include "base/numbers.h"
#include "canvas/view_area.h"

namespace orbiline {
namespace {

constexpr int kCompassX = 602, kCompassY = 23;
constexpr int kScaleColour = 7;
constexpr int kTickColour = 15;
constexpr int kTicks = 10;

// Ticks run from y 55 (i = 1) to 199 (i = 10), the bottom edge of the scale boxes.
int tick_y(int i) {
    return 16 * i + 39;
}

void draw_ticks(Screen& screen, int x1, int x2) {
    for (int i = 1; i <= kTicks; ++i) screen.draw_line(x1, tick_y(i), x2, tick_y(i), kTickColour);
}

}  // namespace

void draw_screen_frame(Screen& screen, PlotState& plot, PanelState& panel, FrameSettings settings) {
    draw_compass_circle(screen, panel, settings);
    make_cursor_marker(screen, plot);  // its scratch place lies under the frame drawn next
    draw_plot_grid(screen, plot);
    draw_side_scales(screen, panel);
    draw_bar_frames(screen);
}

void draw_compass_circle(Screen& screen, PanelState& panel, FrameSettings settings) {
    const float aspect = settings.circle_aspect;
    panel.needle_length_y = 13;
    // Only the horizontal length is corrected for the aspect: at 0.5 it becomes 26 against 13
    // vertically.
    panel.needle_length_x = to_int16_saturated(13.0f / aspect);
    panel.compass_radius = to_int16_saturated(15.0f * settings.radius_factor);
    screen.draw_circle(kCompassX, kCompassY, panel.compass_radius, kLit, aspect);
    panel.compass_x = kCompassX;
    panel.compass_y = kCompassY;
}

// Draws a small cross in the plot's top left corner, saves it as a block and clears the place, so
// whatever stood there before is lost.
void make_cursor_marker(Screen& screen, PlotState& plot) {
    const int x1 = kAreaLeft, y1 = kFrameTop, x2 = x1 + 4, y2 = y1 + 4;
    screen.draw_line(x1, y1, x2, y2, kMarkColour);
    screen.draw_line(x1, y2, x2, y1, kMarkColour);
    plot.cursor_marker = screen.save_block(x1, y1, x2, y2);
    screen.clear_rect(x1, y1, x2, y2);
}

void draw_plot_grid(Screen& screen, const PlotState& plot) {
    draw_plot_grid_with(screen, plot, plot.grid_colour, plot.grid_style);
}

// Both pitches must be above zero or the loops never end. The first line lies one pitch inside the
// frame, and the strict comparison keeps lines off the far edges.
void draw_plot_grid_with(Screen& screen, const PlotState& s, int colour, std::uint16_t style) {
    for (int y = kFrameTop + s.grid_pitch_y; y < kFrameBottom; y += s.grid_pitch_y)
        screen.draw_line(kFrameLeft, y, kFrameRight, y, colour, style);
    for (int x = kFrameLeft + s.grid_pitch_x; x < kFrameRight; x += s.grid_pitch_x)
        screen.draw_line(x, kFrameTop, x, kFrameBottom, colour, style);
    // The frame last: the grid lines end on it, and an erasing pass must not break it.
    screen.draw_box(kFrameLeft, kFrameTop, kFrameRight, kFrameBottom, kMarkColour);
}

void draw_side_scales(Screen& screen, const PanelState& panel) {
    screen.draw_box(25, 40, 50, 199, kScaleColour);
    screen.draw_box(468, 40, 493, 199, kScaleColour);
    draw_ticks(screen, 20, 25);
    print_line_at(screen, 15, 1, panel.speed_half_scale_label);
    screen.set_cursor(25, 3);
    screen.print("0");  // no line end: the bottom row must not scroll
    draw_ticks(screen, 493, 498);
    // These labels share one scale of 100 per text row: +600 stands six rows above the zero, -400
    // four rows below.
    print_line_at(screen, 17, 63, " 0");
    print_line_at(screen, 11, 63, "+600");
    print_line_at(screen, 21, 63, "-400");
}

void draw_bar_frames(Screen& screen) {
    for (int i = 0; i < 4; ++i) {
        // Pairs are stacked upwards, 40 pixels apart: the first spans y 184 to 191, the last 64 to
        // 71.
        const int y1 = 184 - 40 * i, y2 = 191 - 40 * i;
        screen.draw_box(527, y1, 581, y2, kMarkColour);
        screen.draw_box(585, y1, 639, y2, kMarkColour);
    }
}

}  // namespace orbiline
