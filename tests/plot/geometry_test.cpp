/*
 * Checks the chain from ellipsoid to pixel: the ellipsoid and latitude give metres per second of
 * arc, the plot scale gives metres per pixel, and their quotient gives the pixels per second that
 * pixel_of applies to a fix's offset from the reference. The fixture fills the ellipsoid first,
 * because the factors depend on it. The projection cases set the pixel factors directly, so
 * rounding and limits are tested apart from the geodesy.
 */
#include "plot/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "control/program.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

class Geometry : public ::testing::Test {
  protected:
    void SetUp() override { init_ellipsoid(p.plot); }
    void factors_at(double latitude, float scale) {
        p.fix.lat_decimal_degrees = latitude;
        p.config.plot_scale = scale;
        compute_plot_factors(p.plot, p.fix, p.config.plot_scale);
    }
    FakeHost host;
    Program p{host};
};

TEST_F(Geometry, EllipsoidIsBessel) {
    const Ellipsoid& e = p.plot.ellipsoid;
    EXPECT_DOUBLE_EQ(e.semi_major_axis, 6377397.155);
    // About 1 / 299.1528. The squared eccentricity follows as 2f - f * f, and arc_second is one
    // second of arc in radians.
    EXPECT_DOUBLE_EQ(e.flattening, 0.0033427731799399794);
    EXPECT_DOUBLE_EQ(e.ecc_squared, 0.006674372227347433);
    EXPECT_DOUBLE_EQ(e.arc_second, 4.848136811728395e-06);
}

struct RadiiCase {
    double latitude;
    double per_second_lon, per_second_lat;
};

class Radii : public Geometry, public ::testing::WithParamInterface<RadiiCase> {};

TEST_P(Radii, MetresPerSecondAtLatitude) {
    factors_at(GetParam().latitude, 10);
    EXPECT_NEAR(p.plot.metres_per_second_lon, GetParam().per_second_lon, 5e-6);
    EXPECT_NEAR(p.plot.metres_per_second_lat, GetParam().per_second_lat, 5e-6);
}

// At the equator a second of longitude is the semi-major axis times arc_second, 30.91849 m, and a
// second of latitude is that times (1 - ecc_squared), 30.71213 m. Towards the pole the first
// shrinks and the second grows.
INSTANTIATE_TEST_SUITE_P(Latitudes, Radii,
                         ::testing::Values(RadiiCase{35, 25.35480, 30.81357},
                                           RadiiCase{0, 30.91849, 30.71213}));

TEST_F(Geometry, FactorsAtScaleTenAndLatitude35) {
    factors_at(35, 10);
    // A grid square is 10 km at this scale: 10000 / 51 pixels across and 10000 / 35 down. The
    // longitude factor is then 25.35480 / 196.07843 = 0.1293095.
    EXPECT_NEAR(p.plot.metres_per_pixel_x, 196.07843, 5e-5);
    EXPECT_NEAR(p.plot.metres_per_pixel_y, 285.71429, 5e-5);
    EXPECT_NEAR(p.plot.pixels_per_second_lon, 0.1293095, 5e-8);
    EXPECT_NEAR(p.plot.pixels_per_second_lat, 0.1078475, 5e-8);
}

TEST_F(Geometry, HalvingTheScaleDoublesOnlyThePixelFactors) {
    factors_at(35, 10);
    // A copy, because the second factors_at overwrites p.plot.
    const PlotState at10 = p.plot;
    factors_at(35, 5);
    EXPECT_FLOAT_EQ(p.plot.pixels_per_second_lon, 2 * at10.pixels_per_second_lon);
    EXPECT_FLOAT_EQ(p.plot.pixels_per_second_lat, 2 * at10.pixels_per_second_lat);
    EXPECT_EQ(p.plot.metres_per_second_lon, at10.metres_per_second_lon);
    EXPECT_EQ(p.plot.metres_per_second_lat, at10.metres_per_second_lat);
}

// A fix 60 seconds east and north of the reference at scale 1, latitude 35.
TEST_F(Geometry, SixtySecondsEastAndNorth) {
    factors_at(35, 1);
    p.plot.origin_x = 259;
    p.plot.origin_y = 112;
    p.plot.ref_lat_seconds = 128412.3f;
    p.plot.ref_lon_seconds = 502512.3f;
    // x is 259 + 60 * 1.293095 = 336.6, and y is 112 - 60 * 1.078475 = 47.3, since north is up and
    // screen rows count downwards.
    const PixelPoint at = pixel_of(p.plot, 128412.3f + 60, 502512.3f + 60);
    EXPECT_EQ(at.x, 337);
    EXPECT_EQ(at.y, 47);
    const PixelPoint same = pixel_of(p.plot, 128412.3f, 502512.3f);
    EXPECT_EQ(same.x, 259);
    EXPECT_EQ(same.y, 112);
}

struct ProjectionCase {
    float pixels_per_second;
    float lat_offset, lon_offset;  // seconds from the reference, north and east
    int x, y;
};

class Projection : public Geometry, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(Projection, RoundsHalvesToEvenAndHoldsAtTheLimits) {
    const ProjectionCase& c = GetParam();
    PlotState& s = p.plot;
    s.origin_x = 258;
    s.origin_y = 100;
    // Small enough for a float to hold 1000.5 exactly, so the halves in the cases reach the
    // rounding as true halves.
    s.ref_lat_seconds = s.ref_lon_seconds = 1000;
    s.pixels_per_second_lon = s.pixels_per_second_lat = c.pixels_per_second;
    const PixelPoint at = pixel_of(p.plot, 1000 + c.lat_offset, 1000 + c.lon_offset);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
}

// With an infinite factor a zero offset gives 0 * infinity, which is not a number, while an offset
// of 1 gives infinity and is held at 32767.
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, Projection,
    ::testing::Values(ProjectionCase{1, 0.5f, 0.5f, 258, 100},    // 258.5, 99.5
                      ProjectionCase{1, -0.5f, 1.5f, 260, 100},   // 259.5, 100.5
                      ProjectionCase{1, -1.5f, -0.5f, 258, 102},  // 257.5, 101.5
                      ProjectionCase{1000, -500, 500, 32767, 32767},
                      ProjectionCase{1000, 500, -500, -32768, -32768},
                      ProjectionCase{kInf, 0, 1, 32767, 100}));  // no number: stays put

}  // namespace
}  // namespace orbiline
