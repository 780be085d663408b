// Dilution of precision against closed forms, and the precision class letters.
#include "sim/dop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orbiline::sim {
namespace {

// n satellites evenly spread in azimuth at one elevation, and one more at the zenith.
std::vector<Vec3> ring_and_zenith(int n, double elevation) {
    std::vector<Vec3> d;
    for (int k = 0; k < n; ++k) d.push_back(enu_direction({elevation, 360.0 * k / n + 17}));
    d.push_back({0, 0, 1});
    return d;
}

struct RingCase {
    int n;
    double elevation;
};

class SymmetricSky : public ::testing::TestWithParam<RingCase> {};

// For the ring and zenith the normal matrix splits: east and north are n cos^2(e) / 2 each,
// and up with the clock forms [[n sin^2 e + 1, -(n sin e + 1)], [-(n sin e + 1), n + 1]].
TEST_P(SymmetricSky, MatchesTheClosedForm) {
    const auto [n, el] = GetParam();
    const double s = std::sin(el * kDegrees), c = std::cos(el * kDegrees);
    const double q_horizontal = 2 / (n * c * c);
    const double det = (n * s * s + 1) * (n + 1) - (n * s + 1) * (n * s + 1);
    const double q_up = (n + 1) / det, q_clock = (n * s * s + 1) / det;
    const Dop dop = compute_dop(ring_and_zenith(n, el), true);
    ASSERT_TRUE(dop.valid);
    EXPECT_NEAR(dop.hdop, std::sqrt(2 * q_horizontal), 1e-9);
    EXPECT_NEAR(dop.vdop, std::sqrt(q_up), 1e-9);
    EXPECT_NEAR(dop.pdop, std::sqrt(2 * q_horizontal + q_up), 1e-9);
    EXPECT_NEAR(dop.gdop, std::sqrt(2 * q_horizontal + q_up + q_clock), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Rings, SymmetricSky,
                         ::testing::Values(RingCase{3, 0}, RingCase{4, 30}, RingCase{6, 15},
                                           RingCase{5, 45}));

TEST(Dop, ThreeOnTheHorizonGiveTheKnownValues) {
    // Three at the horizon and one overhead: HDOP = VDOP = sqrt(4/3), PDOP = sqrt(8/3).
    const Dop dop = compute_dop(ring_and_zenith(3, 0), true);
    EXPECT_NEAR(dop.hdop, 1.1547005, 1e-6);
    EXPECT_NEAR(dop.pdop, 1.6329932, 1e-6);
    // The same three alone hold a 2-D fix: east and north 2/3 each plus nothing from height.
    std::vector<Vec3> three = ring_and_zenith(3, 0);
    three.pop_back();
    const Dop flat = compute_dop(three, false);
    ASSERT_TRUE(flat.valid);
    EXPECT_NEAR(flat.hdop, std::sqrt(4.0 / 3), 1e-9);
}

TEST(Dop, RefusesTooFewOrDegenerateGeometry) {
    std::vector<Vec3> three = ring_and_zenith(3, 0);
    three.pop_back();
    EXPECT_FALSE(compute_dop(three, true).valid);  // 3-D needs four
    // Four on one elevation ring: the up and clock columns are proportional.
    std::vector<Vec3> ring;
    for (int k = 0; k < 4; ++k) ring.push_back(enu_direction({30, 90.0 * k}));
    EXPECT_FALSE(compute_dop(ring, true).valid);
    // Everything in one direction.
    const std::vector<Vec3> same(5, enu_direction({40, 120}));
    EXPECT_FALSE(compute_dop(same, true).valid);
    EXPECT_FALSE(compute_dop(same, false).valid);
}

struct ClassCase {
    double dop;
    int index;
};

class PrecisionClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(PrecisionClass, FollowsTheLabelBands) {
    EXPECT_EQ(precision_class(GetParam().dop), GetParam().index) << GetParam().dop;
    EXPECT_EQ(precision_letter(GetParam().dop), 'A' + GetParam().index - 1);
}

INSTANTIATE_TEST_SUITE_P(Bands, PrecisionClass,
                         ::testing::Values(ClassCase{0.6, 1}, ClassCase{1.4, 1}, ClassCase{1.6, 2},
                                           ClassCase{2.5, 2}, ClassCase{9.6, 10},
                                           ClassCase{10.4, 10}, ClassCase{11, 11},
                                           ClassCase{12.4, 11}, ClassCase{12.6, 12},
                                           ClassCase{15, 12}, ClassCase{16, 13}, ClassCase{20, 13},
                                           ClassCase{21, 14}, ClassCase{30, 14}, ClassCase{31, 15},
                                           ClassCase{50, 15}, ClassCase{51, 16}, ClassCase{99, 16},
                                           ClassCase{99.6, 17}, ClassCase{250, 17}));

}  // namespace
}  // namespace orbiline::sim
