/*
 * Slows a replay to a multiple of the receiver's clock by comparing receiver time and wall time,
 * both counted from one base fix.
 */
#include "control/pacing.h"

#include "base/numbers.h"
#include "control/program.h"

namespace orbiline {

namespace {

constexpr double kRestartGap = 3600;

}  // namespace

double receiver_seconds(const DisplayFix& fix) {
    if (!fix.has_clock) return -1;
    // Need only grow with the date: 30 April to 1 May counts as two days, which exceeds
    // kRestartGap and sets a new base instead of a long wait.
    const double days = fix.year * 372 + fix.month * 31 + fix.day;
    return days * 86400 + fix.hour * 3600 + fix.minute * 60 + fix.second;
}

void pace_replay(Program& p) {
    if (p.pace <= 0 || p.config.live()) return;
    const double t = receiver_seconds(p.display_fix);
    if (t < 0) return;
    PaceState& s = p.pace_state;
    const std::int64_t now = p.host.monotonic_ms();
    const double elapsed = t - s.base_receiver_seconds;
    if (!s.started || elapsed < 0 || elapsed > kRestartGap) {
        s = {true, t, now};
        return;
    }
    // Counted from the base, so small delays do not add up: 10 receiver seconds at pace 4 fall due
    // 2500 ms after it.
    const auto due = s.base_wall_ms + static_cast<std::int64_t>(elapsed * 1000 / p.pace);
    for (std::int64_t left = due - now; left > 0; left = due - p.host.monotonic_ms()) {
        p.pump();
        p.host.wait(static_cast<int>(left < 10 ? left : 10));
    }
}

}  // namespace orbiline
