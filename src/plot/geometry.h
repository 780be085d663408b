// Plot geometry: the Bessel ellipsoid, ground metres per second of arc at the current latitude,
// pixels per second at the plot scale, and the flat local projection around the reference point.
#pragma once
#include "fix/fix_state.h"

namespace orbiline {

struct Program;

void init_ellipsoid(Program& p);
void compute_radii(Program& p);
void compute_plot_factors(Program& p);
// The projection of a position (unsigned seconds of arc) to pixels, halves to even. Values
// beyond the 16-bit range are held at its limits.
PixelPoint pixel_of(const Program& p, float lat_seconds, float lon_seconds);

}  // namespace orbiline
