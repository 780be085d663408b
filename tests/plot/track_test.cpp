#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "control/sentence.h"
#include "plot_fixture.h"
#include "support/sentences.h"

namespace orbiline::testing {
namespace {

// ---- the first fix ----------------------------------------------------------------------------

class TrackStart : public PlotTest {
  protected:
    void SetUp() override {
        PlotTest::SetUp();
        fix_waiting_at(1, 259, 112);
    }
    void receive(const std::string& latitude) {
        SentenceParts parts;
        parts.latitude = latitude;
        p.current_line = make_sentence(parts);
        read_receiver_sentence(p);
        plot_fix(p);
    }
};

TEST_F(TrackStart, WaitsForANorthernLatitude) {
    const PixelSet before = lit_in_area();
    for (const char* latitude : {"S3540123", "        ", "E3540123"}) {
        receive(latitude);
        EXPECT_EQ(p.plot.waiting_for_first_fix, 1) << latitude;
    }
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(lit_in_area(), before);
    EXPECT_EQ(track(), Pixel(0, 0));
    EXPECT_EQ(p.plot.pixels_per_second_lat, 0);
}

TEST_F(TrackStart, FirstNorthernFixStartsAtTheStartPosition) {
    receive("S3540123");
    receive("N3540123");
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(p.plot.waiting_for_first_fix, 0);
    EXPECT_EQ(p.plot.factors_ready, 1);
    EXPECT_NEAR(p.plot.pixels_per_second_lat, 1.078475, 5e-7);
    EXPECT_EQ(p.plot.ref_lat_seconds, p.fix.lat_total_seconds);
    EXPECT_EQ(p.plot.ref_lon_seconds, p.fix.lon_total_seconds);
    EXPECT_EQ(track(), Pixel(259, 112));
    EXPECT_EQ(p.plot.cursor_shown, 1);
    // the start marker, a circle of radius 3, around the marker over the point
    EXPECT_TRUE(p.screen.pixel(256, 112));
    EXPECT_TRUE(p.screen.pixel(262, 112));
    // the next sentence, 20 seconds east, takes the marker away: the first point stays, lit
    p.fix.lon_total_seconds += 20;
    receive("N3540123");
    EXPECT_EQ(track(), Pixel(285, 112));
    EXPECT_TRUE(p.screen.pixel(259, 112));
    EXPECT_FALSE(p.screen.pixel(257, 110));
    EXPECT_FALSE(p.screen.pixel(261, 114));
    EXPECT_EQ(host.beeps, 1);
}

TEST_F(TrackStart, StartsUnderAViewWithoutDrawingOverIt) {
    p.satellites.sky_plot_shown = 1;
    const PixelSet before = lit_in_area();
    receive("N3540123");
    EXPECT_EQ(p.plot.waiting_for_first_fix, 0);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(track(), Pixel(259, 112));
    EXPECT_EQ(lit_in_area(), before);
}

TEST_F(TrackStart, AfterTheStartEveryHemisphereIsPlotted) {
    receive("N3540123");
    p.fix.lon_total_seconds += 10;  // 10 seconds east at 1.293 pixels per second
    receive("S3540123");
    EXPECT_EQ(track(), Pixel(272, 112));
    EXPECT_EQ(host.beeps, 1);
}

// ---- edge limits and scrolling ------------------------------------------------------------

struct LimitCase {
    int x, y;              // where the fix maps from the reference at (300, 100)
    int drawn_x, drawn_y;  // where it is drawn
};

class Limits : public PlotTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, ScrollOnlyBeyondTheEdges) {
    const LimitCase& c = GetParam();
    start_unit_track(300, 100);
    plot_at(c.x, c.y);
    EXPECT_EQ(track(), Pixel(c.drawn_x, c.drawn_y));
    const bool scrolled = c.x != c.drawn_x || c.y != c.drawn_y;
    EXPECT_EQ(origin(), scrolled ? Pixel(c.drawn_x, c.drawn_y) : Pixel(300, 100));
    EXPECT_TRUE(p.screen.pixel(c.drawn_x, c.drawn_y));
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Limits,
    ::testing::Values(LimitCase{58, 100, 58, 100}, LimitCase{57, 100, 108, 100},
                      LimitCase{460, 100, 460, 100}, LimitCase{461, 100, 410, 100},
                      LimitCase{300, 27, 300, 27}, LimitCase{300, 26, 300, 61},
                      LimitCase{300, 196, 300, 196}, LimitCase{300, 197, 300, 162},
                      LimitCase{459, 197, 459, 162}));

struct MoveCase {
    const char* name;
    int x, y;                // where the fix maps before the scroll
    int bx1, by1, bx2, by2;  // the block that moves
    int dest_x, dest_y;      // where it goes
    int shift_x, shift_y;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class Moves : public PlotTest, public ::testing::WithParamInterface<MoveCase> {};

// Marks two corners of the block that should move and one pixel of the strip that should be
// lost, then checks that exactly the moved marks and the new point's marker are left.
TEST_P(Moves, BlockLandsWhereTheTableSays) {
    const MoveCase& c = GetParam();
    start_unit_track(300, 100);
    p.plot.cursor_shown = 0;
    p.screen.set_point(c.bx1 + 2, c.by1 + 2);
    p.screen.set_point(c.bx2 - 2, c.by2 - 2);
    const int lost_x = c.shift_x < 0 ? 60 : c.shift_x > 0 ? 458 : 300;
    const int lost_y = c.shift_y < 0 ? 28 : c.shift_y > 0 ? 195 : 140;
    p.screen.set_point(lost_x, lost_y);

    plot_at(c.x, c.y);

    const int nx = c.x + c.shift_x, ny = c.y + c.shift_y;
    EXPECT_EQ(track(), Pixel(nx, ny));
    EXPECT_EQ(origin(), Pixel(nx, ny));
    PixelSet expected = marker_at(nx, ny);
    expected.insert({c.dest_x + 2, c.dest_y + 2});
    expected.insert({c.dest_x + (c.bx2 - c.bx1) - 2, c.dest_y + (c.by2 - c.by1) - 2});
    EXPECT_EQ(lit_in_area(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EightMoves, Moves,
    ::testing::Values(MoveCase{"right", 470, 100, 107, 25, 462, 198, 56, 25, -51, 0},
                      MoveCase{"left", 50, 100, 56, 25, 411, 198, 107, 25, 51, 0},
                      MoveCase{"top", 300, 20, 56, 25, 462, 163, 56, 60, 0, 35},
                      MoveCase{"bottom", 300, 205, 56, 60, 462, 198, 56, 25, 0, -35},
                      MoveCase{"right_top", 470, 20, 107, 25, 462, 163, 56, 60, -51, 35},
                      MoveCase{"right_bottom", 470, 205, 107, 60, 462, 198, 56, 25, -51, -35},
                      MoveCase{"left_top", 50, 20, 56, 25, 411, 163, 107, 60, 51, 35},
                      MoveCase{"left_bottom", 50, 205, 56, 60, 411, 198, 107, 25, 51, -35}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotTest, ScrollMovesTheTrackAndRestoresTheGrid) {
    start_unit_track(300, 100);
    plot_at(300, 100);
    plot_at(461, 100);
    EXPECT_EQ(track(), Pixel(410, 100));
    EXPECT_EQ(origin(), Pixel(410, 100));
    EXPECT_EQ(p.plot.ref_lon_seconds, p.fix.lon_total_seconds);
    EXPECT_EQ(p.plot.ref_lat_seconds, p.fix.lat_total_seconds);
    // the earlier point, put back from under its marker, moved with the picture
    PixelSet expected = marker_at(410, 100);
    expected.insert({249, 100});
    EXPECT_EQ(lit_in_area(), expected);
    // the grid is dotted in step again, the moved dots erased: row 59 from x 55 as at start
    for (int x = 55; x < 120; ++x) EXPECT_EQ(p.screen.pixel(x, 59), (x - 55) % 4 < 2) << x;
    // the next fix at the same place is drawn at the new reference point without scrolling
    plot_at(410, 100);
    EXPECT_EQ(track(), Pixel(410, 100));
    EXPECT_TRUE(p.screen.pixel(249, 100));
}

// A point more than one square out is drawn outside the frame without a marker; the marker of
// the point before is not put back over the moved picture, and the next sentence scrolls on.
TEST_F(PlotTest, FarPointScrollsOnOneSquareEachSentence) {
    start_unit_track(300, 100);
    plot_at(300, 100);
    plot_at(520, 100);
    EXPECT_EQ(track(), Pixel(469, 100));
    EXPECT_EQ(p.plot.cursor_shown, 0);
    EXPECT_TRUE(p.screen.pixel(469, 100));
    EXPECT_EQ(lit_in_area(), PixelSet({{249, 100}}));

    plot_fix(p);  // the same fix again
    EXPECT_EQ(track(), Pixel(418, 100));
    EXPECT_EQ(origin(), Pixel(418, 100));
    PixelSet expected = marker_at(418, 100);
    expected.insert({198, 100});
    EXPECT_EQ(lit_in_area(), expected);
}

TEST_F(PlotTest, PixelsBeyondSixteenBitsStayOffScreen) {
    start_unit_track(300, 100);
    p.plot.pixels_per_second_lon = 1000;
    plot_at(300, 100);
    p.fix.lon_total_seconds = kRefSeconds + 100;  // 100000 pixels east
    plot_fix(p);
    EXPECT_EQ(track(), Pixel(32767 - 51, 100));
    EXPECT_EQ(lit_in_area(), PixelSet({{249, 100}}));
    plot_fix(p);  // the same fix maps to the reference point, still beyond the edge
    EXPECT_EQ(track(), Pixel(32767 - 102, 100));
    EXPECT_EQ(origin(), Pixel(32767 - 102, 100));
    EXPECT_EQ(lit_in_area(), PixelSet({{198, 100}}));
}

// ---- the other views -----------------------------------------------------------------------

TEST_F(PlotTest, WhileAViewIsShownPositionsAreComputedButNotDrawn) {
    start_unit_track(300, 100);
    plot_at(300, 100);
    p.plot.cursor_shown = 0;  // as the view does when it opens
    p.satellites.sky_plot_shown = 1;
    const PixelSet before = lit_in_area();
    plot_at(470, 100);
    EXPECT_EQ(track(), Pixel(470, 100));
    EXPECT_EQ(origin(), Pixel(300, 100));
    EXPECT_EQ(lit_in_area(), before);
    EXPECT_EQ(p.plot.cursor_shown, 0);

    p.satellites.sky_plot_shown = 0;
    p.page.waypoint_page_shown = 1;
    plot_fix(p);
    EXPECT_EQ(lit_in_area(), before);

    p.page.waypoint_page_shown = 0;
    plot_fix(p);  // the view closed: the same fix now scrolls
    EXPECT_EQ(track(), Pixel(419, 100));
    EXPECT_EQ(origin(), Pixel(419, 100));
}

TEST_F(PlotTest, ViewShownFollowsBothFlags) {
    EXPECT_FALSE(view_shown(p));
    p.satellites.sky_plot_shown = 1;
    EXPECT_TRUE(view_shown(p));
    p.satellites.sky_plot_shown = 0;
    p.page.waypoint_page_shown = 1;
    EXPECT_TRUE(view_shown(p));
}

// A fix on the marker's own pixel draws the marker again whole, whatever was drawn into its box
// meanwhile, and the pixels left when it moves on are those of a run without the repeated fix.
TEST_F(PlotTest, MarkerThatStaysIsWholeAndLeavesTheSamePixelsWhenItMoves) {
    Program q{host};
    init_ellipsoid(q.plot);
    draw_screen_frame(q);
    for (Program* r : {&p, &q}) {
        PlotState& s = r->plot;
        s.waiting_for_first_fix = 0;
        s.factors_ready = 1;
        s.pixels_per_second_lon = s.pixels_per_second_lat = 1;
        s.origin_x = s.track_x = 300;
        s.origin_y = s.track_y = 101;
        s.ref_lat_seconds = s.ref_lon_seconds = kRefSeconds;
    }
    const auto plot = [this](Program& r, int x, int y) {
        r.fix.lon_total_seconds = r.plot.ref_lon_seconds + static_cast<float>(x - r.plot.origin_x);
        r.fix.lat_total_seconds = r.plot.ref_lat_seconds - static_cast<float>(y - r.plot.origin_y);
        plot_fix(r);
    };
    plot(p, 299, 101);
    plot(q, 299, 101);
    p.screen.clear_rect(297, 99, 299, 100);  // part of the marker wiped
    p.screen.set_point(300, 102);            // and a pixel lit inside its box
    plot(p, 299, 101);
    EXPECT_EQ(p.screen.save_block(297, 99, 301, 103).pixels, p.plot.cursor_marker.pixels);
    plot(p, 305, 101);
    plot(q, 305, 101);
    EXPECT_EQ(std::memcmp(p.screen.plane(), q.screen.plane(), kBytesPerRow * kScreenHeight), 0);
    EXPECT_TRUE(p.screen.pixel(299, 101)) << "the track point stays when the marker moves on";
}

TEST_F(PlotTest, MarkerOnlyWhereItsBoxFitsTheFrame) {
    struct Case {
        int x, y;
        bool marker;
    } cases[] = {{57, 100, true}, {56, 100, false}, {461, 100, true}, {462, 100, false},
                 {300, 26, true}, {300, 25, false}, {300, 197, true}, {300, 198, false}};
    for (const Case& c : cases) {
        p.plot.cursor_shown = 0;
        p.plot.track_x = static_cast<std::int16_t>(c.x);
        p.plot.track_y = static_cast<std::int16_t>(c.y);
        draw_cursor(p.screen, p.plot);
        EXPECT_EQ(p.plot.cursor_shown, c.marker ? 1 : 0) << c.x << "," << c.y;
        if (c.marker) {
            EXPECT_TRUE(p.screen.pixel(c.x - 2, c.y + 2)) << c.x << "," << c.y;
            p.screen.clear_rect(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
        }
    }
}

}  // namespace
}  // namespace orbiline::testing
