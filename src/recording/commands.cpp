#include "recording/commands.h"

#include <initializer_list>

#include "control/program.h"
#include "control/recovery.h"
#include "control/views.h"
#include "fix/time_date.h"
#include "recording/log_files.h"
#include "status/status_panel.h"

namespace orbiline {

namespace {

void hold_keys(Program& p, std::initializer_list<int> keys) {
    for (int n : keys) p.key_events.hold(n);
}

void arm_keys(Program& p, std::initializer_list<int> keys) {
    for (int n : keys) p.key_events.arm(n);
}

}  // namespace

void attach_commands(Program& p) {
    KeyEvents& k = p.key_events;
    k.on_key(10, [&p] { exit_command(p); });
    k.on_key(1, [&p] { toggle_hold(p.panel); });
    k.on_key(2, [&p] { write_comment(p); });
    k.on_key(3, [&p] { new_scale(p); });
    k.on_key(5, [&p] { toggle_log_writing(p); });
    k.on_key(6, [&p] { toggle_speed_unit(p.panel); });
    k.on_key(7, [&p] { toggle_japan_time(p.time); });
    k.on_key(4, [&p] { toggle_receiver_page(p); });
    k.type_at_prompts(4);
    k.on_key(8, [&p] { toggle_sky_plot(p); });
    k.on_key(9, [&p] { toggle_waypoint_page(p); });
    arm_keys(p, {1, 3, 10, 5, 6, 2, 7});
}

void hold_detail_keys(Program& p) {
    hold_keys(p, {1, 2, 3, 4, 6, 7, 8, 9});
}

// A check point follows each arming, so a waiting F9 opens the waypoint page (disarming F8 and
// F4) before F8 is looked at, and F8 the sky plot (disarming F4) before F4. A view key is armed
// only while neither of the other two views is shown.
void arm_after_detail(Program& p) {
    for (int n : {1, 2, 3, 6, 7}) {
        p.key_events.arm(n);
        p.key_events.check();
    }
    const auto sky = [&p] { return p.satellites.sky_plot_shown != 0; };
    const auto page = [&p] { return p.page.waypoint_page_shown != 0; };
    const auto receiver = [&p] { return p.receiver.receiver_page_shown != 0; };
    if (!sky() && !receiver()) p.key_events.arm(9);
    p.key_events.check();
    if (!page() && !receiver()) p.key_events.arm(8);
    p.key_events.check();
    if (!sky() && !page()) p.key_events.arm(4);
}

void hold_view_keys(Program& p) {
    hold_keys(p, {4, 8, 9});
}

}  // namespace orbiline
