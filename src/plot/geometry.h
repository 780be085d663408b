// Plot geometry: the Bessel ellipsoid, ground metres per second of arc at the current latitude,
// pixels per second at the plot scale, and the flat local projection around the reference point.
// The ellipsoid is set once; the factors are computed only when asked (track start, new scale),
// at the latitude of the current fix; pixel_of uses whatever reference and factors hold.
#pragma once
#include "fix/fix_state.h"
#include "plot/plot_state.h"

namespace orbiline {

// The Bessel 1841 constants, used whatever datum the receiver reports.
void init_ellipsoid(PlotState& plot);
// Metres per second of longitude and of latitude at fix.lat_decimal_degrees.
void compute_radii(PlotState& plot, const FixState& fix);
// Metres per pixel from the plot scale (km per grid square), then the radii, then pixels per second
// of arc.
void compute_plot_factors(PlotState& plot, const FixState& fix, float plot_scale);
// The projection of a position (unsigned seconds of arc) to pixels, halves to even. Values
// beyond the 16-bit range are held at its limits, so the point is off-screen and never wraps.
PixelPoint pixel_of(const PlotState& plot, float lat_seconds, float lon_seconds);

}  // namespace orbiline
