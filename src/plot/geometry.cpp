#include "plot/geometry.h"

#include <cmath>

#include "base/numbers.h"

namespace orbiline {
namespace {

// Pi as the program has always taken it, for its degree and arc-second constants.
constexpr double kPi = 3.141592654;
constexpr double kRadiansPerDegree = kPi / 180.0;

// One pixel coordinate: the reference pixel moved by an offset. An offset that is no number
// (an infinite factor times a zero distance) leaves the reference pixel.
std::int16_t pixel_coordinate(std::int16_t origin, double offset) {
    if (std::isnan(offset)) return origin;
    return to_int16_saturated(origin + offset);
}

}  // namespace

void init_ellipsoid(PlotState& plot) {
    Ellipsoid& e = plot.ellipsoid;
    e.semi_major_axis = 6377397.155;
    e.flattening = 1.0 / 299.152813;
    e.ecc_squared = e.flattening * (2.0 - e.flattening);
    e.arc_second = kPi / (180.0 * 3600.0);
}

void compute_radii(PlotState& plot, const FixState& fix) {
    const Ellipsoid& e = plot.ellipsoid;
    const double phi = fix.lat_decimal_degrees * kRadiansPerDegree;
    const double sin_phi = std::sin(phi);
    const double w = std::sqrt(1.0 - e.ecc_squared * sin_phi * sin_phi);
    plot.metres_per_second_lon = std::cos(phi) / w * e.arc_second * e.semi_major_axis;
    plot.metres_per_second_lat =
        (1.0 - e.ecc_squared) / (w * w * w) * e.arc_second * e.semi_major_axis;
}

void compute_plot_factors(PlotState& s, const FixState& fix, float plot_scale) {
    const double scale = plot_scale;
    s.metres_per_pixel_y = static_cast<float>(scale / s.grid_pitch_y * 1000.0);
    s.metres_per_pixel_x = static_cast<float>(scale / s.grid_pitch_x * 1000.0);
    compute_radii(s, fix);
    s.pixels_per_second_lat =
        static_cast<float>(1.0 / s.metres_per_pixel_y * s.metres_per_second_lat);
    s.pixels_per_second_lon =
        static_cast<float>(1.0 / s.metres_per_pixel_x * s.metres_per_second_lon);
}

PixelPoint pixel_of(const PlotState& s, float lat_seconds, float lon_seconds) {
    const double east = (double{lon_seconds} - s.ref_lon_seconds) * s.pixels_per_second_lon;
    const double south = (double{s.ref_lat_seconds} - lat_seconds) * s.pixels_per_second_lat;
    return {pixel_coordinate(s.origin_x, east), pixel_coordinate(s.origin_y, south)};
}

}  // namespace orbiline
