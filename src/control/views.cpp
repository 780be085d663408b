/*
 * Binds the views to the Program: small functions gather the parts each view works on, and
 * wrappers of the same names as the views' own operations pass them along. One flag per view,
 * compared with 1, says who has the plot area; with none set it belongs to the track. Key
 * handling, scale change and plotting all go by these flags, so a toggle must leave at most one
 * set.
 */
#include "control/views.h"

#include <cfloat>

#include "base/numbers.h"
#include "control/commands.h"
#include "control/recorders.h"
#include "control/recovery.h"
#include "plot/frame.h"
#include "plot/geometry.h"
#include "satellites/channel_table.h"
#include "satellites/sky_plot.h"
#include "waypoints/gpx_waypoints.h"
#include "waypoints/waypoint_file.h"
#include "waypoints/waypoint_page.h"

namespace orbiline {

TrackPlot track_plot_of(Program& p) {
    // view_shown is worked out at this call, so the bundle is built anew for each step and not
    // kept across a toggle.
    return {p.screen, p.plot, p.fix, p.keyboard, p.config.plot_scale, view_shown(p)};
}

SatelliteFix satellite_fix_of(Program& p) {
    return {p.screen,      p.satellites,      p.fix,
            p.display_fix, p.reception.epoch, p.reception.fix_from_report};
}

ReceiverPageView receiver_page_of(Program& p) {
    return {p.screen,
            p.receiver,
            p.display_fix,
            p.fields,
            p.reception.epoch,
            p.reception.fix_from_report,
            p.satellites.dop_labels,
            p.datum};
}

WaypointView waypoint_view_of(Program& p) {
    return {p.screen,
            p.waypoints,
            p.page,
            p.nav,
            p.fix,
            p.plot.metres_per_second_lat,
            p.plot.metres_per_second_lon,
            p.config.circle_aspect};
}

bool view_shown(const Program& p) {
    return p.satellites.sky_plot_shown == 1 || p.page.waypoint_page_shown == 1 ||
           p.receiver.receiver_page_shown == 1;
}

void draw_screen_frame(Program& p) {
    draw_screen_frame(p.screen, p.plot, p.panel, {p.config.circle_aspect, p.config.radius_factor});
}

namespace {

// The fix that starts the track starts the log writing too, before the track is drawn.
void start_log_with_track(Program& p) {
    // Asked before plot_fix draws, with the same may_start_track value, so both steps judge the
    // same fix.
    if (track_starts(p.plot, p.display_fix.may_start_track)) toggle_log_writing(p);
}

}  // namespace

void plot_fix(Program& p) {
    start_log_with_track(p);
    plot_fix(track_plot_of(p), p.display_fix.may_start_track);
}

namespace {

constexpr int kScaleKey = 3;
constexpr std::string_view kScalePrompt = "Plot SCALE (km/GRID) =";

// A usable scale: above 0 and finite, also once stored as a 32-bit real.
bool usable_scale(double value) {
    // The order matters: NaN and negatives fail first, and the FLT_MAX test keeps the cast in
    // range. 1e39 is refused as too large, 1e-50 because it becomes 0 as a 32-bit real.
    return value > 0 && value <= FLT_MAX && static_cast<float>(value) > 0;
}

float ask_scale(Program& p) {
    for (;;) {
        // Inside the loop, so that a refused answer is wiped before the question is put again;
        // only a usable scale ends the loop.
        p.screen.clear_rect(0, 23, 463, 8);  // text rows 2 and 3, columns 1 to 58
        p.screen.set_cursor(2, 1);
        const double value =
            numeric_value(p.keyboard.prompt_line(kScalePrompt, kPromptStripLastCol));
        if (usable_scale(value)) return static_cast<float>(value);
        p.keyboard.beep();
    }
}

}  // namespace

void new_scale(Program& p) {
    p.key_events.disarm(kScaleKey);
    // Taken before the question, since the time spent answering it goes into catch_up_count at the
    // end.
    const float t0 = seconds_since_midnight(p.host.clock());
    const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
    discard_waiting_keys(p);
    p.config.plot_scale = ask_scale(p);
    // With a view open its picture stays untouched, but the new scale and factors are still set
    // for the track.
    if (!view_shown(p)) {
        clear_plot_area(p.screen, p.plot);
        p.plot.cursor_shown = 0;
    }
    p.screen.set_cursor(row, col);
    // Marks the factors of the old scale as out of date before they are computed from the new one.
    p.plot.factors_ready = 0;
    compute_plot_factors(p.plot, p.fix, p.config.plot_scale);
    restart_at_current_fix(p.screen, p.plot, p.fix, view_shown(p));
    p.panel.catch_up_count = prompt_duration(p, t0);
    p.key_events.arm(kScaleKey);
}

void update_satellite_table(Program& p) {
    update_satellite_table(satellite_fix_of(p), p.key_events);
}

void update_receiver_page(Program& p) {
    update_receiver_page(receiver_page_of(p));
}

void update_waypoint_page(Program& p) {
    update_waypoint_page(waypoint_view_of(p), p.keyboard, p.fields[10]);
}

namespace {

// Opens a view (`shown` its flag, `draw` drawing it whole), closing whichever other view is
// shown, or closes it when it is shown.
void toggle_view(Program& p, std::int16_t& shown, void (*draw)(Program&)) {
    if (shown == 1) {
        shown = 0;
        give_plot_area_back(p.screen, p.plot);
        return;
    }
    // Pressing F9 over the sky plot comes here, as the waypoint flag is 0: the sky flag drops to
    // 0, the page is drawn and its own flag becomes 1.
    p.satellites.sky_plot_shown = 0;
    p.page.waypoint_page_shown = 0;
    p.receiver.receiver_page_shown = 0;
    draw(p);
    // `shown` refers to one of the three flags just cleared, so it can be set only after them.
    shown = 1;
    p.plot.cursor_shown = 0;
}

}  // namespace

void toggle_sky_plot(Program& p) {
    p.key_events.disarm(9);
    p.key_events.disarm(4);
    toggle_view(p, p.satellites.sky_plot_shown,
                [](Program& q) { draw_sky_frame(satellite_fix_of(q)); });
}

void toggle_waypoint_page(Program& p) {
    p.key_events.disarm(8);
    p.key_events.disarm(4);
    toggle_view(p, p.page.waypoint_page_shown,
                [](Program& q) { draw_waypoint_page(waypoint_view_of(q)); });
}

void toggle_receiver_page(Program& p) {
    p.key_events.disarm(8);
    p.key_events.disarm(9);
    toggle_view(p, p.receiver.receiver_page_shown,
                [](Program& q) { draw_receiver_page(receiver_page_of(q)); });
}

void load_waypoints(Program& p) {
    // A named GPX file takes precedence and the waypoint file is then not opened. This load stands
    // outside the try, so its exceptions go to the caller.
    if (!p.config.gpx_waypoint_file.empty()) {
        load_gpx_waypoints(p.config.gpx_waypoint_file, p.datum, p.waypoints);
        return;
    }
    try {
        open_waypoint_file(p.channel, p.config.directory_prefix + p.config.waypoint_file_name);
        read_waypoints(p.channel, p.waypoints);
        if (p.stop_asked()) p.pump();  // asked for while the file was read: the end comes now
    } catch (const ChannelError& e) {
        recover_error(p, e, ErrorSite::Waypoints);
        close_waypoint_file(p.channel);
    }
}

}  // namespace orbiline
