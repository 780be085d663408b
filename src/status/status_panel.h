// The fix update: everything done per accepted sentence, in its fixed order, and the status rows
// 2 to 5 with the compass needle, speed bar and height marker. Also F1 (hold) and F6 (unit).
// update_fix runs once per sentence: the date row, the position and the track plot, the other
// status rows, then (unless held by F1 or catching up in live mode) the detail update with the
// keys F1 F2 F3 F4 F6 F7 F8 F9 held, then the waypoint page and the log line. Key commands run
// only at the check points between the steps; F4, F8 and F9 are armed only right after a detail
// update.
// The gauges remember what they drew last (PanelState) and erase only that.
#pragma once

namespace orbiline {

struct Program;

void update_fix(Program& p);
void update_status_panel(Program& p);  // everything after the date row
void draw_compass_needle(Program& p);
void draw_speed_bar(Program& p);
void draw_height_marker(Program& p);
void toggle_hold(Program& p);        // F1
void toggle_speed_unit(Program& p);  // F6

}  // namespace orbiline
