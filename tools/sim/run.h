// The simulator's main loop: one epoch a second of the journey (or rate_hz fixes a second), written
// to the port as fast as it takes them (a file) or at the receiver's pace (a device or
// pseudo-terminal), with the receiver command read from the port between sentences, and the burst
// and unplug faults.
#pragma once
#include <cstddef>
#include <functional>

#include "sim/faults.h"
#include "sim/port.h"
#include "sim/receiver.h"

namespace orbiline::sim {

struct RunPlan {
    std::size_t count = 0;  // sentences (fixes) to produce
    double speed = 1;       // times faster than real time (paced ports)
    std::size_t burst = 0;  // sentences written at once, without pause
    std::size_t burst_at = 60;
    double unplug_seconds = 0;  // 0: never unplugged
    std::size_t unplug_at = 120;
    bool end_mark = false;      // send the end-of-file character 26 after the last sentence
    bool wait_command = false;  // paced ports: start once the receiver command has come
    int rate_hz = 1;            // fixes a second of the journey
};

// Called when the port has been plugged in again (for example to print the new slave path).
using ReplugHook = std::function<void()>;

// Returns 0 when every sentence was produced, 1 when the output failed.
int run(Receiver& receiver, const StreamSettings& stream, Port& port, const RunPlan& plan,
        const ReplugHook& on_replug = {});

}  // namespace orbiline::sim
