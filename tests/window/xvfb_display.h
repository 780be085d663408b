// A private X server for the window tests: Xvfb on a display it picks itself, started once for
// the test program and stopped at its end. DISPLAY points at it while the tests run. Its screen
// (1024x768, black root) can be read back as the user would see it, whoever drew it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orbiline::testing {

// True when the display is up (started now or before); false with *why when Xvfb is missing or
// does not start.
bool start_test_display(std::string* why);

constexpr int kTestScreenWidth = 1024;
constexpr int kTestScreenHeight = 768;

// The whole screen of the test display as 0xRRGGBB, row by row; false before it started.
bool read_test_display(std::vector<std::uint32_t>& pixels, int& width, int& height);

}  // namespace orbiline::testing
