#include "plot/track.h"

#include "base/numbers.h"
#include "plot/frame.h"
#include "plot/geometry.h"

namespace orbiline {
namespace {

constexpr int kMarkerHalf = 2;  // the marker's 5x5 box reaches 2 pixels around its point
constexpr double kMarkRadius = 3;

std::int16_t to16(int value) {
    return static_cast<std::int16_t>(value);
}

// The box of the marker around a point.
std::array<std::int16_t, 4> marker_box(PixelPoint point) {
    return {to16(point.x - kMarkerHalf), to16(point.y - kMarkerHalf), to16(point.x + kMarkerHalf),
            to16(point.y + kMarkerHalf)};
}

// Whether the block has exactly the box's size and all its pixels.
bool covers(const std::array<std::int16_t, 4>& box, const PixelBlock& block) {
    return block.width == box[2] - box[0] + 1 && block.height == box[3] - box[1] + 1 &&
           block.pixels.size() == static_cast<std::size_t>(block.width * block.height);
}

// The box is cleared and the block put into it, on the whole screen. A block that covers the
// box puts every one of its pixels, so clearing it first would change nothing.
void put_into_box(Screen& screen, const std::array<std::int16_t, 4>& box, const PixelBlock& block) {
    if (covers(box, block))
        screen.reset_viewport();
    else
        screen.clear_rect(box[0], box[1], box[2], box[3]);
    screen.put_block(box[0], box[1], block);
}

// Takes the marker away by putting back the pixels it covered, including the previous point.
void take_cursor_away(Screen& screen, PlotState& s) {
    if (s.cursor_shown != 1) return;
    put_into_box(screen, s.cursor_box, s.under_cursor);
    s.cursor_shown = 0;
}

// The scroll that brings the latest point back inside the edge limits: one square the other
// way in each direction it passed; source 0 means no move that way.
ScrollRequest edge_request(const PlotState& s, PixelPoint track) {
    const std::int16_t one_across = to16(kAreaLeft + s.grid_pitch_x);
    const std::int16_t one_down = to16(kAreaTop + s.grid_pitch_y);
    ScrollRequest r;
    if (track.x > s.edge_right) {
        r.source_x = one_across;
        r.dest_x = kAreaLeft;
        r.shift_x = to16(-s.grid_pitch_x);
    } else if (track.x < s.edge_left) {
        r.source_x = kAreaLeft;
        r.dest_x = one_across;
        r.shift_x = s.grid_pitch_x;
    }
    if (track.y < s.edge_top) {
        r.source_y = kAreaTop;
        r.dest_y = one_down;
        r.shift_y = s.grid_pitch_y;
    } else if (track.y > s.edge_bottom) {
        r.source_y = one_down;
        r.dest_y = kAreaTop;
        r.shift_y = to16(-s.grid_pitch_y);
    }
    return r;
}

// The current fix becomes the reference point, at the latest pixel position.
void reference_here(PlotState& s, const FixState& fix) {
    s.origin_x = s.track_x;
    s.origin_y = s.track_y;
    s.ref_lat_seconds = fix.lat_total_seconds;
    s.ref_lon_seconds = fix.lon_total_seconds;
}

// Keeps the 5x5 box of the screen in under_cursor's own buffer: once it has its size, the
// per-sentence marker allocates nothing. The box lies within the frame (draw_cursor checks); it
// is read on the whole screen, where the marker is put right after.
void save_under_cursor(Screen& screen, PlotState& s) {
    const auto& box = s.cursor_box;
    screen.reset_viewport();
    screen.save_block(box[0], box[1], box[2], box[3], s.under_cursor);
}

// Whether the new point lies at the centre of the marker shown, with no scroll and no view: the
// usual case of a slow vehicle, whose fixes fall on the same pixel for several sentences.
bool marker_stays(const TrackPlot& t, PixelPoint point) {
    const PlotState& s = t.plot;
    if (s.cursor_shown != 1 || t.view_shown || marker_box(point) != s.cursor_box) return false;
    if (!covers(s.cursor_box, s.under_cursor) || !covers(s.cursor_box, s.cursor_marker))
        return false;
    const ScrollRequest request = edge_request(s, point);
    return request.source_x == 0 && request.source_y == 0;
}

// Taking the marker away, plotting the point, keeping the box and drawing the marker again would
// leave the marker on the screen and, under it, the pixels it covered plus the point: so the
// point joins the pixels kept under it and only the marker is drawn again, unless nothing has
// drawn into its box since it was put there.
void keep_marker(Screen& screen, PlotState& s, PixelPoint point) {
    s.track_x = point.x;
    s.track_y = point.y;
    const auto centre = static_cast<std::size_t>(kMarkerHalf * s.under_cursor.width + kMarkerHalf);
    s.under_cursor.pixels[centre] = kTrackColour != 0 ? 1 : 0;
    screen.reset_viewport();
    const auto& box = s.cursor_box;
    if (screen.unchanged_since(s.marker_stamp, box[0], box[1], box[2], box[3])) return;
    screen.put_block(box[0], box[1], s.cursor_marker);
    s.marker_stamp = screen.change_stamp();
}

}  // namespace

bool track_starts(const PlotState& plot, bool may_start_track) {
    return plot.waiting_for_first_fix == 1 && may_start_track;
}

void plot_fix(const TrackPlot& t, bool may_start_track) {
    PlotState& s = t.plot;
    if (track_starts(s, may_start_track)) start_track(t);
    if (s.waiting_for_first_fix == 1) return;
    const PixelPoint point = pixel_of(s, t.fix.lat_total_seconds, t.fix.lon_total_seconds);
    if (marker_stays(t, point)) {
        keep_marker(t.screen, s, point);
        return;
    }
    take_cursor_away(t.screen, s);
    s.track_x = point.x;
    s.track_y = point.y;
    const ScrollRequest request = edge_request(s, {s.track_x, s.track_y});
    if (t.view_shown) return;
    if (request.source_x != 0 || request.source_y != 0) scroll_plot(t.screen, s, t.fix, request);
    t.screen.set_point(s.track_x, s.track_y, kTrackColour);
    draw_cursor(t.screen, s);
}

void start_track(const TrackPlot& t) {
    PlotState& s = t.plot;
    if (s.factors_ready == 0) {
        compute_plot_factors(s, t.fix, t.plot_scale);
        s.factors_ready = 1;
    }
    s.ref_lat_seconds = t.fix.lat_total_seconds;
    s.ref_lon_seconds = t.fix.lon_total_seconds;
    s.waiting_for_first_fix = 0;
    t.keyboard.beep();
    // A view in the plot area keeps it; closing the view marks the reference point instead.
    if (!t.view_shown) t.screen.draw_circle(s.origin_x, s.origin_y, kMarkRadius, kMarkColour);
}

void draw_cursor(Screen& screen, PlotState& s) {
    const int x = s.track_x, y = s.track_y;
    if (x < kFrameLeft + kMarkerHalf || x > kFrameRight - kMarkerHalf ||
        y < kFrameTop + kMarkerHalf || y > kFrameBottom - kMarkerHalf)
        return;
    s.cursor_box = marker_box({s.track_x, s.track_y});
    save_under_cursor(screen, s);
    put_into_box(screen, s.cursor_box, s.cursor_marker);
    s.marker_stamp = screen.change_stamp();
    s.cursor_shown = 1;
}

void scroll_plot(Screen& screen, PlotState& s, const FixState& fix, ScrollRequest r) {
    int extra_width = 0, extra_height = 0;
    if (r.source_x == 0) {
        r.source_x = r.dest_x = kAreaLeft;
        r.shift_x = 0;
        extra_width = s.grid_pitch_x;
    } else if (r.source_y == 0) {
        r.source_y = r.dest_y = kAreaTop;
        r.shift_y = 0;
        extra_height = s.grid_pitch_y;
    }
    // the plot area less one square, plus that square in the direction that does not move
    const int width = kAreaRight - kAreaLeft + 1 - s.grid_pitch_x + extra_width;
    const int height = kAreaBottom - kAreaTop + 1 - s.grid_pitch_y + extra_height;
    const PixelBlock block =
        screen.save_block(r.source_x, r.source_y, r.source_x + width - 1, r.source_y + height - 1);
    screen.clear_rect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
    screen.put_block(r.dest_x, r.dest_y, block);
    s.track_x = to16(s.track_x + r.shift_x);
    s.track_y = to16(s.track_y + r.shift_y);
    reference_here(s, fix);
    // The moved picture carries dotted lines out of step with the grid: erase them solidly first.
    draw_plot_grid_with(screen, s, 0, kSolid);
    draw_plot_grid(screen, s);
}

void restart_at_current_fix(Screen& screen, PlotState& s, const FixState& fix, bool view_shown) {
    if (s.waiting_for_first_fix == 1) return;
    if (!view_shown) screen.draw_circle(s.track_x, s.track_y, kMarkRadius, kMarkColour);
    reference_here(s, fix);
}

void clear_plot_area(Screen& screen, const PlotState& plot) {
    screen.clear_rect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
    draw_plot_grid(screen, plot);
}

void give_plot_area_back(Screen& screen, PlotState& plot) {
    screen.clear_rect(kAreaLeft, kAreaTop + 1, kAreaRight, kAreaBottom);
    draw_plot_grid(screen, plot);
    screen.draw_circle(plot.origin_x, plot.origin_y, kMarkRadius, kLit);
    plot.cursor_shown = 0;
}

}  // namespace orbiline
