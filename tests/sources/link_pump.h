// Driving a gpsd link in a test: step it until the awaited event, keeping the lines it gives;
// only a failing test waits out the patience.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sources/gpsd_connection.h"

namespace orbiline::testing {

inline constexpr auto kPatience = std::chrono::seconds(60);

inline std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Pump {
    explicit Pump(GpsdConnection& stepped) : link(stepped) {}

    GpsdConnection& link;
    std::vector<std::string> lines;
    std::function<void()> between_steps = [] {};
    int wait_ms = 20;

    bool step() {
        between_steps();
        const auto line = link.next_line(now_ms(), wait_ms);
        if (line) lines.emplace_back(*line);
        return line.has_value();
    }
    bool until(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + kPatience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > give_up) return false;
            step();
        }
        return true;
    }
    bool until_lines(std::size_t count) {
        return until([&] { return lines.size() >= count; });
    }
};

}  // namespace orbiline::testing
