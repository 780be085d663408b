#include "waypoints/navigation.h"

#include "control/program.h"

namespace orbiline {

void show_waypoint_direction(Program&) {}
void draw_forward_dial(Program&) {}
void draw_direction_arrow(Program&) {}

}  // namespace orbiline
