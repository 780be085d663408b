// The satellite channel table (text columns 67-79, rows 6-25) and the signal bars, from the
// receiver's channel fields 11 to 18 (five letters each: satellite, elevation, azimuth, state,
// signal level).
// A sentence without channel data (empty field 11) leaves the table as it is. An empty channel
// field is replaced by "AAAAA" in the sentence fields; a character missing from a short field
// counts as "A". A state letter outside "A" to "F" prints nothing and leaves channel_state at the
// previous channel's state. Signal levels are held to 0..26 so that a bar never leaves its frame;
// printed angles are held to what their fields can show.
#pragma once
#include <string_view>

namespace orbiline {

struct Program;

// Character n (1 to 5) of a channel field as a code 0..255; a missing character counts as "A".
int channel_char(std::string_view field, int n);

void update_satellite_table(Program& p);
void draw_signal_bar(Program& p, int k);

}  // namespace orbiline
