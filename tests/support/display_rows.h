// Rows of the display as tests expect them.
#pragma once
#include <string>

namespace orbiline::testing {

// The position row (its first 34 characters) the display shows for signed degrees.
std::string position_row(double lat, double lon);

}  // namespace orbiline::testing
