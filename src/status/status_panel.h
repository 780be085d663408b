// The status rows 3 to 5 with the compass needle, speed bar and height marker; F1 (hold) and F6
// (unit). The date row is in status/date_row.h; the order of a fix's steps is the main cycle's
// (control/fix_update.h).
// show_position takes the DisplayFix's position into the FixState and prints it on row 3 (only for
// a fix with a valid position). update_status_panel prints the other rows for every sentence,
// with a check point after each, and keeps in the FixState what the gauges read: height, speed,
// heading, fix kind and precision class. The gauges remember what they drew last (PanelState)
// and erase only that.
#pragma once
#include <cstdint>

#include "canvas/screen.h"
#include "fix/display_fix.h"
#include "fix/fix_state.h"
#include "platform/keyboard.h"

namespace orbiline {

void show_position(Screen& screen, FixState& fix, const DisplayFix& shown);
// plot_scale: the track plot's km per grid square on row 2, read at its row's turn (F3 may change
// it at an earlier check point).
void update_status_panel(Screen& screen, KeyEvents& keys, FixState& fix, const PanelState& panel,
                         const DisplayFix& shown, const float& plot_scale);
// The needle is drawn only for a fix with a course and in plot mode 0; the "N" always.
void draw_compass_needle(Screen& screen, PanelState& panel, const FixState& fix, bool has_course,
                         std::int16_t plot_mode);
void draw_speed_bar(Screen& screen, PanelState& panel, const FixState& fix);
void draw_height_marker(Screen& screen, PanelState& panel, const FixState& fix);
void toggle_hold(PanelState& panel);        // F1
void toggle_speed_unit(PanelState& panel);  // F6

}  // namespace orbiline
