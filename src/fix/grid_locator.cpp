#include "fix/grid_locator.h"

#include "control/program.h"

namespace orbiline {

std::string compute_grid_locator(const FixState&) {
    return {};
}
void update_grid_locator(Program&) {}

}  // namespace orbiline
