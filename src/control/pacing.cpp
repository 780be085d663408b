#include "control/pacing.h"

#include "console/numbers.h"
#include "control/program.h"

namespace orbiline {

namespace {

constexpr double kRestartGap = 3600;

double number_at(std::string_view field, size_t first, size_t length) {
    return first < field.size() ? numeric_value(field.substr(first, length)) : 0;
}

}  // namespace

double receiver_seconds(std::string_view field1) {
    if (field1.size() < 13) return -1;
    const double days =
        number_at(field1, 0, 2) * 372 + number_at(field1, 2, 2) * 31 + number_at(field1, 4, 2);
    return days * 86400 + number_at(field1, 7, 2) * 3600 + number_at(field1, 9, 2) * 60 +
           number_at(field1, 11, 2);
}

void pace_replay(Program& p) {
    if (p.pace <= 0 || p.config.live()) return;
    const double t = receiver_seconds(p.fields[1]);
    if (t < 0) return;
    PaceState& s = p.pace_state;
    const std::int64_t now = p.host.monotonic_ms();
    const double elapsed = t - s.base_receiver_seconds;
    if (!s.started || elapsed < 0 || elapsed > kRestartGap) {
        s = {true, t, now};
        return;
    }
    const auto due = s.base_wall_ms + static_cast<std::int64_t>(elapsed * 1000 / p.pace);
    for (std::int64_t left = due - now; left > 0; left = due - p.host.monotonic_ms()) {
        p.pump();
        p.host.wait(static_cast<int>(left < 10 ? left : 10));
    }
}

}  // namespace orbiline
