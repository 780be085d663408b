#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fix/fix_report_display.h"
#include "status/status_panel.h"
#include "support/panel_fixture.h"

namespace orbiline {
namespace {

using testing::SentenceParts;

class Gauges : public PanelFixture, public ::testing::Test {
  protected:
    void speed(const char* field) {
        SentenceParts s = southern();
        s.speed = field;
        feed(s);
    }
    void height(const char* field, const char* dimension) {
        SentenceParts s = southern();
        s.height = field;
        s.dimension = dimension;
        feed(s);
    }
    void heading(const char* field) {
        SentenceParts s = southern();
        s.heading = field;
        feed(s);
    }
    // The bar columns 26-49 are lit from row top down to 199 and dark from row 39 to top - 1.
    void expect_bar(int top) {
        for (int y = 39; y < top; ++y) EXPECT_TRUE(row_is(y, 26, 49, false)) << "row " << y;
        for (int y = top; y <= 199; ++y) EXPECT_TRUE(row_is(y, 26, 49, true)) << "row " << y;
        EXPECT_TRUE(row_is(199, 26, 49, true));
    }
    int lit_marker_rows() const {
        int n = 0;
        for (int y = 0; y < 199; ++y) n += row_is(y, 469, 492, true) ? 1 : 0;
        return n;
    }
};

// With the full scale 200: a sequence of speeds, each bar replacing the one before.
TEST_F(Gauges, SpeedBarGrowsFromTheBottomAndErasesTheOldBar) {
    struct Step {
        const char* speed;
        int top;
    };
    const std::vector<Step> steps = {{"100", 119}, {"250", 39},  {"  0", 199},
                                     {"200", 39},  {" 50", 159}, {"100", 119}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.speed);
        speed(step.speed);
        EXPECT_EQ(p.panel.bar_top, step.top);
        expect_bar(step.top);
    }
}

TEST_F(Gauges, SpeedZeroErasesAllButTheBottomRow) {
    speed("100");
    speed("  0");
    for (int y = 39; y < 199; ++y) EXPECT_TRUE(row_is(y, 26, 49, false)) << y;
    EXPECT_TRUE(row_is(199, 26, 49, true));
}

TEST_F(Gauges, NegativeSpeedDrawsNoBar) {
    speed(" 80");
    speed("-50");
    EXPECT_EQ(p.panel.bar_top, 199);
    for (int y = 39; y < 199; ++y) EXPECT_TRUE(row_is(y, 26, 49, false)) << y;
}

TEST_F(Gauges, SpeedBarFollowsTheKnotsValue) {
    p.panel.speed_factor = 0.5399568f;
    speed("100");  // 54 knots: 199 - floor(54 x 0.8)
    EXPECT_EQ(p.panel.bar_top, 199 - 43);
}

TEST_F(Gauges, HeightMarkerRowsAndBaseLine) {
    struct Step {
        const char* height;
        int row;
    };
    for (const Step& step :
         {Step{"    0", 135}, Step{"  600", 87}, Step{" -400", 167}, Step{"    0", 135}}) {
        SCOPED_TRACE(step.height);
        height(step.height, "4");
        EXPECT_EQ(p.panel.height_marker_y, step.row);
        EXPECT_TRUE(row_is(step.row, 469, 492, true));
        EXPECT_EQ(lit_marker_rows(), 1);           // the old marker is erased
        EXPECT_TRUE(row_is(199, 468, 493, true));  // the base line is always there
    }
}

TEST_F(Gauges, TwoDimensionalFixLeavesTheMarkerWhereItWas) {
    height("    0", "4");
    height("  600", "3");
    EXPECT_EQ(p.panel.height_marker_y, 135);
    EXPECT_TRUE(row_is(135, 469, 492, true));
    EXPECT_TRUE(row_is(87, 469, 492, false));
    height("  600", "4");
    EXPECT_TRUE(row_is(135, 469, 492, false));
    EXPECT_TRUE(row_is(87, 469, 492, true));
}

TEST_F(Gauges, HeightOffTheScaleErasesTheMarkerAndDrawsNothingVisible) {
    height("    0", "4");
    ASSERT_NO_THROW(height("99999", "4"));
    EXPECT_EQ(lit_marker_rows(), 0);
    ASSERT_NO_THROW(height("-9E20", "4"));
    EXPECT_EQ(lit_marker_rows(), 0);
}

// 1579 m puts the marker at row 9, in the date row: it is not drawn there (the rows above the
// height text stay as they were).
TEST_F(Gauges, HeightAboveTheScaleBoxDrawsNoMarkerOverTheStatusRows) {
    height("    0", "4");
    std::vector<bool> before;
    for (int y = 0; y < 32; ++y)
        for (int x = 469; x <= 492; ++x) before.push_back(p.screen.pixel(x, y));
    height(" 1579", "4");
    EXPECT_EQ(lit_marker_rows(), 0);
    std::size_t i = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 469; x <= 492; ++x)
            EXPECT_EQ(p.screen.pixel(x, y), before[i++]) << x << "," << y;
    height("  600", "4");
    EXPECT_TRUE(row_is(87, 469, 492, true));
}

TEST_F(Gauges, NeedleForHeading90RunsFromTheEastTipToTheCentre) {
    heading(" 90");
    ASSERT_TRUE(p.panel.needle_tip.has_value());
    EXPECT_EQ(p.panel.needle_tip->x, 630);
    EXPECT_EQ(p.panel.needle_tip->y, 23);
    EXPECT_TRUE(row_is(23, 602, 630, true));
    EXPECT_FALSE(p.screen.pixel(631, 23));
    EXPECT_EQ(text(1, 76, 1), "N");
}

// A receiver of today that has sent no course yet: the compass has no needle (and "Angle=" is
// blank); the first course draws it, and an epoch without one keeps it.
TEST_F(Gauges, NoNeedleUntilTheSourceSendsACourse) {
    FixReport report;
    report.has_position = true;
    report.latitude_deg = -33.8;
    report.longitude_deg = 151.2;
    report.has_speed = true;
    report.speed_mps = 10;
    const auto show = [&] {
        p.reception.fix_from_report = true;
        fill_display_fix(report, p.display_fix);
        update_fix(p);
    };
    show();
    EXPECT_FALSE(p.panel.needle_tip.has_value());
    for (int y = 10; y < 23; ++y) EXPECT_FALSE(p.screen.pixel(602, y)) << y;
    EXPECT_EQ(text(1, 76, 1), "N");
    report.has_course = true;
    report.course_deg = 90;
    show();
    ASSERT_TRUE(p.panel.needle_tip.has_value());
    EXPECT_TRUE(row_is(23, 602, 630, true));
    report.has_course = false;
    show();
    EXPECT_TRUE(row_is(23, 602, 630, true));
}

TEST_F(Gauges, NewNeedleErasesTheOldOne) {
    heading(" 90");
    heading("  0");
    EXPECT_EQ(p.panel.needle_tip->x, 602);
    EXPECT_EQ(p.panel.needle_tip->y, 10);
    EXPECT_TRUE(row_is(23, 603, 630, false));
    for (int y = 10; y <= 23; ++y) EXPECT_TRUE(p.screen.pixel(602, y)) << y;
    heading("180");
    EXPECT_EQ(p.panel.needle_tip->y, 36);
    EXPECT_FALSE(p.screen.pixel(602, 10));
}

// Something drew over the gauges; the same sentence again draws every gauge whole.
TEST_F(Gauges, GaugesThatStayWhereTheyWereAreDrawnWholeAgain) {
    SentenceParts s = southern();
    s.heading = " 90";
    s.speed = "100";
    s.height = "    0";
    s.dimension = "4";
    feed(s);
    p.screen.clear_rect(26, 100, 49, 150);    // part of the speed bar
    p.screen.clear_rect(610, 20, 620, 25);    // part of the needle
    p.screen.clear_rect(470, 130, 480, 140);  // part of the height marker
    feed(s);
    expect_bar(119);
    EXPECT_TRUE(row_is(23, 602, 630, true));
    EXPECT_TRUE(row_is(135, 469, 492, true));
    EXPECT_EQ(lit_marker_rows(), 1);
}

TEST_F(Gauges, PlotModeOneDrawsNoNeedleButTheNorthMark) {
    p.config.plot_mode = 1;
    heading(" 90");
    heading(" 45");
    EXPECT_FALSE(p.panel.needle_tip.has_value());
    for (int y = 8; y < 40; ++y) EXPECT_TRUE(row_is(y, 570, 639, false)) << y;
    EXPECT_EQ(text(1, 76, 1), "N");
}

}  // namespace
}  // namespace orbiline
