// Reads a grey PNG (as the program writes with --png and the screenshot keys) for tests.
#pragma once
#include <string>
#include <vector>

namespace orbiline::testing {

// The image as rows of grey levels (0 background, 255 lit); empty when it cannot be read.
std::vector<std::vector<unsigned char>> read_grey_png(const std::string& path);

}  // namespace orbiline::testing
