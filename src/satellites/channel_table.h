// The satellite channel table (text columns 67-79, rows 6-25) and the signal bars, from the eight
// channels of the display record (satellite, elevation, azimuth, state, signal level).
// A fix without channel data leaves the table as it is. A state outside 1 to 6 prints nothing
// and leaves channel_state at the previous channel's state. Signal levels are held to 0..26 so that
// a bar never leaves its frame; printed angles are held to what their fields can show. While the
// sky plot is shown, its satellites are drawn with the table.
#pragma once
#include "platform/keyboard.h"
#include "satellites/satellite_fix.h"

namespace orbiline {

// A step of the detail update; holds F8 (key_events) while the table is drawn.
void update_satellite_table(const SatelliteFix& satellites, KeyEvents& key_events);
void draw_signal_bar(const SatelliteFix& satellites, int k);

}  // namespace orbiline
