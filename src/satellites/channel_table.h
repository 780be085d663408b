// The satellite channel table (columns 67-79) and the signal bars, from fields 11 to 18.
#pragma once

namespace orbiline {

struct Program;

void update_satellite_table(Program& p);
void draw_signal_bar(Program& p, int k);

}  // namespace orbiline
