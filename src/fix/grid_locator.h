// The six-character grid locator of the position (field, square, subsquare; longitude first in
// each pair). compute_grid_locator reads only the position fields of the FixState and makes no
// range check, except that a code outside printable ASCII (a position far outside the valid
// ranges) shows as "?". The date row shows it (status/date_row.h).
#pragma once
#include <string>

namespace orbiline {

struct FixState;

std::string compute_grid_locator(const FixState& fix);

}  // namespace orbiline
