// The six-character grid locator of the position, printed at row 2, column 40.
#pragma once
#include <string>

namespace orbiline {

struct Program;
struct FixState;

std::string compute_grid_locator(const FixState& fix);
void update_grid_locator(Program& p);

}  // namespace orbiline
