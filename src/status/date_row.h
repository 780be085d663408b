// Row 2 of the status panel: the date, the clock with its label (columns 1-38) and the grid
// locator ("GL=" at column 40). Both print over what the row showed before without clearing it.
// show_date_row prints the date and time fields decode_time_and_date made; update_grid_locator
// computes the locator of the FixState's position, keeps it there and prints it.
#pragma once

#include "canvas/screen.h"
#include "fix/display_fix.h"
#include "fix/fix_state.h"

namespace orbiline {

void show_date_row(Screen& screen, const FixState& fix, const TimeSettings& time,
                   const DisplayFix& shown);
void update_grid_locator(Screen& screen, FixState& fix);

}  // namespace orbiline
