#include "plot/track.h"

#include <cfloat>

#include "base/numbers.h"
#include "control/program.h"
#include "plot/frame.h"
#include "plot/geometry.h"
#include "recording/log_files.h"

namespace orbiline {
namespace {

constexpr int kMarkerHalf = 2;  // the marker's 5x5 box reaches 2 pixels around its point
constexpr double kMarkRadius = 3;
constexpr float kSecondsPerDay = 86400;
constexpr float kLongPrompt = 60;  // seconds; a longer scale prompt ends with two beeps
constexpr int kScaleKey = 3;
constexpr std::string_view kScalePrompt = "Plot SCALE (km/GRID) =";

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
void put_into_box(Program& p, const std::array<std::int16_t, 4>& box, const PixelBlock& block) {
    if (covers(box, block))
        p.screen.reset_viewport();
    else
        p.screen.clear_rect(box[0], box[1], box[2], box[3]);
    p.screen.put_block(box[0], box[1], block);
}

// Takes the marker away by putting back the pixels it covered, including the previous point.
void take_cursor_away(Program& p) {
    PlotState& s = p.plot;
    if (s.cursor_shown != 1) return;
    put_into_box(p, s.cursor_box, s.under_cursor);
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
void reference_here(Program& p) {
    PlotState& s = p.plot;
    s.origin_x = s.track_x;
    s.origin_y = s.track_y;
    s.ref_lat_seconds = p.fix.lat_total_seconds;
    s.ref_lon_seconds = p.fix.lon_total_seconds;
}

// Keeps the 5x5 box of the screen in under_cursor's own buffer: once it has its size, the
// per-sentence marker allocates nothing. The box lies within the frame (draw_cursor checks); it
// is read on the whole screen, where the marker is put right after.
void save_under_cursor(Program& p) {
    const auto& box = p.plot.cursor_box;
    p.screen.reset_viewport();
    p.screen.save_block(box[0], box[1], box[2], box[3], p.plot.under_cursor);
}

// A usable scale: above 0 and finite, also once stored as a 32-bit real.
bool usable_scale(double value) {
    return value > 0 && value <= FLT_MAX && static_cast<float>(value) > 0;
}

float ask_scale(Program& p) {
    for (;;) {
        p.screen.clear_rect(0, 23, 463, 8);  // text rows 2 and 3, columns 1 to 58
        p.screen.set_cursor(2, 1);
        const double value =
            numeric_value(p.keyboard.prompt_line(kScalePrompt, kPromptStripLastCol));
        if (usable_scale(value)) return static_cast<float>(value);
        p.keyboard.beep();
    }
}

void discard_waiting_keys(Program& p) {
    while (!p.keyboard.poll_key().empty()) {
    }
}

// Seconds since t0 by the clock, across midnight; more than a minute is signalled by two beeps.
float prompt_duration(Program& p, float t0) {
    const float now = seconds_since_midnight(p);
    float d = now - t0;
    if (now < t0) d += kSecondsPerDay;
    if (d > kLongPrompt) {
        p.keyboard.beep();
        p.keyboard.beep();
    }
    return d;
}

// After a new scale: the mark where it begins and the reference point there. Before the track
// has started no point has been computed, so the start position stays the reference.
void restart_at_current_fix(Program& p) {
    PlotState& s = p.plot;
    if (s.waiting_for_first_fix == 1) return;
    if (!view_shown(p)) p.screen.draw_circle(s.track_x, s.track_y, kMarkRadius, kMarkColour);
    reference_here(p);
}

// Whether the new point lies at the centre of the marker shown, with no scroll and no view: the
// usual case of a slow vehicle, whose fixes fall on the same pixel for several sentences.
bool marker_stays(const Program& p, PixelPoint point) {
    const PlotState& s = p.plot;
    if (s.cursor_shown != 1 || view_shown(p) || marker_box(point) != s.cursor_box) return false;
    if (!covers(s.cursor_box, s.under_cursor) || !covers(s.cursor_box, s.cursor_marker))
        return false;
    const ScrollRequest request = edge_request(s, point);
    return request.source_x == 0 && request.source_y == 0;
}

// Taking the marker away, plotting the point, keeping the box and drawing the marker again would
// leave the marker on the screen and, under it, the pixels it covered plus the point: so the
// point joins the pixels kept under it and only the marker is drawn again, unless nothing has
// drawn into its box since it was put there.
void keep_marker(Program& p, PixelPoint point) {
    PlotState& s = p.plot;
    s.track_x = point.x;
    s.track_y = point.y;
    const auto centre = static_cast<std::size_t>(kMarkerHalf * s.under_cursor.width + kMarkerHalf);
    s.under_cursor.pixels[centre] = kTrackColour != 0 ? 1 : 0;
    p.screen.reset_viewport();
    const auto& box = s.cursor_box;
    if (p.screen.unchanged_since(s.marker_stamp, box[0], box[1], box[2], box[3])) return;
    p.screen.put_block(box[0], box[1], s.cursor_marker);
    s.marker_stamp = p.screen.change_stamp();
}

}  // namespace

bool view_shown(const Program& p) {
    return p.satellites.sky_plot_shown == 1 || p.page.waypoint_page_shown == 1 ||
           p.receiver.receiver_page_shown == 1;
}

void plot_fix(Program& p) {
    PlotState& s = p.plot;
    if (s.waiting_for_first_fix == 1 && p.display_fix.may_start_track) start_track(p);
    if (s.waiting_for_first_fix == 1) return;
    const PixelPoint point = pixel_of(p, p.fix.lat_total_seconds, p.fix.lon_total_seconds);
    if (marker_stays(p, point)) {
        keep_marker(p, point);
        return;
    }
    take_cursor_away(p);
    s.track_x = point.x;
    s.track_y = point.y;
    const ScrollRequest request = edge_request(s, {s.track_x, s.track_y});
    if (view_shown(p)) return;
    if (request.source_x != 0 || request.source_y != 0) scroll_plot(p, request);
    p.screen.set_point(s.track_x, s.track_y, kTrackColour);
    draw_cursor(p);
}

void start_track(Program& p) {
    PlotState& s = p.plot;
    toggle_log_writing(p);
    if (s.factors_ready == 0) {
        compute_plot_factors(p);
        s.factors_ready = 1;
    }
    s.ref_lat_seconds = p.fix.lat_total_seconds;
    s.ref_lon_seconds = p.fix.lon_total_seconds;
    s.waiting_for_first_fix = 0;
    p.keyboard.beep();
    // A view in the plot area keeps it; closing the view marks the reference point instead.
    if (!view_shown(p)) p.screen.draw_circle(s.origin_x, s.origin_y, kMarkRadius, kMarkColour);
}

void draw_cursor(Program& p) {
    PlotState& s = p.plot;
    const int x = s.track_x, y = s.track_y;
    if (x < kFrameLeft + kMarkerHalf || x > kFrameRight - kMarkerHalf ||
        y < kFrameTop + kMarkerHalf || y > kFrameBottom - kMarkerHalf)
        return;
    s.cursor_box = marker_box({s.track_x, s.track_y});
    save_under_cursor(p);
    put_into_box(p, s.cursor_box, s.cursor_marker);
    s.marker_stamp = p.screen.change_stamp();
    s.cursor_shown = 1;
}

void scroll_plot(Program& p, ScrollRequest r) {
    PlotState& s = p.plot;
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
    const PixelBlock block = p.screen.save_block(r.source_x, r.source_y, r.source_x + width - 1,
                                                 r.source_y + height - 1);
    p.screen.clear_rect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
    p.screen.put_block(r.dest_x, r.dest_y, block);
    s.track_x = to16(s.track_x + r.shift_x);
    s.track_y = to16(s.track_y + r.shift_y);
    reference_here(p);
    // The moved picture carries dotted lines out of step with the grid: erase them solidly first.
    draw_plot_grid_with(p, 0, kSolid);
    draw_plot_grid(p);
}

void new_scale(Program& p) {
    p.key_events.disarm(kScaleKey);
    const float t0 = seconds_since_midnight(p);
    const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
    discard_waiting_keys(p);
    p.config.plot_scale = ask_scale(p);
    if (!view_shown(p)) {
        clear_plot_area(p);
        p.plot.cursor_shown = 0;
    }
    p.screen.set_cursor(row, col);
    p.plot.factors_ready = 0;
    compute_plot_factors(p);
    restart_at_current_fix(p);
    p.panel.catch_up_count = prompt_duration(p, t0);
    p.key_events.arm(kScaleKey);
}

void clear_plot_area(Program& p) {
    p.screen.clear_rect(kAreaLeft, kAreaTop, kAreaRight, kAreaBottom);
    draw_plot_grid(p);
}

}  // namespace orbiline
