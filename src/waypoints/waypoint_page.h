// The waypoint page (F9) in the plot area, the letter selection and the per-sentence refresh.
#pragma once

namespace orbiline {

struct Program;

void toggle_waypoint_page(Program& p);  // F9
void draw_waypoint_page(Program& p);
void poll_waypoint_key(Program& p);
void update_waypoint_page(Program& p);

}  // namespace orbiline
