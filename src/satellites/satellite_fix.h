// What the channel table and the sky plot read and write on a fix: the screen, their own state,
// the fix's channels (the receiver sentence) or satellites (a receiver of today's report), and
// the precision class, which the readout holds to the range it can show.
#pragma once
#include "canvas/screen.h"
#include "fix/display_fix.h"
#include "fix/fix_report.h"
#include "fix/fix_state.h"
#include "satellites/satellite_state.h"

namespace orbiline {

struct SatelliteFix {
    Screen& screen;
    SatelliteViews& views;
    FixState& fix;
    const DisplayFix& display_fix;
    const FixReport& epoch;  // the epoch completed last
    bool fix_from_report;    // the fix shown is `epoch`, not the receiver sentence
};

}  // namespace orbiline
