#include "plot/geometry.h"

#include "control/program.h"

namespace orbiline {

void init_ellipsoid(Program&) {}
void compute_radii(Program&) {}
void compute_plot_factors(Program&) {}
PixelPoint pixel_of(const Program&, float, float) {
    return {};
}

}  // namespace orbiline
