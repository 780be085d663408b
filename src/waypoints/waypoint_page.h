// The waypoint page (F9) in the plot area, the letter selection and the per-sentence refresh.
// The page lists the names of entries 1 to 10 under the letters A to J. While it is shown and
// waypoints are loaded, one waiting key is read per sentence: a letter up to the number of
// loaded points selects that point (the page is redrawn), "@" clears the selection, any other
// key leaves the earlier choice in place. The selected point's name, latitude, longitude,
// distance and direction are then printed on every sentence. Showing the page closes the sky
// plot and the receiver page; F9 disarms F8 and F4.
#pragma once

namespace orbiline {

struct Program;

void toggle_waypoint_page(Program& p);  // F9
// Clears the plot area and draws the page without a selection's values.
void draw_waypoint_page(Program& p);
// Takes at most one waiting key and changes the selection.
void poll_waypoint_key(Program& p);
void update_waypoint_page(Program& p);

}  // namespace orbiline
