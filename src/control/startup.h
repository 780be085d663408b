// Start-up: initial values, the environment (GPS, ASP, SPD), the questions, then the running
// screen, the channels, the receiver command and the keys, and the main cycle.
#pragma once

namespace orbiline {

struct Program;

// The whole start-up; enters the main cycle and so never returns normally.
void start_up(Program& p);
// From the screen clear on: title, frame, channels, waypoints, receiver command, keys, main
// cycle. Run again after a new replay file name.
void start_running(Program& p);
// Step 2 of start-up: every setting to its initial value, the environment read once.
void initialise_settings(Program& p);

}  // namespace orbiline
