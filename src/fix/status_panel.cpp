/*
 * Gives each function declared in status_panel.h an empty body, so calling one leaves the Program
 * unchanged.
 */
#include "fix/status_panel.h"

#include "control/program.h"

namespace orbiline {

void update_fix(Program&) {}
void update_status_panel(Program&) {}
void draw_compass_needle(Program&) {}
void draw_speed_bar(Program&) {}
void draw_height_marker(Program&) {}
void toggle_hold(Program&) {}
void toggle_speed_unit(Program&) {}

}  // namespace orbiline
