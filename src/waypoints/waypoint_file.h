// Reading WAYPOI.DAT (directory prefix + file name) into the waypoint table at start-up.
// A missing or unreadable file leaves the table empty; reading stops at the first failure and
// keeps what was read.
#pragma once

namespace orbiline {

struct Program;

void load_waypoints(Program& p);
void open_waypoint_file(Program& p);
void read_waypoints(Program& p);

}  // namespace orbiline
