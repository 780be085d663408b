// Route files and the driving: speeds, stops, headings and heights follow the route.
#include "sim/route.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orbiline::sim {
namespace {

// Metres between two positions (short distances).
double metres(const Geodetic& a, const Geodetic& b) {
    const Vec3 d =
        ecef_to_enu(geodetic_to_ecef({b.lat_deg, b.lon_deg, 0}), {a.lat_deg, a.lon_deg, 0});
    return std::hypot(d.x, d.y);
}

TEST(RouteFile, ReadsPointsCommentsCommasAndNames) {
    RouteError error;
    const auto route = parse_route(
        "# a test\r\n35.1 139.2 10 40\n\n35.2,139.3, 20, 30, 15 BRIDGE # comment\n"
        "  -33.8 151.2 -5 0 0 END\n",
        error);
    ASSERT_TRUE(route) << error.message;
    ASSERT_EQ(route->size(), 3u);
    EXPECT_DOUBLE_EQ((*route)[1].lat_deg, 35.2);
    EXPECT_DOUBLE_EQ((*route)[1].pause_s, 15);
    EXPECT_EQ((*route)[1].name, "BRIDGE");
    EXPECT_EQ((*route)[0].name, "");
    EXPECT_DOUBLE_EQ((*route)[2].height_m, -5);
}

struct BadRoute {
    const char* text;
    int line;
};

class BadRoutes : public ::testing::TestWithParam<BadRoute> {};

TEST_P(BadRoutes, AreRefusedWithTheLine) {
    RouteError error;
    EXPECT_FALSE(parse_route(GetParam().text, error)) << GetParam().text;
    EXPECT_EQ(error.line, GetParam().line) << GetParam().text;
    EXPECT_FALSE(error.message.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadRoutes,
    ::testing::Values(BadRoute{"35 139 0 30\n", 0},                    // one point
                      BadRoute{"", 0},                                 // none
                      BadRoute{"35 139 0 30\n35 13x9 0 0\n", 2},       // not a number
                      BadRoute{"35 139 0\n35 139.1 0 0\n", 1},         // too few numbers
                      BadRoute{"35 139 0 30 0 1\n35 139.1 0 0\n", 1},  // too many numbers
                      BadRoute{"95 139 0 30\n35 139.1 0 0\n", 1},      // latitude
                      BadRoute{"35 139 0 -3\n35 139.1 0 0\n", 1},      // negative speed
                      BadRoute{"35 139 0 30\n35 139.1 0 0\n35 139.2 0 0\n", 0}));  // stuck

// One leg due east of 1 km at 36 km/h: standing for the lead-in, pulling away, cruising at the
// leg's speed, braking to stand at the end, heading 90 all along.
TEST(Drive, StraightLegAccelerateCruiseBrake) {
    const std::vector<RoutePoint> route{{35, 139, 10, 36, 0, ""}, {35, 139.011, 30, 0, 5, ""}};
    const std::vector<MotionSample> s = drive(route, 10);
    ASSERT_GT(s.size(), 110u);
    for (size_t i = 0; i <= 10; ++i) EXPECT_EQ(s[i].speed_kmh, 0) << i;
    double top = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        top = std::max(top, s[i].speed_kmh);
        EXPECT_LE(s[i].speed_kmh, 36 + 1e-9);
        EXPECT_LE(std::abs(s[i].speed_kmh - s[i - 1].speed_kmh), 1.8 * 3.6 + 1e-6) << i;
        EXPECT_NEAR(s[i].heading_deg, 90, 0.1);
        EXPECT_GE(s[i].position.height_m, 10 - 1e-9);
        EXPECT_LE(s[i].position.height_m, 30 + 1e-9);
    }
    EXPECT_NEAR(top, 36, 1e-6);
    EXPECT_EQ(s.back().speed_kmh, 0);
    EXPECT_NEAR(metres(s.back().position, {35, 139.011, 0}), 0, 0.01);
    EXPECT_DOUBLE_EQ(s.back().position.height_m, 30);
    // About 1003 m at 10 m/s plus pulling away and braking, the lead-in and the last pause.
    EXPECT_NEAR(static_cast<double>(s.size()), 10 + 100 + 7 + 5, 6);
}

// The built-in drive: about an hour, with stops along the way, sharp turns taken slowly, and
// the speed agreeing with the distance covered each second.
TEST(Drive, DefaultRouteIsAnHourThroughTokyo) {
    const std::vector<MotionSample> s = drive(default_route(), 20);
    EXPECT_GT(s.size(), 3300u);
    EXPECT_LT(s.size(), 4000u);
    int stopped_spells = 0;
    double lowest = 1e9, highest = -1e9;
    for (size_t i = 1; i < s.size(); ++i) {
        const double moved = metres(s[i - 1].position, s[i].position);
        const double mean_speed = (s[i - 1].speed_kmh + s[i].speed_kmh) / 2 / 3.6;
        // On a straight stretch the distance is the speed; round a corner the chord is shorter.
        if (s[i].heading_deg == s[i - 1].heading_deg) {
            EXPECT_NEAR(moved, mean_speed, 1.2) << i;
        } else {
            EXPECT_LE(moved, mean_speed + 0.5) << i;
        }
        if (s[i].speed_kmh == 0 && s[i - 1].speed_kmh > 0) ++stopped_spells;
        lowest = std::min(lowest, s[i].position.height_m);
        highest = std::max(highest, s[i].position.height_m);
        EXPECT_LT(s[i].speed_kmh, 61);
    }
    EXPECT_GE(stopped_spells, 15);
    EXPECT_LE(lowest, 5);
    EXPECT_GE(highest, 45);
    EXPECT_NEAR(metres(s.front().position, s.back().position), 0, 1);
}

}  // namespace
}  // namespace orbiline::sim
