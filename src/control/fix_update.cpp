#include "control/fix_update.h"

#include "control/commands.h"
#include "control/program.h"
#include "control/recorders.h"
#include "control/views.h"
#include "fix/time_date.h"
#include "status/date_row.h"
#include "status/status_panel.h"

namespace orbiline {

namespace {

// Runs the steps in order with a check point after each, where armed key commands may run.
template <class... Steps>
void run_steps(KeyEvents& keys, Steps&&... steps) {
    ((steps(), keys.check()), ...);
}

// Counts down the catch-up after a prompt; true when this update skips its detail update.
bool catching_up(PanelState& panel, bool live) {
    if (panel.catch_up_count > 0) panel.catch_up_count -= 1;
    return live && panel.catch_up_count > 0;
}

void show_date(Program& p) {
    decode_time_and_date(p.fix, p.display_fix, p.time);
    show_date_row(p.screen, p.fix, p.time, p.display_fix);
    p.key_events.check();
}

void show_position_and_track(Program& p) {
    if (!p.display_fix.has_position) return;
    run_steps(
        p.key_events, [&p] { show_position(p.screen, p.fix, p.display_fix); },
        [&p] { plot_fix(p); });
}

void detail_update(Program& p) {
    Screen& screen = p.screen;
    PanelState& panel = p.panel;
    const FixState& fix = p.fix;
    run_steps(
        p.key_events, [&p] { hold_detail_keys(p); },
        [&] {
            draw_compass_needle(screen, panel, fix, p.display_fix.has_course, p.config.plot_mode);
        },
        [&p] { update_satellite_table(p); }, [&] { draw_speed_bar(screen, panel, fix); },
        [&] { draw_height_marker(screen, panel, fix); },
        [&p] { update_grid_locator(p.screen, p.fix); }, [&p] { update_receiver_page(p); });
}

// The log line, the track point and the web host's fix, once the views have drawn the fix.
void record_fix(Program& p) {
    log_fix_lines(p);
    record_track_point(p);
    show_fix_on_host(p);
    p.key_events.check();
}

}  // namespace

void update_fix(Program& p) {
    show_date(p);
    show_position_and_track(p);
    update_status_panel(p.screen, p.key_events, p.fix, p.panel, p.display_fix, p.config.plot_scale);
    if (!catching_up(p.panel, p.config.live()) && p.panel.hold_display != 1) {
        detail_update(p);
        arm_after_detail(p);
        p.key_events.check();
    }
    if (p.page.waypoint_page_shown) {
        update_waypoint_page(p);
        p.key_events.check();
    }
    record_fix(p);
    hold_view_keys(p);
}

}  // namespace orbiline
