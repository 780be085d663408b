// The satellite channel table (text columns 67-79, rows 6-25) and the signal bars, from the eight
// channels of p.display_fix (satellite, elevation, azimuth, state, signal level).
// A fix without channel data leaves the table as it is. A state outside 1 to 6 prints nothing
// and leaves channel_state at the previous channel's state. Signal levels are held to 0..26 so that
// a bar never leaves its frame; printed angles are held to what their fields can show.
#pragma once

namespace orbiline {

struct Program;

void update_satellite_table(Program& p);
void draw_signal_bar(Program& p, int k);

}  // namespace orbiline
