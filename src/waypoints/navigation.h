// Distance and direction to the selected waypoint, the dial and its arrow.
#pragma once

namespace orbiline {

struct Program;

void show_waypoint_direction(Program& p);
void draw_forward_dial(Program& p);
void draw_direction_arrow(Program& p);

}  // namespace orbiline
