// State of the track plot: ellipsoid constants, scale factors, reference point, latest pixel
// position and the cursor marker.
#pragma once
#include <array>
#include <cstdint>

#include "canvas/screen.h"
#include "canvas/view_area.h"

namespace orbiline {

// The plot frame and the plot area inside it, in pixels.
constexpr int kFrameLeft = 55, kFrameTop = 24, kFrameRight = 463, kFrameBottom = 199;
constexpr int kAreaLeft = kPlotAreaX1, kAreaTop = kPlotAreaY1, kAreaRight = kPlotAreaX2,
              kAreaBottom = kPlotAreaY2;
// Drawing colours of the plot: track points, and markers, circles and the frame.
constexpr int kTrackColour = 14;
constexpr int kMarkColour = 15;

struct Ellipsoid {
    double semi_major_axis = 0;
    double flattening = 0;
    double ecc_squared = 0;
    double arc_second = 0;
};

struct PlotState {
    Ellipsoid ellipsoid;
    // geometry
    std::int16_t origin_x = 0, origin_y = 0;
    float ref_lat_seconds = 0, ref_lon_seconds = 0;
    std::int16_t track_x = 0, track_y = 0;
    float metres_per_pixel_x = 0, metres_per_pixel_y = 0;
    double metres_per_second_lon = 0, metres_per_second_lat = 0;
    float pixels_per_second_lon = 0, pixels_per_second_lat = 0;
    // drawing
    std::int16_t waiting_for_first_fix = 1;
    std::int16_t factors_ready = 0;
    std::int16_t cursor_shown = 0;
    std::array<std::int16_t, 4> cursor_box{};  // x1, y1, x2, y2
    PixelBlock under_cursor;
    PixelBlock cursor_marker;
    std::uint64_t marker_stamp = 0;  // the screen's change stamp right after the marker was put
    // settings
    std::int16_t grid_pitch_x = 51, grid_pitch_y = 35;
    std::int16_t edge_left = 58, edge_right = 460, edge_top = 27, edge_bottom = 196;
    std::int16_t grid_colour = 7;
    std::uint16_t grid_style = 0xCCCC;
};

// A scroll handed from the plot step to scroll_plot; source 0 means no move that way.
struct ScrollRequest {
    std::int16_t source_x = 0, source_y = 0;
    std::int16_t dest_x = 0, dest_y = 0;
    std::int16_t shift_x = 0, shift_y = 0;
};

}  // namespace orbiline
