/*
 * Checks the six-character locator worked out from a fix's hemisphere letters, degrees, minutes
 * and seconds. Each case is copied into a FixState and given to compute_grid_locator; known places
 * must match exactly, while absurd values need only yield six printable characters.
 */
#include "fix/grid_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "fix/fix_state.h"

namespace orbiline {
namespace {

// The numbers are magnitudes, and the letters S and W carry the sign.
struct LocatorCase {
    const char* lat_hemisphere;
    float lat_degrees, lat_minutes, lat_seconds;
    const char* lon_hemisphere;
    float lon_degrees, lon_minutes, lon_seconds;
    const char* locator;
};

FixState position(const LocatorCase& c) {
    FixState f;
    f.lat_hemisphere = c.lat_hemisphere;
    f.lat_degrees = c.lat_degrees;
    f.lat_minutes = c.lat_minutes;
    f.lat_seconds = c.lat_seconds;
    f.lon_hemisphere = c.lon_hemisphere;
    f.lon_degrees = c.lon_degrees;
    f.lon_minutes = c.lon_minutes;
    f.lon_seconds = c.lon_seconds;
    return f;
}

class Locator : public ::testing::TestWithParam<LocatorCase> {};

TEST_P(Locator, ComputesFieldSquareAndSubsquare) {
    EXPECT_EQ(compute_grid_locator(position(GetParam())), GetParam().locator);
}

// Tokyo's longitude plus 180 is 319.741: 15 fields of 20 degrees give P, 9 squares of 2 degrees
// give 9, and the remaining 1.741 degrees hold 20 whole steps of 5 minutes, U. The latitude plus
// 90 gives M, 5 and P in the same way, with steps half as large.
INSTANTIATE_TEST_SUITE_P(
    Places, Locator,
    ::testing::Values(LocatorCase{"N", 35, 39, 29.1f, "E", 139, 44, 28.8f, "PM95UP"},
                      LocatorCase{"S", 33, 52, 0, "E", 151, 12, 0, "QF56OD"},
                      LocatorCase{"N", 40, 42, 46, "W", 74, 0, 22, "FN20XR"},
                      LocatorCase{"N", 0, 0, 0, "E", 0, 0, 0, "JJ00AA"},
                      LocatorCase{"S", 89, 59, 59, "W", 179, 59, 59, "AA00AA"},
                      LocatorCase{"N", 89, 59, 59, "E", 179, 59, 59, "RR99XX"}));

// Positions far outside the valid ranges give whatever the codes yield, but only printable
// characters reach the screen.
TEST(Locator, OutOfRangePositionsStayPrintable) {
    const LocatorCase cases[] = {{"N", 99, 99, 99.9f, "E", 999, 99, 99.9f, ""},
                                 {"S", 99, 99, 99.9f, "W", 999, 99, 99.9f, ""},
                                 {"N", 9e9f, 0, 0, "W", 9e9f, 0, 9e9f, ""},
                                 {"N", -99, 0, 0, "E", -99, 0, 0, ""}};
    for (const LocatorCase& c : cases) {
        const std::string locator = compute_grid_locator(position(c));
        ASSERT_EQ(locator.size(), 6u);
        for (char ch : locator) EXPECT_TRUE(ch >= ' ' && ch <= '~') << static_cast<int>(ch);
    }
    // Longitude 1000.68 plus 180 holds 59 fields of 20 degrees, and 'A' + 59 is '|'. Latitude
    // 100.68 plus 90 holds 19 fields of 10 degrees, which is 'T'.
    EXPECT_EQ(compute_grid_locator(position(cases[0])).substr(0, 2), "|T");
}

}  // namespace
}  // namespace orbiline
