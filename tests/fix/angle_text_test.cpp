// An angle in degrees to the pieces of a position text and back: the nearest tenth of a second,
// carried into the minutes and degrees, and read back within half a tenth.
#include "fix/angle_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orbiline {
namespace {

struct ArcCase {
    double degrees;
    const char* text;  // "N" DD MM SSS of the magnitude
};

class ArcPieces : public ::testing::TestWithParam<ArcCase> {};

TEST_P(ArcPieces, WriteTheNearestTenthAndReadBack) {
    const ArcTenths arc = arc_tenths(GetParam().degrees);
    char text[32];
    std::snprintf(text, sizeof text, "N%02lld%02lld%03lld", arc.degrees(), arc.minutes(),
                  arc.seconds_tenths());
    EXPECT_STREQ(text, GetParam().text);
    double back = 0;
    ASSERT_TRUE(signed_degrees(read_angle_text(text, 2), 'N', 'S', back));
    EXPECT_NEAR(back, std::abs(GetParam().degrees), 0.05 / 3600 + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ArcPieces,
    ::testing::Values(ArcCase{35 + 40 / 60.0 + 12.3 / 3600, "N3540123"},
                      ArcCase{-(33 + 30 / 60.0 + 30.0 / 3600), "N3330300"},
                      ArcCase{35 + 59 / 60.0 + 59.96 / 3600, "N3600000"},  // carried twice
                      ArcCase{12 + 0.04 / 3600, "N1200000"}, ArcCase{0, "N0000000"},
                      ArcCase{89 + 59 / 60.0 + 59.94 / 3600, "N8959599"}));

}  // namespace
}  // namespace orbiline
