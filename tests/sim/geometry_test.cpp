// Earth and orbit geometry against cases worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/constellation.h"
#include "sim/geo.h"
#include "sim/receiver.h"

namespace orbiline::sim {
namespace {

// Holds coordinate conversions, look angles, orbits and the datum shift to values known
// beforehand. A position starts as latitude, longitude and height, becomes Earth-centred
// coordinates, then east, north and up at an observer, and last an elevation and azimuth. The
// first tests take these steps one at a time; the later ones chain them, up to the whole way from
// a place and a Unix time to satellite angles. No test keeps state for another.
constexpr double kPolarRadius = 6356752.314245;  // WGS-84 b

struct EnuCase {
    const char* what;
    Geodetic observer;
    Vec3 target;  // ECEF
    Vec3 enu;     // expected east, north, up
};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing case by its
// description instead of the raw bytes of the struct.
void PrintTo(const EnuCase& c, std::ostream* os) {
    *os << c.what;
}

class EcefToEnu : public ::testing::TestWithParam<EnuCase> {};

TEST_P(EcefToEnu, GivesTheLocalFrame) {
    const EnuCase& c = GetParam();
    const Vec3 got = ecef_to_enu(c.target, c.observer);
    EXPECT_NEAR(got.x, c.enu.x, 1e-6) << c.what;
    EXPECT_NEAR(got.y, c.enu.y, 1e-6) << c.what;
    EXPECT_NEAR(got.z, c.enu.z, 1e-6) << c.what;
}

// Observers on the axes keep the frames simple. At 0N 90E the observer stands on +y and east runs
// along -x, so the target {-1000, kWgs84A, 0} lies 1000 m east; at a pole the given longitude
// still settles which way north points.
INSTANTIATE_TEST_SUITE_P(
    KnownFrames, EcefToEnu,
    ::testing::Values(
        EnuCase{"above 0N 0E", {0, 0, 0}, {kWgs84A + 1000, 0, 0}, {0, 0, 1000}},
        EnuCase{"east of 0N 0E", {0, 0, 0}, {kWgs84A, 1000, 0}, {1000, 0, 0}},
        EnuCase{"north of 0N 0E", {0, 0, 0}, {kWgs84A, 0, 1000}, {0, 1000, 0}},
        EnuCase{"east of 0N 90E is -x", {0, 90, 0}, {-1000, kWgs84A, 0}, {1000, 0, 0}},
        EnuCase{"above 0N 90E", {0, 90, 0}, {0, kWgs84A + 50, 0}, {0, 0, 50}},
        EnuCase{
            "north pole, north is -x at 0E", {90, 0, 0}, {-1000, 0, kPolarRadius}, {0, 1000, 0}},
        EnuCase{"north pole, up is +z", {90, 0, 0}, {0, 0, kPolarRadius + 7}, {0, 0, 7}},
        EnuCase{"south pole, up is -z", {-90, 0, 0}, {0, 0, -kPolarRadius - 7}, {0, 0, 7}}));

TEST(GeodeticToEcef, MeetsTheEllipsoidAxes) {
    const Vec3 equator = geodetic_to_ecef({0, 0, 0});
    EXPECT_NEAR(equator.x, kWgs84A, 1e-6);
    const Vec3 pole = geodetic_to_ecef({90, 0, 100});
    EXPECT_NEAR(pole.z, kPolarRadius + 100, 1e-6);
    EXPECT_NEAR(std::hypot(pole.x, pole.y), 0, 1e-6);
}

struct LookCase {
    Vec3 enu;
    double elevation, azimuth;
};

class LookAngleCases : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAngleCases, MeasureFromHorizonAndNorth) {
    const LookAngles got = look_angles(GetParam().enu);
    EXPECT_NEAR(got.elevation_deg, GetParam().elevation, 1e-9);
    EXPECT_NEAR(got.azimuth_deg, GetParam().azimuth, 1e-9);
}

// Only the direction counts, not its length. In the last case the horizontal part and the drop are
// both sqrt(2), which gives -45 degrees, and north-west reads 315, not -45.
INSTANTIATE_TEST_SUITE_P(Directions, LookAngleCases,
                         ::testing::Values(LookCase{{0, 5, 0}, 0, 0}, LookCase{{5, 0, 0}, 0, 90},
                                           LookCase{{0, -5, 0}, 0, 180},
                                           LookCase{{-5, 0, 0}, 0, 270},
                                           LookCase{{1, 1, std::sqrt(2.0)}, 45, 45},
                                           LookCase{{-1, 1, -std::sqrt(2.0)}, -45, 315}));

// A point far along the ellipsoid normal of the observer is straight overhead, wherever the
// observer stands.
TEST(LookAngles, PointOnTheNormalIsOverhead) {
    // The ellipsoid normal and the line from the Earth's centre differ by almost 0.2 degrees at
    // middle latitudes, so taking one for the other would show far above the 1e-6 tolerance.
    for (const Geodetic where : {Geodetic{35.68, 139.77, 4}, Geodetic{-33.9, 151.2, 50},
                                 Geodetic{0, -75, 2600}, Geodetic{64.1, -21.9, 0}}) {
        const Geodetic above{where.lat_deg, where.lon_deg, 20'200'000};
        const LookAngles look = look_angles(ecef_to_enu(geodetic_to_ecef(above), where));
        EXPECT_NEAR(look.elevation_deg, 90, 1e-6) << where.lat_deg;
    }
}

TEST(Constellation, SatelliteOneStartsOverTheNullIsland) {
    const Sky sky = sky_from({0, 0, 0}, 315964800);  // the GPS epoch in Unix seconds
    EXPECT_NEAR(sky[0].elevation_deg, 90, 1e-6);
}

TEST(Constellation, OrbitsAtGpsRadiusInclinationAndPeriod) {
    EXPECT_NEAR(orbit_period(), 11 * 3600 + 58 * 60, 60);
    const double top = std::sin(kInclinationDeg * kDegrees);
    for (int prn = 1; prn <= kSatellites; ++prn) {
        double highest = 0;
        for (double t = 0; t < orbit_period(); t += 60) {
            const Vec3 r = satellite_ecef(prn, 4e8 + t);
            const double radius = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
            ASSERT_NEAR(radius, kOrbitRadius, 1e-3) << prn;
            // z over the radius is the sine of the latitude below the satellite, which the Earth's
            // turning does not change. Sampling each minute misses the peak by at most 30 s, about
            // 0.25 degrees of orbit; that costs some 1e-5 and stays inside the tolerance.
            highest = std::max(highest, r.z / radius);
        }
        EXPECT_NEAR(highest, top, 1e-3) << prn;
    }
}

// Over a day in Tokyo the sky always holds enough satellites for a 3-D fix, never more than
// a 24-satellite constellation can show, and the satellites move.
TEST(Constellation, TokyoSkyOverADay) {
    const std::int64_t start = 825550200;  // 1996-02-28 23:30:00 UTC
    Sky before = sky_from({35.68, 139.77, 4}, start);
    for (std::int64_t t = 0; t < 86400; t += 600) {
        const Sky sky = sky_from({35.68, 139.77, 4}, start + t);
        int visible = 0;
        for (const LookAngles& s : sky) visible += s.elevation_deg >= 5;
        EXPECT_GE(visible, 4) << t;
        EXPECT_LE(visible, 14) << t;
        // At t = 0 both skies belong to the same instant, so the comparison starts with the second
        // sample.
        if (t > 0) {
            EXPECT_NE(sky[0].azimuth_deg, before[0].azimuth_deg);
        }
        before = sky;
    }
}

// The shift to the Tokyo datum undone by the published Tokyo-to-WGS-84 approximation.
TEST(TokyoDatum, RoundTripsThroughTheInverseFormula) {
    for (const Geodetic w :
         {Geodetic{35.68124, 139.7647, 4}, Geodetic{34.7, 135.5, 0}, Geodetic{43.06, 141.35, 20}}) {
        const Geodetic t = wgs84_to_tokyo(w);
        // The inverse takes Tokyo coordinates as input, so t goes into it, not w. The tolerance of
        // 2e-6 degrees is about 0.2 m on the ground.
        const double lat = t.lat_deg - 0.00010695 * t.lat_deg + 0.000017464 * t.lon_deg + 0.0046017;
        const double lon = t.lon_deg - 0.000046038 * t.lat_deg - 0.000083043 * t.lon_deg + 0.010040;
        EXPECT_NEAR(lat, w.lat_deg, 2e-6);
        EXPECT_NEAR(lon, w.lon_deg, 2e-6);
    }
    // Around Tokyo the old datum reads about 11.6" further south and 11.6" further east.
    const Geodetic t = wgs84_to_tokyo({35.68, 139.77, 0});
    // By the formula above the latitude shift here is 0.00010695 * 35.68 - 0.000017464 * 139.77 -
    // 0.0046017 = -0.00323 degrees, or -11.6 seconds of arc.
    EXPECT_NEAR((t.lat_deg - 35.68) * 3600, -11.6, 0.3);
    EXPECT_NEAR((t.lon_deg - 139.77) * 3600, 11.6, 0.3);
}

}  // namespace
}  // namespace orbiline::sim
