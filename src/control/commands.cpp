#include "control/commands.h"

#include <initializer_list>

#include "control/program.h"
#include "control/recorders.h"
#include "control/recovery.h"
#include "control/views.h"
#include "fix/time_date.h"
#include "status/status_panel.h"

namespace orbiline {

namespace {

constexpr float kSecondsPerDay = 86400;
constexpr float kLongPrompt = 60;  // seconds; a longer prompt ends with two beeps

void hold_keys(Program& p, std::initializer_list<int> keys) {
    for (int n : keys) p.key_events.hold(n);
}

void arm_keys(Program& p, std::initializer_list<int> keys) {
    for (int n : keys) p.key_events.arm(n);
}

// The prompt for the comment, in the strip of rows 2 and 3; the line of the fix it is typed at
// goes ahead of it in the comment file.
void take_comment(Program& p) {
    if (p.recording.comment_file_open == 0) open_comment_file(p);
    p.screen.clear_rect(0, 23, 463, 8);
    write_comment_line(p, p.current_line);
    p.screen.set_cursor(2, 1);
    p.recording.comment_text = p.keyboard.prompt_line("Comment=", kPromptStripLastCol);
    write_comment_line(p, p.recording.comment_text);  // before a key pressed meanwhile runs
    note_gpx_comment(p, p.recording.comment_text);
}

}  // namespace

void discard_waiting_keys(Program& p) {
    while (!p.keyboard.poll_key().empty()) {
    }
}

float prompt_duration(Program& p, float t0) {
    const float now = seconds_since_midnight(p.host.clock());
    float d = now - t0;
    if (now < t0) d += kSecondsPerDay;
    if (d > kLongPrompt) {
        p.keyboard.beep();
        p.keyboard.beep();
    }
    return d;
}

void write_comment(Program& p) {
    p.key_events.disarm(2);
    discard_waiting_keys(p);
    if (p.plot.waiting_for_first_fix == 0) {
        const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
        const float t0 = seconds_since_midnight(p.host.clock());
        take_comment(p);
        p.key_events.check();
        p.screen.set_cursor(row, col);
        if (!view_shown(p)) p.screen.draw_circle(p.plot.track_x, p.plot.track_y, 3, 15);
        p.panel.catch_up_count = prompt_duration(p, t0);
    }
    p.key_events.arm(2);
}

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
