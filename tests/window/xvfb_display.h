// A private X server for the window tests: Xvfb on a display it picks itself, started once for
// the test program and stopped at its end. DISPLAY points at it while the tests run.
#pragma once
#include <string>

namespace orbiline::testing {

// True when the display is up (started now or before); false with *why when Xvfb is missing or
// does not start.
bool start_test_display(std::string* why);

}  // namespace orbiline::testing
