#include "control/fix_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "status/status_panel.h"
#include "support/panel_fixture.h"

namespace orbiline {
namespace {

using testing::SentenceParts;

class FixUpdate : public PanelFixture, public ::testing::Test {
  protected:
    // Sentence n of a run that moves east and turns: every status text and gauge changes.
    static SentenceParts moving(int n) {
        SentenceParts s = southern();
        s.longitude = n % 2 == 0 ? "E15112000" : "E00000000";
        s.latitude = n % 2 == 0 ? "S3352000" : "S0000000";
        s.heading = n % 2 == 0 ? " 90" : "  0";
        s.speed = n % 2 == 0 ? "100" : " 50";
        s.height = n % 2 == 0 ? "  600" : "    0";
        s.date_time = n % 2 == 0 ? "9601153101010" : "9601153202020";
        return s;
    }
    // True when the sentence's detail update ran: the needle points the sentence's way.
    bool detail_ran_for(const SentenceParts& s) const {
        return p.panel.needle_tip && p.panel.needle_tip->y == (s.heading == " 90" ? 23 : 10);
    }
    void live_without_log() {
        p.config.operating_mode = 1;
        p.recording.log_paused = 1;
    }
};

struct CatchUpCase {
    const char* name;
    bool live;
    float count;
    int skipped;  // fix updates in a row without the detail update
};

class CatchUp : public FixUpdate, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(CatchUp, SkipsTheDetailUpdateWhileCatchingUpInLiveModeOnly) {
    const CatchUpCase& c = GetParam();
    if (c.live) live_without_log();
    p.panel.catch_up_count = c.count;
    for (int n = 0; n < c.skipped + 2; ++n) {
        const SentenceParts s = moving(n);
        feed(s);
        EXPECT_EQ(detail_ran_for(s), n >= c.skipped) << "update " << n + 1;
        EXPECT_EQ(text(5, 4, 3), s.speed) << "status rows follow every sentence";
    }
    if (c.live) {
        EXPECT_LE(p.panel.catch_up_count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CatchUp,
                         ::testing::Values(CatchUpCase{"Live12_7", true, 12.7f, 12},
                                           CatchUpCase{"Live1", true, 1.0f, 0},
                                           CatchUpCase{"Live2", true, 2.0f, 1},
                                           CatchUpCase{"LiveZero", true, 0, 0},
                                           CatchUpCase{"Replay12_7", false, 12.7f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixUpdate, ReplayLowersTheCountWithoutSkipping) {
    p.panel.catch_up_count = 3.5f;
    feed(moving(0));
    feed(moving(1));
    EXPECT_FLOAT_EQ(p.panel.catch_up_count, 1.5f);
}

// While F1 holds the display the status rows follow every sentence and the detail pieces stand.
TEST_F(FixUpdate, HeldDisplayKeepsLocatorAndGaugesWhileRowsChange) {
    p.time.japan_time = 0;
    feed(moving(0));
    const std::string locator = text(2, 40, 9);
    EXPECT_EQ(locator, "GL=QF56OD");
    const int bar_top = p.panel.bar_top;
    toggle_hold(p.panel);
    EXPECT_EQ(p.panel.hold_display, 1);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const SentenceParts s = moving(n);
        feed(s);
        EXPECT_EQ(text(3, 1, 20),
                  "Position=S" + std::string(n % 2 == 0 ? "33:52" : " 0: 0") + ": 0.0");
        EXPECT_EQ(text(5, 4, 3), s.speed);
        EXPECT_EQ(text(5, 60, 5), s.height);
        EXPECT_EQ(text(2, 27, 8), n % 2 == 0 ? "10:10:10" : "20:20:20");
        EXPECT_EQ(text(2, 40, 9), locator);
        EXPECT_EQ(p.panel.bar_top, bar_top);
        EXPECT_EQ(p.panel.needle_tip->y, 23);
    }
    toggle_hold(p.panel);
    EXPECT_EQ(p.panel.hold_display, 0);
    feed(moving(1));
    EXPECT_EQ(text(2, 40, 9), "GL=JJ00AA");
    EXPECT_TRUE(detail_ran_for(moving(1)));
}

// A view key pressed at any time runs only right after a detail update, never while the display
// is held, and is held again when the fix update ends.
TEST_F(FixUpdate, ViewKeysRunOnlyRightAfterADetailUpdate) {
    std::vector<std::string> seen;  // the locator on screen each time the F9 command runs
    p.key_events.on_key(9, [&] { seen.push_back(text(2, 40, 9)); });
    p.key_events.hold(9);
    toggle_hold(p.panel);
    ASSERT_TRUE(p.key_events.press(9));
    feed(moving(0));
    feed(moving(1));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(p.key_events.state(9), KeyEvents::State::Held);
    toggle_hold(p.panel);
    feed(moving(0));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "GL=QF56OD");
    EXPECT_EQ(p.key_events.state(9), KeyEvents::State::Held);
}

TEST_F(FixUpdate, HeldDetailKeysRunRightAfterTheDetailUpdate) {
    // F6 pressed while held runs once the detail update has armed it again: the bar of this
    // update still shows kilometres per hour, the next sentence shows knots.
    p.key_events.on_key(6, [&] { toggle_speed_unit(p.panel); });
    p.key_events.on_key(1, [&] { toggle_hold(p.panel); });
    p.key_events.arm(6);
    p.key_events.arm(1);
    p.key_events.hold(6);
    ASSERT_TRUE(p.key_events.press(6));
    feed(moving(0));
    EXPECT_EQ(p.panel.bar_top, 119);
    EXPECT_NE(p.panel.speed_factor, 1.0f);
    EXPECT_EQ(p.key_events.state(6), KeyEvents::State::Armed);
    EXPECT_EQ(text(4, 1, 6), "Speed ");
    feed(moving(0));
    EXPECT_EQ(text(4, 1, 6), "Speed*");
}

TEST_F(FixUpdate, ViewKeysArmOnlyWhileTheOtherViewIsClosed) {
    struct Case {
        std::int16_t sky, page;
        bool f8_armed, f9_armed;
    };
    for (const Case& c :
         {Case{0, 0, true, true}, Case{1, 0, true, false}, Case{0, 1, false, true}}) {
        p.satellites.sky_plot_shown = c.sky;
        p.page.waypoint_page_shown = c.page;
        std::vector<int> ran;
        p.key_events.on_key(8, [&] { ran.push_back(8); });
        p.key_events.on_key(9, [&] { ran.push_back(9); });
        p.key_events.hold(8);
        p.key_events.hold(9);
        p.key_events.press(8);
        p.key_events.press(9);
        feed(moving(0));
        EXPECT_EQ(std::count(ran.begin(), ran.end(), 8), c.f8_armed ? 1 : 0) << c.sky << c.page;
        EXPECT_EQ(std::count(ran.begin(), ran.end(), 9), c.f9_armed ? 1 : 0) << c.sky << c.page;
        p.satellites.sky_plot_shown = 0;
        p.page.waypoint_page_shown = 0;
    }
}

}  // namespace
}  // namespace orbiline
