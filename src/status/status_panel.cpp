#include "status/status_panel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "control/program.h"
#include "fix/field_text.h"
#include "fix/grid_locator.h"
#include "fix/time_date.h"
#include "plot/track.h"
#include "recording/commands.h"
#include "recording/gpx_recording.h"
#include "recording/host_fix.h"
#include "recording/log_files.h"
#include "satellites/channel_table.h"
#include "satellites/receiver_page.h"
#include "waypoints/waypoint_page.h"

namespace orbiline {

namespace {

constexpr float kKnotsPerKmh = 0.5399568f;
constexpr int kBarLeft = 26, kBarRight = 49, kBarBottom = 199;
constexpr int kMarkerLeft = 469, kMarkerRight = 492;
constexpr int kScaleLeft = 468, kScaleRight = 493, kScaleBase = 199;
constexpr float kMarkerPixelsPerMetre = 0.08f;

// Seconds of arc of an angle; negative for the hemisphere `negative` when the source signs them.
float total_seconds(float degrees, float minutes, float seconds, bool negative) {
    const float total = 3600.0f * degrees + 60.0f * minutes + seconds;
    return negative ? -total : total;
}

void take_position(FixState& fix, const DisplayFix& shown) {
    set_text(fix.lat_hemisphere, shown.lat_hemisphere.view());
    fix.lat_degrees = shown.lat_degrees;
    fix.lat_minutes = shown.lat_minutes;
    fix.lat_seconds = shown.lat_seconds;
    fix.signed_position = shown.signed_position;
    fix.lat_total_seconds = total_seconds(fix.lat_degrees, fix.lat_minutes, fix.lat_seconds,
                                          fix.signed_position && fix.lat_hemisphere == "S");
    fix.lat_decimal_degrees = static_cast<double>(fix.lat_total_seconds) / 3600.0;
    set_text(fix.lon_hemisphere, shown.lon_hemisphere.view());
    fix.lon_degrees = shown.lon_degrees;
    fix.lon_minutes = shown.lon_minutes;
    fix.lon_seconds = shown.lon_seconds;
    fix.lon_total_seconds = total_seconds(fix.lon_degrees, fix.lon_minutes, fix.lon_seconds,
                                          fix.signed_position && fix.lon_hemisphere == "W");
}

void show_position(Program& p) {
    const FixState& f = p.fix;
    p.screen.set_cursor(3, 1);
    p.screen.print_formatted("Position=!##:##:##.#  !###:##:##.#",
                             {f.lat_hemisphere, f.lat_degrees, f.lat_minutes, f.lat_seconds,
                              f.lon_hemisphere, f.lon_degrees, f.lon_minutes, f.lon_seconds},
                             false);
}

void show_height(Program& p) {
    p.screen.set_cursor(4, 60);
    p.screen.print("Height");
    p.screen.set_cursor(5, 60);
    p.screen.print_formatted("\\   \\", {p.display_fix.height_text.view()}, false);
    p.fix.height = p.display_fix.height_m;
}

void show_speed(Program& p) {
    const float factor = p.panel.speed_factor;
    p.screen.set_cursor(4, 1);
    p.screen.print("Speed");
    p.screen.print(factor != 1 ? "*" : " ");
    p.fix.speed = to_int16_saturated(p.display_fix.speed_kmh * factor);
    p.screen.set_cursor(5, 4);
    p.screen.print_formatted("###", {static_cast<int>(p.fix.speed)}, true);
}

void show_heading_text(Program& p) {
    p.screen.set_cursor(3, 60);
    p.screen.print_formatted("Angle=\\ \\", {p.display_fix.heading_text.view()}, true);
}

void show_fix_kind(Program& p) {
    p.screen.set_cursor(3, 37);
    const DisplayFix& shown = p.display_fix;
    p.screen.print_formatted(
        "Sat.=!-!", {shown.fix_kind_text.view(), shown.precision_class_text.view()}, false);
    p.fix.fix_dimension = shown.fix_dimension;
    p.fix.dop_index = shown.precision_class;
}

void set_datum_label(std::string& label, std::string_view letter) {
    if (letter == "A") {
        set_text(label, "WGS-84");
    } else if (letter == "B") {
        set_text(label, "TOKYO ");
    } else {
        set_text(label, letter);
        label.append(5, ' ');
    }
}

void show_datum(Program& p) {
    set_datum_label(p.fix.datum_label, p.display_fix.datum_text.view());
    p.screen.set_cursor(3, 47);
    p.screen.print_formatted("Cal.=\\    \\", {p.fix.datum_label}, false);
}

void show_scale(Program& p) {
    p.screen.set_cursor(2, 50);
    p.screen.print_formatted("###.##km/gr", {p.config.plot_scale}, false);
}

// Counts down the catch-up after a prompt; true when this update skips its detail update.
bool catching_up(Program& p) {
    PanelState& panel = p.panel;
    if (panel.catch_up_count > 0) panel.catch_up_count -= 1;
    return p.config.live() && panel.catch_up_count > 0;
}

using Step = void (*)(Program&);

// Runs the steps in order with a check point after each, where armed key commands may run.
void run_steps(Program& p, std::initializer_list<Step> steps) {
    for (Step step : steps) {
        step(p);
        p.key_events.check();
    }
}

void decode_heading(Program& p) {
    p.fix.heading = p.display_fix.heading_deg;
}

void detail_update(Program& p) {
    run_steps(p, {hold_detail_keys, draw_compass_needle, update_satellite_table, draw_speed_bar,
                  draw_height_marker, update_grid_locator, update_receiver_page});
}

// The status rows below the date row, printed for every sentence.
void show_status_rows(Program& p) {
    run_steps(p, {show_height, show_speed, show_heading_text, show_fix_kind, show_datum, show_scale,
                  decode_heading});
}

PixelPoint needle_tip_for(const Program& p) {
    const PanelState& panel = p.panel;
    const double a = p.fix.heading * kDegreesToRadians;
    return {to_int16_saturated(panel.compass_x + std::sin(a) * panel.needle_length_x),
            to_int16_saturated(panel.compass_y - std::cos(a) * panel.needle_length_y)};
}

// The speed limited to the bar's range: at most the full scale, never below 0.
int bar_speed(const Program& p) {
    const int full = p.panel.speed_full_scale;
    const int s = p.fix.speed > full ? full : p.fix.speed;
    return std::max(s, 0);
}

}  // namespace

void update_fix(Program& p) {
    decode_time_and_date(p);
    show_date_row(p);
    p.key_events.check();
    update_status_panel(p);
}

// A fix without a valid position moves nothing: the position row, the track and the reference
// stay as they are.
namespace {

// The fix's point of the --gpx track, from the source's own report of it.
void record_track_point(Program& p) {
    if (p.reception.fix_from_report)
        record_fix_report(p, p.reception.epoch, {}, p.reception.epoch_step);
    else
        record_gpx_fix(p);
}

}  // namespace

void update_status_panel(Program& p) {
    if (p.display_fix.has_position) {
        take_position(p.fix, p.display_fix);
        show_position(p);
        p.key_events.check();
        plot_fix(p);
        p.key_events.check();
    }
    show_status_rows(p);
    if (!catching_up(p) && p.panel.hold_display != 1) {
        detail_update(p);
        arm_after_detail(p);
        p.key_events.check();
    }
    if (p.page.waypoint_page_shown) {
        update_waypoint_page(p);
        p.key_events.check();
    }
    log_fix_lines(p);
    record_track_point(p);
    show_fix_on_host(p);
    p.key_events.check();
    hold_view_keys(p);
}

namespace {

// Draws a line that is drawn the same way as last time only when something may have drawn over
// it since; keeps the stamp of the drawing.
void draw_gauge_line(Program& p, std::uint64_t& stamp, bool same, int x1, int y1, int x2, int y2,
                     int colour) {
    if (same && stamp != 0 && p.screen.unchanged_since(stamp, x1, y1, x2, y2)) return;
    p.screen.draw_line(x1, y1, x2, y2, colour);
    stamp = p.screen.change_stamp();
}

}  // namespace

// Drawing a line lights exactly the pixels that erasing it darkens, so a needle or marker that
// stays where it was is only drawn again, not erased first; and not even drawn when nothing has
// drawn into its cells since it was drawn last.
void draw_compass_needle(Program& p) {
    PanelState& panel = p.panel;
    const bool needle = p.config.plot_mode == 0 && p.display_fix.has_course;
    p.screen.set_cursor(1, 76);
    p.screen.print_line("N");
    const PixelPoint tip = needle_tip_for(p);
    const bool stays = needle && panel.needle_tip && *panel.needle_tip == tip;
    if (panel.needle_tip && needle && !stays)
        p.screen.draw_line(panel.needle_tip->x, panel.needle_tip->y, panel.compass_x,
                           panel.compass_y, 0);
    if (!needle) return;
    draw_gauge_line(p, panel.needle_stamp, stays, tip.x, tip.y, panel.compass_x, panel.compass_y,
                    kLit);
    panel.needle_tip = tip;
}

void draw_speed_bar(Program& p) {
    PanelState& panel = p.panel;
    const int s = bar_speed(p);
    const int old_top = panel.bar_top;
    const float pixels = static_cast<float>(s) * panel.speed_bar_pixels_per_unit;
    panel.bar_top = to_int16_saturated(kBarBottom - std::floor(pixels));
    const Box old{kBarLeft, old_top, kBarRight, kBarBottom - 1};
    const Box bar{kBarLeft, panel.bar_top, kBarRight, kBarBottom};
    const bool shown = panel.bar_top != kBarBottom;
    if (shown && old_top == panel.bar_top && panel.bar_stamp != 0 &&
        p.screen.unchanged_since(panel.bar_stamp, bar.x1, bar.y1, bar.x2, bar.y2))
        return;  // the same bar, on the screen as it was drawn
    if (old_top != kBarBottom && shown)
        p.screen.refill_box(old, bar, 7);
    else if (old_top != kBarBottom)
        p.screen.fill_box(old.x1, old.y1, old.x2, old.y2, 0);
    else if (shown)
        p.screen.fill_box(bar.x1, bar.y1, bar.x2, bar.y2, 7);
    panel.bar_stamp = p.screen.change_stamp();
}

namespace {

// A marker above the scale's box would draw over the status rows: like one off the screen, it
// goes to a row that shows nothing.
std::int16_t marker_row(std::int16_t y) {
    constexpr std::int16_t kScaleTop = 40, kOffScreen = -1;
    return y < kScaleTop ? kOffScreen : y;
}

}  // namespace

void draw_height_marker(Program& p) {
    PanelState& panel = p.panel;
    draw_gauge_line(p, panel.scale_stamp, true, kScaleLeft, kScaleBase, kScaleRight, kScaleBase, 7);
    if (p.fix.fix_dimension != 4) return;
    const std::int16_t above_floor = to_int16_saturated(p.fix.height + 800.0);
    const float rise = static_cast<float>(above_floor) * kMarkerPixelsPerMetre;
    const std::int16_t y = marker_row(to_int16_saturated(kScaleBase - rise));
    const bool stays = panel.height_marker_y && *panel.height_marker_y == y;
    if (panel.height_marker_y && !stays)
        p.screen.draw_line(kMarkerLeft, *panel.height_marker_y, kMarkerRight,
                           *panel.height_marker_y, 0);
    draw_gauge_line(p, panel.marker_stamp, stays, kMarkerLeft, y, kMarkerRight, y, 15);
    panel.height_marker_y = y;
}

void toggle_hold(Program& p) {
    p.panel.hold_display = p.panel.hold_display != 0 ? 0 : 1;
}

void toggle_speed_unit(Program& p) {
    p.panel.speed_factor = p.panel.speed_factor == 1 ? kKnotsPerKmh : 1.0f;
}

}  // namespace orbiline
