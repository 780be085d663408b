#include "waypoints/waypoint_file.h"

#include "control/program.h"

namespace orbiline {

void load_waypoints(Program&) {}
void open_waypoint_file(Program&) {}
void read_waypoints(Program&) {}

}  // namespace orbiline
