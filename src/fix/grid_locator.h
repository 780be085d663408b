// The six-character grid locator of the position (field, square, subsquare; longitude first in
// each pair), printed at row 2, column 40 as "GL=" and the locator.
// compute_grid_locator is the pure part: it reads only the position fields of the FixState and
// makes no range check, except that a code outside printable ASCII (a position far outside the
// valid ranges) shows as "?". update_grid_locator stores the result in the FixState and prints it.
#pragma once
#include <string>

namespace orbiline {

struct Program;
struct FixState;

std::string compute_grid_locator(const FixState& fix);
void update_grid_locator(Program& p);

}  // namespace orbiline
