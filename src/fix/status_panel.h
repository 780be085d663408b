// The fix update: everything done per accepted sentence, in its fixed order, and the status rows
// 2 to 5 with the compass needle, speed bar and height marker. Also F1 (hold) and F6 (unit).
#pragma once

namespace orbiline {

struct Program;

void update_fix(Program& p);
void update_status_panel(Program& p);  // steps 2 to 17 of the fix update
void draw_compass_needle(Program& p);
void draw_speed_bar(Program& p);
void draw_height_marker(Program& p);
void toggle_hold(Program& p);        // F1
void toggle_speed_unit(Program& p);  // F6

}  // namespace orbiline
