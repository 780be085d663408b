/*
 * Drives new_scale through its whole prompt on a host that types queued answers, then checks the
 * scale, the picture and the state left for the next plot_fix. The fixture leaves the track
 * waiting for its first fix at scale 10; tests that need a running track call track_at_300_100
 * first. Accepting a scale makes the latest point the new reference, so the track goes on from
 * there with new pixel factors. The time spent at the prompt is handed on in catch_up_count.
 */
#include <gtest/gtest.h>

#include <string>

#include "plot_fixture.h"

namespace orbiline::testing {
namespace {

class NewScale : public PlotTest {
  protected:
    void SetUp() override {
        PlotTest::SetUp();
        fix_waiting_at(10, 259, 112);
        p.key_events.arm(3);
        host.set_seconds(12 * 3600);
    }
    // The track running at scale 10, the latest point drawn at (300, 100).
    void track_at_300_100() {
        p.plot.origin_x = 300;
        p.plot.origin_y = 100;
        // The latitude has to be northern, or plot_fix would go on waiting. The first accepted fix
        // is drawn at the origin, which is why setting the origin places the track.
        p.fields.set(2, "N3540123");
        decode_receiver_sentence(p.fields, p.display_fix);
        plot_fix(p);
        // A failed ASSERT leaves only this helper; the calling test still runs on.
        ASSERT_EQ(track(), Pixel(300, 100));
    }
    // The prompt owns columns 1 to 58 of row 2: 22 for its text and 36 for the answer.
    std::string prompt_row() const { return p.screen.read_text(2, 1, 58); }
};

TEST_F(NewScale, AsksAgainUntilTheScaleIsAboveZero) {
    // 1E39 and 1E-50 are no 32-bit scale: infinite, and nothing above 0
    host.answers = {"0", "abc", "-3", "1E39", "1E-50", "2.5"};
    new_scale(p);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 2.5f);
    // One beep for each refused answer and none for the accepted one.
    EXPECT_EQ(host.beeps, 5);
    EXPECT_EQ(prompt_row(), std::string("Plot SCALE (km/GRID) =2.5").append(33, ' '));
    EXPECT_EQ(p.screen.read_text(3, 1, 58), std::string(58, ' '));
}

TEST_F(NewScale, ALongAnswerStaysInThePromptStrip) {
    p.screen.set_cursor(2, 62);
    p.screen.print("[Writing]");
    // Of the 43 characters typed, 7 do not fit and each beeps. The lost ones are trailing zeros,
    // so the value is still 2.5.
    host.answers = {"2.5" + std::string(40, '0')};  // 36 characters fit after the prompt
    new_scale(p);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 2.5f);
    EXPECT_EQ(prompt_row(), "Plot SCALE (km/GRID) =2.5" + std::string(33, '0'));
    EXPECT_EQ(p.screen.read_text(2, 59, 12), "   [Writing]");
    EXPECT_EQ(host.beeps, 7);
}

TEST_F(NewScale, ThrowsAwayKeysPressedBeforeThePrompt) {
    // If this stayed in the buffer, the scale would become 7 and the queued answer would not be
    // needed.
    host.type("7\r");
    host.answers = {"2.5"};
    new_scale(p);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 2.5f);
}

TEST_F(NewScale, RestartsThePictureAtTheLatestPoint) {
    track_at_300_100();
    const float pixels_at_10 = p.plot.pixels_per_second_lon;
    p.screen.set_point(200, 150, 14);  // an older track point
    p.screen.set_cursor(10, 20);
    host.answers = {"2.5"};
    new_scale(p);

    EXPECT_EQ(p.plot.cursor_shown, 0);
    EXPECT_EQ(p.screen.cursor_row(), 10);
    EXPECT_EQ(p.screen.cursor_col(), 20);
    EXPECT_FALSE(p.screen.pixel(200, 150));
    EXPECT_TRUE(p.screen.pixel(297, 100));  // the circle where the new scale begins
    EXPECT_TRUE(p.screen.pixel(303, 100));
    EXPECT_TRUE(p.screen.pixel(55, 59));  // the grid is back
    EXPECT_FLOAT_EQ(p.plot.pixels_per_second_lon, 4 * pixels_at_10);
    EXPECT_EQ(origin(), Pixel(300, 100));
    EXPECT_EQ(p.plot.ref_lon_seconds, p.fix.lon_total_seconds);
    // the next fix, 100 seconds east, moves 4 times as far as at scale 10 (12.9 pixels)
    p.fix.lon_total_seconds += 100;
    plot_fix(p);
    // 100 seconds at 4 * 0.1293095 pixels is 51.7, so x goes from 300 to 352.
    EXPECT_EQ(track(), Pixel(352, 100));
}

TEST_F(NewScale, WhileAViewIsShownOnlyTheScaleAndReferenceChange) {
    track_at_300_100();
    p.plot.cursor_shown = 0;
    p.page.waypoint_page_shown = 1;
    p.fix.lon_total_seconds += 100;
    plot_fix(p);  // computed, not drawn
    const PixelSet before = lit_in_area();
    host.answers = {"5"};
    new_scale(p);
    EXPECT_EQ(lit_in_area(), before);
    // The undrawn fix had moved the track 12.9 pixels to x 313, and the new reference is that
    // point, not the last one drawn.
    EXPECT_EQ(origin(), track());
    EXPECT_EQ(p.plot.ref_lon_seconds, p.fix.lon_total_seconds);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 5);
}

// Before the first fix there is no latest point: the start position stays the reference, and
// nothing is drawn at the corner of the screen.
TEST_F(NewScale, BeforeTheFirstFixTheStartPositionStays) {
    // The track is still at (0, 0) here, so a circle drawn around it would show in this block.
    const PixelBlock corner = p.screen.save_block(0, 0, 7, 7);
    host.answers = {"2.5"};
    new_scale(p);
    EXPECT_EQ(origin(), Pixel(259, 112));
    EXPECT_EQ(p.screen.save_block(0, 0, 7, 7).pixels, corner.pixels);
    p.fields.set(2, "N3540123");
    decode_receiver_sentence(p.fields, p.display_fix);
    plot_fix(p);
    EXPECT_EQ(track(), Pixel(259, 112));
    EXPECT_NEAR(p.plot.pixels_per_second_lon, 4 * 0.1293095, 5e-7);
}

TEST_F(NewScale, KeepsItsOwnKeyDisarmedWhileAsking) {
    host.answers = {"1"};
    // Starts as Armed so that the test fails if the prompt never waits and the callback is not
    // run.
    KeyEvents::State during = KeyEvents::State::Armed;
    host.during_prompt = [&] { during = p.key_events.state(3); };
    new_scale(p);
    EXPECT_EQ(during, KeyEvents::State::Disarmed);
    EXPECT_EQ(p.key_events.state(3), KeyEvents::State::Armed);
}

struct DurationCase {
    int asked, answered;  // seconds since midnight
    float seconds;
    int beeps;
};

class PromptDuration : public NewScale, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(PromptDuration, CatchUpCountHoldsTheSecondsAsked) {
    const DurationCase& c = GetParam();
    host.set_seconds(c.asked);
    host.answer_time = c.answered;
    host.answers = {"1"};
    new_scale(p);
    EXPECT_FLOAT_EQ(p.panel.catch_up_count, c.seconds);
    EXPECT_EQ(host.beeps, c.beeps);
}

// Beeps begin only above 60 seconds. The last two cases cross midnight, where a day is added: 10 -
// 86390 + 86400 = 20.
INSTANTIATE_TEST_SUITE_P(Clock, PromptDuration,
                         ::testing::Values(DurationCase{43200, 43230, 30, 0},
                                           DurationCase{43200, 43260, 60, 0},
                                           DurationCase{43200, 43261, 61, 2},
                                           DurationCase{86390, 10, 20, 0},
                                           DurationCase{86370, 40, 70, 2}));

TEST_F(PlotTest, ClearPlotAreaLeavesOnlyTheGrid) {
    p.screen.set_point(200, 150, 14);
    // lit_in_area skips grid lines, so this stray pixel needs its own check. Its offset from the
    // frame is 2, a gap; y 28 has offset 4 and starts the next dot.
    p.screen.set_point(106, 26, 14);  // between two dots of a grid line
    clear_plot_area(p.screen, p.plot);
    EXPECT_TRUE(lit_in_area().empty());
    EXPECT_FALSE(p.screen.pixel(106, 26));
    EXPECT_TRUE(p.screen.pixel(106, 28));
    EXPECT_TRUE(p.screen.pixel(463, 100));
}

}  // namespace
}  // namespace orbiline::testing
