#include "status/status_panel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/numbers.h"
#include "fix/field_text.h"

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

void print_position(Screen& screen, const FixState& f) {
    screen.set_cursor(3, 1);
    screen.print_formatted("Position=!##:##:##.#  !###:##:##.#",
                           {f.lat_hemisphere, f.lat_degrees, f.lat_minutes, f.lat_seconds,
                            f.lon_hemisphere, f.lon_degrees, f.lon_minutes, f.lon_seconds},
                           false);
}

// What the status rows read and write. The references are read at each row's turn: a key
// command at an earlier check point may have changed them (F3 the scale, F6 the unit).
struct Rows {
    Screen& screen;
    FixState& fix;
    const PanelState& panel;
    const DisplayFix& shown;
    const float& plot_scale;
};
using RowStep = void (*)(const Rows&);

void show_height(const Rows& r) {
    r.screen.set_cursor(4, 60);
    r.screen.print("Height");
    r.screen.set_cursor(5, 60);
    r.screen.print_formatted("\\   \\", {r.shown.height_text.view()}, false);
    r.fix.height = r.shown.height_m;
}

void show_speed(const Rows& r) {
    const float factor = r.panel.speed_factor;
    r.screen.set_cursor(4, 1);
    r.screen.print("Speed");
    r.screen.print(factor != 1 ? "*" : " ");
    r.fix.speed = to_int16_saturated(r.shown.speed_kmh * factor);
    r.screen.set_cursor(5, 4);
    r.screen.print_formatted("###", {static_cast<int>(r.fix.speed)}, true);
}

void show_heading_text(const Rows& r) {
    r.screen.set_cursor(3, 60);
    r.screen.print_formatted("Angle=\\ \\", {r.shown.heading_text.view()}, true);
}

void show_fix_kind(const Rows& r) {
    r.screen.set_cursor(3, 37);
    r.screen.print_formatted(
        "Sat.=!-!", {r.shown.fix_kind_text.view(), r.shown.precision_class_text.view()}, false);
    r.fix.fix_dimension = r.shown.fix_dimension;
    r.fix.dop_index = r.shown.precision_class;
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

void show_datum(const Rows& r) {
    set_datum_label(r.fix.datum_label, r.shown.datum_text.view());
    r.screen.set_cursor(3, 47);
    r.screen.print_formatted("Cal.=\\    \\", {r.fix.datum_label}, false);
}

void show_scale(const Rows& r) {
    r.screen.set_cursor(2, 50);
    r.screen.print_formatted("###.##km/gr", {r.plot_scale}, false);
}

void decode_heading(const Rows& r) {
    r.fix.heading = r.shown.heading_deg;
}

PixelPoint needle_tip_for(const PanelState& panel, const FixState& fix) {
    const double a = fix.heading * kDegreesToRadians;
    return {to_int16_saturated(panel.compass_x + std::sin(a) * panel.needle_length_x),
            to_int16_saturated(panel.compass_y - std::cos(a) * panel.needle_length_y)};
}

// The speed limited to the bar's range: at most the full scale, never below 0.
int bar_speed(const PanelState& panel, const FixState& fix) {
    const int full = panel.speed_full_scale;
    const int s = fix.speed > full ? full : fix.speed;
    return std::max(s, 0);
}

}  // namespace

void show_position(Screen& screen, FixState& fix, const DisplayFix& shown) {
    take_position(fix, shown);
    print_position(screen, fix);
}

void update_status_panel(Screen& screen, KeyEvents& keys, FixState& fix, const PanelState& panel,
                         const DisplayFix& shown, const float& plot_scale) {
    const Rows rows{screen, fix, panel, shown, plot_scale};
    for (RowStep step : {show_height, show_speed, show_heading_text, show_fix_kind, show_datum,
                         show_scale, decode_heading}) {
        step(rows);
        keys.check();
    }
}

namespace {

// Draws a line that is drawn the same way as last time only when something may have drawn over
// it since; keeps the stamp of the drawing.
void draw_gauge_line(Screen& screen, std::uint64_t& stamp, bool same, int x1, int y1, int x2,
                     int y2, int colour) {
    if (same && stamp != 0 && screen.unchanged_since(stamp, x1, y1, x2, y2)) return;
    screen.draw_line(x1, y1, x2, y2, colour);
    stamp = screen.change_stamp();
}

}  // namespace

// Drawing a line lights exactly the pixels that erasing it darkens, so a needle or marker that
// stays where it was is only drawn again, not erased first; and not even drawn when nothing has
// drawn into its cells since it was drawn last.
void draw_compass_needle(Screen& screen, PanelState& panel, const FixState& fix, bool has_course,
                         std::int16_t plot_mode) {
    const bool needle = plot_mode == 0 && has_course;
    screen.set_cursor(1, 76);
    screen.print_line("N");
    const PixelPoint tip = needle_tip_for(panel, fix);
    const bool stays = needle && panel.needle_tip && *panel.needle_tip == tip;
    if (panel.needle_tip && needle && !stays)
        screen.draw_line(panel.needle_tip->x, panel.needle_tip->y, panel.compass_x, panel.compass_y,
                         0);
    if (!needle) return;
    draw_gauge_line(screen, panel.needle_stamp, stays, tip.x, tip.y, panel.compass_x,
                    panel.compass_y, kLit);
    panel.needle_tip = tip;
}

void draw_speed_bar(Screen& screen, PanelState& panel, const FixState& fix) {
    const int s = bar_speed(panel, fix);
    const int old_top = panel.bar_top;
    const float pixels = static_cast<float>(s) * panel.speed_bar_pixels_per_unit;
    panel.bar_top = to_int16_saturated(kBarBottom - std::floor(pixels));
    const Box old{kBarLeft, old_top, kBarRight, kBarBottom - 1};
    const Box bar{kBarLeft, panel.bar_top, kBarRight, kBarBottom};
    const bool shown = panel.bar_top != kBarBottom;
    if (shown && old_top == panel.bar_top && panel.bar_stamp != 0 &&
        screen.unchanged_since(panel.bar_stamp, bar.x1, bar.y1, bar.x2, bar.y2))
        return;  // the same bar, on the screen as it was drawn
    if (old_top != kBarBottom && shown)
        screen.refill_box(old, bar, 7);
    else if (old_top != kBarBottom)
        screen.fill_box(old.x1, old.y1, old.x2, old.y2, 0);
    else if (shown)
        screen.fill_box(bar.x1, bar.y1, bar.x2, bar.y2, 7);
    panel.bar_stamp = screen.change_stamp();
}

namespace {

// A marker above the scale's box would draw over the status rows: like one off the screen, it
// goes to a row that shows nothing.
std::int16_t marker_row(std::int16_t y) {
    constexpr std::int16_t kScaleTop = 40, kOffScreen = -1;
    return y < kScaleTop ? kOffScreen : y;
}

}  // namespace

void draw_height_marker(Screen& screen, PanelState& panel, const FixState& fix) {
    draw_gauge_line(screen, panel.scale_stamp, true, kScaleLeft, kScaleBase, kScaleRight,
                    kScaleBase, 7);
    if (fix.fix_dimension != 4) return;
    const std::int16_t above_floor = to_int16_saturated(fix.height + 800.0);
    const float rise = static_cast<float>(above_floor) * kMarkerPixelsPerMetre;
    const std::int16_t y = marker_row(to_int16_saturated(kScaleBase - rise));
    const bool stays = panel.height_marker_y && *panel.height_marker_y == y;
    if (panel.height_marker_y && !stays)
        screen.draw_line(kMarkerLeft, *panel.height_marker_y, kMarkerRight, *panel.height_marker_y,
                         0);
    draw_gauge_line(screen, panel.marker_stamp, stays, kMarkerLeft, y, kMarkerRight, y, 15);
    panel.height_marker_y = y;
}

void toggle_hold(PanelState& panel) {
    panel.hold_display = panel.hold_display != 0 ? 0 : 1;
}

void toggle_speed_unit(PanelState& panel) {
    panel.speed_factor = panel.speed_factor == 1 ? kKnotsPerKmh : 1.0f;
}

}  // namespace orbiline
