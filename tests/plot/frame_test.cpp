/*
 * Checks, pixel by pixel, the fixed picture that draw_screen_frame leaves before any track is
 * plotted. PlotTest::SetUp has already drawn it when a test body starts, so some tests only read
 * the screen, while others change a setting and draw again. The plot spans x 55 to 463 and y 24 to
 * 199, split into 8 by 5 squares of 51 by 35 pixels. Text cells are 8 by 8 pixels and counted from
 * 1, so text row 15 covers y 112 to 119.
 */
#include <gtest/gtest.h>

#include "plot_fixture.h"

namespace orbiline::testing {
namespace {

using Frame = PlotTest;  // the frame drawn on a cleared screen

TEST_F(Frame, GridLinesAreDottedFromTheirFirstEnd) {
    // Two pixels lit, two dark, counted from the frame. The ranges run past the crossing at (106,
    // 59), where both lines are in a gap: 51 % 4 and 35 % 4 are both 3.
    for (int x = 55; x <= 120; ++x) EXPECT_EQ(p.screen.pixel(x, 59), (x - 55) % 4 < 2) << x;
    for (int y = 24; y <= 90; ++y) EXPECT_EQ(p.screen.pixel(106, y), (y - 24) % 4 < 2) << y;
}

TEST_F(Frame, FrameIsSolid) {
    for (int x = 55; x <= 463; ++x) {
        EXPECT_TRUE(p.screen.pixel(x, 24)) << x;
        EXPECT_TRUE(p.screen.pixel(x, 199)) << x;
    }
    for (int y = 24; y <= 199; ++y) {
        EXPECT_TRUE(p.screen.pixel(55, y)) << y;
        EXPECT_TRUE(p.screen.pixel(463, y)) << y;
    }
}

// The marker was drawn and cleared again in the area's corner: nothing but grid is left there.
TEST_F(Frame, PlotAreaHoldsOnlyTheGrid) {
    EXPECT_TRUE(lit_in_area().empty());
    for (int y = 25; y <= 28; ++y)
        for (int x = 56; x <= 60; ++x) EXPECT_FALSE(p.screen.pixel(x, y)) << x << "," << y;
}

TEST_F(Frame, CursorMarkerIsAnX) {
    const PixelBlock& m = p.plot.cursor_marker;
    ASSERT_EQ(m.width, 5);
    ASSERT_EQ(m.height, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(m.pixels[y * 5 + x] != 0, x == y || x == 4 - y) << x << "," << y;
}

// Drawing solid in colour 0 also covers the gaps between dots, so no dot survives whatever its
// phase. The points where grid lines meet the frame must still be lit.
TEST_F(Frame, SolidEraseLeavesOnlyTheFrame) {
    p.plot.grid_colour = 0;
    p.plot.grid_style = kSolid;
    draw_plot_grid(p.screen, p.plot);
    for (int x = 56; x <= 462; ++x)
        for (int y : {59, 94, 129, 164}) EXPECT_FALSE(p.screen.pixel(x, y)) << x << "," << y;
    for (int y = 25; y <= 198; ++y)
        for (int x : {106, 157, 208, 259, 310, 361, 412})
            EXPECT_FALSE(p.screen.pixel(x, y)) << x << "," << y;
    EXPECT_TRUE(p.screen.pixel(55, 59));
    EXPECT_TRUE(p.screen.pixel(463, 59));
    EXPECT_TRUE(p.screen.pixel(106, 24));
    EXPECT_TRUE(p.screen.pixel(106, 199));
}

TEST_F(Frame, SideScalesAndLabels) {
    EXPECT_EQ(p.screen.read_text(15, 1, 3), "100");
    EXPECT_EQ(p.screen.read_text(25, 1, 3), "  0");
    EXPECT_EQ(p.screen.read_text(17, 63, 2), " 0");
    EXPECT_EQ(p.screen.read_text(11, 63, 4), "+600");
    EXPECT_EQ(p.screen.read_text(21, 63, 4), "-400");
    // A label hides a tick only where its cells cover it. On the left, "100" in row 15 ends at x
    // 23, so y 119 is dark at x 20 but lit at x 24. On the right the labels start at x 496, so x
    // 495 keeps every tick.
    for (int y = 55; y <= 199; y += 16) {
        // labels printed later take the tick pixels of their cells
        EXPECT_EQ(p.screen.pixel(20, y), y != 119 && y != 199) << y;
        EXPECT_TRUE(p.screen.pixel(24, y)) << y;
        EXPECT_EQ(p.screen.pixel(498, y), y != 87 && y != 135 && y != 167) << y;
        EXPECT_TRUE(p.screen.pixel(495, y)) << y;
    }
    EXPECT_TRUE(p.screen.pixel(25, 40));
    EXPECT_TRUE(p.screen.pixel(50, 199));
    EXPECT_TRUE(p.screen.pixel(468, 40));
    EXPECT_TRUE(p.screen.pixel(493, 199));
    EXPECT_FALSE(p.screen.pixel(37, 100));
    EXPECT_FALSE(p.screen.pixel(480, 100));
}

TEST_F(Frame, SpeedLabelFollowsTheFullScale) {
    p.screen.clear();
    p.panel.speed_half_scale_label = " 50";
    draw_screen_frame(p);
    EXPECT_EQ(p.screen.read_text(15, 1, 3), " 50");
}

TEST_F(Frame, SignalBarFramesOnTheirRows) {
    // Each frame is 8 pixels high and 55 wide, in two columns, so the first row covers y 64 to 71
    // and both 63 and 72 must stay dark.
    for (int y1 : {64, 104, 144, 184}) {
        for (int x : {527, 581, 585, 639}) {
            EXPECT_TRUE(p.screen.pixel(x, y1)) << x << "," << y1;
            EXPECT_TRUE(p.screen.pixel(x, y1 + 7)) << x << "," << y1;
        }
        EXPECT_FALSE(p.screen.pixel(550, y1 + 3));
        EXPECT_FALSE(p.screen.pixel(583, y1 + 3));  // the gap between the columns
    }
    EXPECT_FALSE(p.screen.pixel(527, 63));
    EXPECT_FALSE(p.screen.pixel(527, 72));
}

struct CompassCase {
    float aspect;
    // The radius is 15 times the factor, measured along the longer axis: 15 / 0.47 gives 32
    // across, while at aspect 2 the 15 is the height and the width is 15 / 2 = 7.5. The needle's x
    // length is 13 / aspect, so 27.66 becomes 28 and 6.5 becomes 6.
    float radius_factor;
    int radius, needle_x;
    double horizontal_radius;
};

class Compass : public PlotTest, public ::testing::WithParamInterface<CompassCase> {};

TEST_P(Compass, GeometryFollowsTheCircleAspect) {
    const CompassCase& c = GetParam();
    // SetUp has already drawn a frame with the default settings; pixels left from it on row 23
    // could be taken for the circle's right edge below.
    p.screen.clear();
    p.config.circle_aspect = c.aspect;
    p.config.radius_factor = c.radius_factor;
    draw_compass_circle(p.screen, p.panel, {p.config.circle_aspect, p.config.radius_factor});
    EXPECT_EQ(p.panel.compass_radius, c.radius);
    EXPECT_EQ(p.panel.needle_length_x, c.needle_x);
    EXPECT_EQ(p.panel.needle_length_y, 13);
    EXPECT_EQ(p.panel.compass_x, 602);
    EXPECT_EQ(p.panel.compass_y, 23);
    EXPECT_TRUE(p.screen.pixel(602, 8));  // about 15 pixels up whatever the aspect
    EXPECT_FALSE(p.screen.pixel(602, 5));
    int rightmost = 0;  // the circle's rightmost pixel on the centre row
    for (int x = 603; x < 640; ++x)
        if (p.screen.pixel(x, 23)) rightmost = x;
    EXPECT_NEAR(rightmost, 602 + c.horizontal_radius, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Aspects, Compass,
                         ::testing::Values(CompassCase{0.47f, 1 / 0.47f, 32, 28, 32},
                                           CompassCase{1, 1, 15, 13, 15},
                                           CompassCase{2, 1, 15, 6, 7.5}));

}  // namespace
}  // namespace orbiline::testing
