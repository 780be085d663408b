// Distance and direction to the selected waypoint, and the dial with its arrow.
// The offsets north and east come from a flat-earth approximation: the differences of latitude
// and longitude in seconds of arc times the plot geometry's metres per second. The bearing is
// clockwise from north (0 <= bearing < 360); the direction shown is the bearing relative to the
// receiver's heading. The dial is centred on pixel (156, 99) with "Forward" at its top; the
// arrow drawn last is erased before the next one is drawn.
#pragma once
#include "canvas/screen.h"
#include "fix/fix_state.h"
#include "waypoints/waypoint_state.h"

namespace orbiline {

// What the waypoint page and the navigation to its selected point read and write.
struct WaypointView {
    Screen& screen;
    WaypointTable& waypoints;
    WaypointPage& page;
    Navigation& nav;
    const FixState& fix;
    // ground metres per second of arc of latitude and longitude, from the plot geometry
    double metres_per_second_lat, metres_per_second_lon;
    float circle_aspect;  // ASP, for the dial
};

// The whole per-sentence update for the selected waypoint.
void show_waypoint_direction(const WaypointView& view);
void draw_forward_dial(Screen& screen, const Navigation& nav, float circle_aspect);
void draw_direction_arrow(Screen& screen, Navigation& nav);

}  // namespace orbiline
