#include "waypoints/waypoint_page.h"

#include "control/program.h"

namespace orbiline {

void toggle_waypoint_page(Program&) {}
void draw_waypoint_page(Program&) {}
void poll_waypoint_key(Program&) {}
void update_waypoint_page(Program&) {}

}  // namespace orbiline
