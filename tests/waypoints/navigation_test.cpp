/*
 * Puts a receiver and one waypoint at known places and checks what the waypoint page makes of
 * them: bearing, direction relative to the heading, distance text and arrow. The fixture prepares
 * a Program on a fake host and toggles the page once; head_for then sets target and heading and
 * updates the page. Numbers are read from p.nav, texts and pixels from p.screen. The screen lives
 * on between two head_for calls of one test, which the test of erasing relies on.
 */
#include "waypoints/navigation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "control/program.h"
#include "control/views.h"
#include "support/fake_host.h"
#include "waypoints/waypoint_page.h"

namespace orbiline {
namespace {

// The receiver stands at N 35:40:00.0 E139:45:00.0 with whole seconds, so that equal texts give
// equal seconds of arc exactly.
constexpr float kHereLat = 35 * 3600 + 40 * 60;
// The two sums, 128400 and 503100, are whole numbers below 2^24, so a float holds them exactly.
constexpr float kHereLon = 139 * 3600 + 45 * 60;

class Direction : public ::testing::Test {
  protected:
    // Position, scale and selected waypoint are in place before the page is toggled, so it finds a
    // complete state. The waypoint has no coordinates of the test's own until head_for sets them.
    Direction() {
        p.fix.lat_total_seconds = kHereLat;
        p.fix.lon_total_seconds = kHereLon;
        // Metres for one second of arc. A minute north is 60 * 30.8 = 1848 m, shown as 1.85 km,
        // and a minute east is 60 * 25.1 = 1506 m, shown as 1.51 km.
        p.plot.metres_per_second_lat = 30.8;
        p.plot.metres_per_second_lon = 25.1;
        p.waypoints.count = 1;
        p.waypoints.entry(1).name = "GOAL";
        p.page.selected_waypoint = 1;
        toggle_waypoint_page(p);
    }
    // Changes target and heading, then updates the page; a test that wants other scale factors
    // must set them before this call. The texts have the receiver's form: hemisphere, degrees,
    // minutes, tenths of seconds.
    void head_for(const char* latitude, const char* longitude, std::int16_t heading) {
        p.waypoints.entry(1).latitude_text = latitude;
        p.waypoints.entry(1).longitude_text = longitude;
        p.fix.heading = heading;
        update_waypoint_page(p);
    }
    FakeHost host;
    Program p{host};
};

struct DirectionCase {
    const char* what;
    const char* latitude;
    const char* longitude;
    // With the factors of the fixture, a minute north and a minute east differ in length and the
    // bearing would not be 45 degrees.
    bool equal_factors;  // the same metres per second both ways
    std::int16_t heading;
    // Both in degrees: the bearing counts clockwise from north, the relative direction clockwise
    // from the heading.
    float bearing, relative;
    const char* distance;   // row 15 from column 40
    const char* direction;  // row 19 from column 10
    PixelPoint tip;
};

// Googletest finds this by its name and uses it in failure messages, in place of a dump of the
// bytes of the struct.
void PrintTo(const DirectionCase& c, std::ostream* os) {
    *os << c.what;
}

// Direction is already a googletest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Cases : public Direction, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(Cases, GiveBearingDirectionAndArrow) {
    const DirectionCase& c = GetParam();
    // Has to come before head_for, which does the computing.
    if (c.equal_factors) p.plot.metres_per_second_lon = p.plot.metres_per_second_lat;
    head_for(c.latitude, c.longitude, c.heading);
    EXPECT_NEAR(p.nav.bearing, c.bearing, 1e-3);
    // The relative direction is the bearing less the heading, brought into one turn: bearing 0
    // with heading 90 gives -90, that is 270.
    EXPECT_NEAR(p.nav.relative_direction, c.relative, 1e-3);
    EXPECT_EQ(p.screen.read_text(15, 40, 10), c.distance);
    EXPECT_EQ(p.screen.read_text(19, 10, 14), c.direction);
    // Stops the case here if there is no arrow, since the lines below dereference the optional.
    ASSERT_TRUE(p.nav.arrow_tip.has_value());
    // The expected tips lie on an ellipse round (156, 99), 80 pixels wide and 38 high to either
    // side, with 0 degrees at the top. For 315 degrees, x is 156 - 80 * 0.7071 = 99.4 and y is 99
    // - 38 * 0.7071 = 72.1, hence the tip {99, 72}.
    EXPECT_EQ(p.nav.arrow_tip->x, c.tip.x);
    EXPECT_EQ(p.nav.arrow_tip->y, c.tip.y);
    EXPECT_TRUE(p.screen.pixel(c.tip.x, c.tip.y));
    // Halfway between tip and centre: for the tip (76, 99) this is (116, 99). It shows that a line
    // was drawn and not just its end point.
    EXPECT_TRUE(p.screen.pixel((c.tip.x + 156) / 2, (c.tip.y + 99) / 2));  // along the arrow
    EXPECT_TRUE(p.screen.pixel(156, 55));                                  // the forward mark
}

// NorthEastHeadingEast goes 1848 m both ways, so its distance is 1848 * 1.4142 = 2613 m. The two
// Here cases fix the result for a distance of zero: bearing 0, so the arrow depends on the heading
// alone. In DigitsNotNumbers the degrees "xx" count as 0 while the 40 minutes still count, which
// puts the target 35 degrees south: 35 * 3600 * 30.8 = 3880800 m. That is too wide for the field,
// so a percent sign stands before the number and the ten columns read end before "km".
INSTANTIATE_TEST_SUITE_P(Points, Cases,
                         ::testing::Values(DirectionCase{"NorthHeadingEast",
                                                         "N3541000",
                                                         "E13945000",
                                                         false,
                                                         90,
                                                         0,
                                                         270,
                                                         "   1.85 km",
                                                         "Direction= 270",
                                                         {76, 99}},
                                           DirectionCase{"NorthHeadingNorth",
                                                         "N3541000",
                                                         "E13945000",
                                                         false,
                                                         0,
                                                         0,
                                                         0,
                                                         "   1.85 km",
                                                         "Direction=   0",
                                                         {156, 61}},
                                           DirectionCase{"East",
                                                         "N3540000",
                                                         "E13946000",
                                                         false,
                                                         0,
                                                         90,
                                                         90,
                                                         "   1.51 km",
                                                         "Direction=  90",
                                                         {236, 99}},
                                           DirectionCase{"South",
                                                         "N3539000",
                                                         "E13945000",
                                                         false,
                                                         0,
                                                         180,
                                                         180,
                                                         "   1.85 km",
                                                         "Direction= 180",
                                                         {156, 137}},
                                           DirectionCase{"West",
                                                         "N3540000",
                                                         "E13944000",
                                                         false,
                                                         0,
                                                         270,
                                                         270,
                                                         "   1.51 km",
                                                         "Direction= 270",
                                                         {76, 99}},
                                           DirectionCase{"NorthEastHeadingEast",
                                                         "N3541000",
                                                         "E13946000",
                                                         true,
                                                         90,
                                                         45,
                                                         315,
                                                         "   2.61 km",
                                                         "Direction= 315",
                                                         {99, 72}},
                                           DirectionCase{"HereHeadingEast",
                                                         "N3540000",
                                                         "E13945000",
                                                         false,
                                                         90,
                                                         0,
                                                         270,
                                                         "   0.00 km",
                                                         "Direction= 270",
                                                         {76, 99}},
                                           DirectionCase{"HereHeadingNorth",
                                                         "N3540000",
                                                         "E13945000",
                                                         false,
                                                         0,
                                                         0,
                                                         0,
                                                         "   0.00 km",
                                                         "Direction=   0",
                                                         {156, 61}},
                                           DirectionCase{"DigitsNotNumbers",
                                                         "Nxx40000",
                                                         "E13945000",
                                                         false,
                                                         0,
                                                         180,
                                                         180,
                                                         " %3880.80 ",
                                                         "Direction= 180",
                                                         {156, 137}}),
                         [](const auto& info) { return info.param.what; });

// One degree is 3600 * 30.8 = 110880 m, which still fits with three digits before the point. Ten
// degrees give 1108.80 km, one digit more, and the percent sign marks the overflow.
TEST_F(Direction, FarPointOverflowsTheDistanceField) {
    head_for("N3640000", "E13945000", 0);  // one degree north: 110.88 km
    EXPECT_EQ(p.screen.read_text(15, 40, 10), " 110.88 km");
    head_for("N4540000", "E13945000", 0);  // ten degrees: more than 1000 km
    EXPECT_EQ(p.screen.read_text(15, 40, 2), " %");
}

TEST_F(Direction, NewArrowErasesTheOldOne) {
    head_for("N3541000", "E13945000", 90);  // arrow to the left
    // Column 90 of row 99 lies on the shaft from (156, 99) to (76, 99). It has to be lit first, or
    // finding it dark later would not show that anything was erased.
    ASSERT_TRUE(p.screen.pixel(90, 99));
    head_for("N3541000", "E13945000", 0);  // arrow straight up
    // The new arrow runs up column 156 and touches neither this pixel nor the old tip, so they
    // stay dark once the old arrow is gone.
    EXPECT_FALSE(p.screen.pixel(90, 99));
    EXPECT_FALSE(p.screen.pixel(76, 99));
    EXPECT_TRUE(p.screen.pixel(156, 61));
}

// The smallest 16-bit heading makes the difference to bearing 0 as large as 32768 degrees, which
// is 91 turns and 8 degrees, so adding or taking off a single turn would not bring it into range.
// The test leaves the exact direction open and asks that the tip stays within 80 pixels across and
// 38 up or down from the centre.
TEST_F(Direction, WildHeadingStillDrawsAnArrowInsideTheDial) {
    head_for("N3541000", "E13945000", -32768);
    ASSERT_TRUE(p.nav.arrow_tip.has_value());
    EXPECT_LE(std::abs(p.nav.arrow_tip->x - 156), 80);
    EXPECT_LE(std::abs(p.nav.arrow_tip->y - 99), 38);
}

}  // namespace
}  // namespace orbiline
