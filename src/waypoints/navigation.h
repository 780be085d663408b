// Distance and direction to the selected waypoint, and the dial with its arrow.
// The offsets north and east come from a flat-earth approximation: the differences of latitude
// and longitude in seconds of arc times the plot geometry's metres per second. The bearing is
// clockwise from north (0 <= bearing < 360); the direction shown is the bearing relative to the
// receiver's heading. The dial is centred on pixel (156, 99) with "Forward" at its top; the
// arrow drawn last is erased before the next one is drawn.
#pragma once

namespace orbiline {

struct Program;

// The whole per-sentence update for the selected waypoint.
void show_waypoint_direction(Program& p);
void draw_forward_dial(Program& p);
void draw_direction_arrow(Program& p);

}  // namespace orbiline
