// Paced replay: with a pace X above 0, each accepted sentence of a replay waits until X times
// the receiver's own clock (the fix's date and time) has passed since the first one. A time going
// backwards or jumping more than an hour starts the pacing afresh. Pacing only waits; it never
// drops a line.
#pragma once
#include <cstdint>

#include "fix/display_fix.h"

namespace orbiline {

struct Program;

struct PaceState {
    bool started = false;
    double base_receiver_seconds = 0;
    std::int64_t base_wall_ms = 0;
};

// Seconds since 1 January of year 00 by the fix's date and time (months of 31 days, years of 12);
// negative when the fix holds no usable time.
double receiver_seconds(const DisplayFix& fix);
void pace_replay(Program& p);

}  // namespace orbiline
