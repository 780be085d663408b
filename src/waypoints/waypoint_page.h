// The waypoint page (F9) in the plot area, the letter selection and the per-sentence refresh.
// The page lists the names of entries 1 to 10 under the letters A to J. While it is shown and
// waypoints are loaded, one waiting key is read per sentence: a letter up to the number of
// loaded points selects that point (the page is redrawn), "@" clears the selection, any other
// key leaves the earlier choice in place. The selected point's name, latitude, longitude,
// distance and direction are then printed on every sentence. Opening and closing the page is
// the main cycle's (F9 closes the sky plot and the receiver page, and disarms F8 and F4).
#pragma once
#include <string_view>

#include "platform/keyboard.h"
#include "waypoints/navigation.h"

namespace orbiline {

// Clears the plot area and draws the page without a selection's values.
void draw_waypoint_page(const WaypointView& view);
// Takes at most one waiting key and changes the selection.
void poll_waypoint_key(const WaypointView& view, Keyboard& keyboard);
// datum_letter: the receiver's datum (field 10 of its sentence), for a point from GPX.
void update_waypoint_page(const WaypointView& view, Keyboard& keyboard,
                          std::string_view datum_letter);

}  // namespace orbiline
