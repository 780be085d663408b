// The function-key table at work: keys pressed between and during fix updates of a replay.
#include "control/commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "control/fix_update.h"
#include "control/program.h"
#include "control/startup.h"
#include "control/views.h"
#include "support/fake_host.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

// A fake host that can also hand over a key from inside a fix update, when a condition holds.
class HookedHost : public FakeHost {
  public:
    bool poll_key(Key& key) override {
        if (hook && hook(key)) return true;
        return FakeHost::poll_key(key);
    }
    std::function<bool(Key&)> hook;
};

class KeyTable : public ::testing::Test {
  protected:
    void SetUp() override {
        initialise_settings(p);
        p.config.start_x = 259;
        p.config.start_y = 112;
        p.plot.origin_x = 259;
        p.plot.origin_y = 112;
        draw_screen_frame(p);
        attach_commands(p);
    }
    void sentence() {
        p.current_line = testing::make_sentence();
        read_receiver_sentence(p);
        update_fix(p);
        p.key_events.check();
    }
    void press(int n) { host.press(Key::function(n)); }
    bool sky() const { return p.satellites.sky_plot_shown != 0; }
    bool page() const { return p.page.waypoint_page_shown != 0; }
    bool receiver() const { return p.receiver.receiver_page_shown != 0; }
    // The key of the view shown, 0 for the track.
    int shown_view() const { return receiver() ? 4 : sky() ? 8 : page() ? 9 : 0; }

    HookedHost host;
    Program p{host};
};

TEST_F(KeyTable, StartUpArmsAllButTheViewKeys) {
    using S = KeyEvents::State;
    for (int n : {1, 2, 3, 5, 6, 7, 10}) EXPECT_EQ(p.key_events.state(n), S::Armed) << n;
    for (int n : {4, 8, 9}) EXPECT_EQ(p.key_events.state(n), S::Disarmed) << n;
}

TEST_F(KeyTable, ViewKeysBeforeTheFirstSentenceAreIgnored) {
    press(8);
    press(9);
    p.key_events.check();
    sentence();
    EXPECT_FALSE(sky());
    EXPECT_FALSE(page());
}

TEST_F(KeyTable, F9WhileTheSkyPlotIsShownWaitsAndIsForgotten) {
    sentence();
    press(8);
    sentence();
    ASSERT_TRUE(sky());
    press(9);
    sentence();
    sentence();
    EXPECT_FALSE(page());  // F9 is not armed while the sky plot is shown
    press(8);              // closing the sky plot drops the waiting F9
    sentence();
    EXPECT_FALSE(sky());
    sentence();
    EXPECT_FALSE(page());
    press(9);  // a press after the close opens the page after the next detail update
    sentence();
    EXPECT_TRUE(page());
}

TEST_F(KeyTable, HeldDisplayDelaysTheViewKeys) {
    sentence();
    press(1);
    sentence();
    ASSERT_EQ(p.panel.hold_display, 1);
    press(9);
    sentence();
    sentence();
    EXPECT_FALSE(page());
    press(1);
    sentence();
    EXPECT_EQ(p.panel.hold_display, 0);
    EXPECT_TRUE(page());
}

TEST_F(KeyTable, HeldF9RunsBeforeHeldF8) {
    sentence();
    press(1);
    sentence();
    ASSERT_EQ(p.panel.hold_display, 1);
    press(8);
    press(9);
    sentence();
    press(1);
    sentence();
    EXPECT_TRUE(page());  // F9 is armed first and runs at the check point after it
    EXPECT_FALSE(sky());
    EXPECT_EQ(p.key_events.state(8), KeyEvents::State::Held);
    EXPECT_FALSE(p.key_events.pending(8));  // F8's press was dropped with its disarming
    sentence();
    EXPECT_FALSE(sky());
}

TEST_F(KeyTable, F4OpensAndClosesTheReceiverPage) {
    sentence();
    press(4);
    sentence();
    ASSERT_TRUE(receiver());
    EXPECT_EQ(p.screen.read_text(5, 8, 6), "Fix 3D");
    EXPECT_TRUE(view_shown(p));  // the track is not drawn meanwhile
    press(4);
    sentence();
    EXPECT_FALSE(receiver());
    EXPECT_EQ(p.screen.read_text(5, 8, 6), "      ");
    EXPECT_FALSE(view_shown(p));
}

// Each view key is armed only while neither of the other views is shown: a press of another
// view's key waits, and is dropped when the shown view is closed.
TEST_F(KeyTable, OneViewAtATimeWhateverTheOrder) {
    const int views[] = {4, 8, 9};
    for (int open : views) {
        for (int other : views) {
            if (other == open) continue;
            SCOPED_TRACE(::testing::Message() << "F" << open << " then F" << other);
            sentence();
            press(open);
            sentence();
            ASSERT_EQ(shown_view(), open);
            press(other);
            sentence();
            sentence();
            EXPECT_EQ(shown_view(), open);
            press(open);  // closing drops the waiting press
            sentence();
            EXPECT_EQ(shown_view(), 0);
            sentence();
            EXPECT_EQ(shown_view(), 0);
            press(other);
            sentence();
            EXPECT_EQ(shown_view(), other);
            press(other);
            sentence();
            ASSERT_EQ(shown_view(), 0);
        }
    }
}

TEST_F(KeyTable, HeldDisplayDelaysF4AndHoldsThePage) {
    sentence();
    press(1);
    sentence();
    press(4);
    sentence();
    EXPECT_FALSE(receiver());
    press(1);
    sentence();
    ASSERT_TRUE(receiver());
    const std::string shown = p.screen.read_text(8, 8, 20);
    press(1);
    sentence();  // held: the page is not refreshed
    p.screen.set_cursor(8, 8);
    p.screen.print("xxxx");
    sentence();
    EXPECT_EQ(p.screen.read_text(8, 8, 4), "xxxx");
    press(1);
    sentence();
    EXPECT_EQ(p.screen.read_text(8, 8, 20), shown);  // refreshed again
}

// At a prompt F4 types its soft-key text, as it always did, instead of opening the page.
TEST_F(KeyTable, F4AtAPromptTypesItsSoftKeyText) {
    p.key_events.set_soft_key(4, "0.5\r");
    sentence();
    bool given = false;
    host.hook = [&](Key& key) {
        if (given || !p.screen.input_cursor()) return false;  // the scale prompt is open
        given = true;
        key = Key::function(4);
        return true;
    };
    press(3);
    sentence();
    EXPECT_TRUE(given);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 0.5f);
    sentence();
    sentence();
    EXPECT_FALSE(receiver());
}

TEST_F(KeyTable, F5RunsInsideTheDetailUpdate) {
    p.config.operating_mode = 1;  // the log key acts in live mode only
    p.channel.open_output(2, "/dev/null");
    p.recording.log_paused = 1;
    sentence();  // the first fix: writing
    ASSERT_EQ(p.recording.log_paused, 0);
    bool pressed = false, ran_while_drawing = false;
    host.hook = [&](Key& key) {
        const bool drawing = p.key_events.state(1) == KeyEvents::State::Held;
        if (drawing && pressed && p.recording.log_paused == 1) ran_while_drawing = true;
        if (!drawing || pressed) return false;
        pressed = true;
        key = Key::function(5);
        return true;
    };
    sentence();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(ran_while_drawing);
}

TEST_F(KeyTable, F10EndsInsideTheDetailUpdate) {
    sentence();
    bool pressed = false;
    host.hook = [&](Key& key) {
        if (pressed || p.key_events.state(1) != KeyEvents::State::Held) return false;
        pressed = true;
        key = Key::function(10);
        return true;
    };
    EXPECT_THROW(sentence(), ProgramEnd);
    using S = KeyEvents::State;
    for (int n : {1, 3, 5, 8, 10}) EXPECT_EQ(p.key_events.state(n), S::Disarmed) << n;
}

TEST_F(KeyTable, KeysPressedWhileDrawingRunAfterIt) {
    sentence();
    bool pressed = false;
    bool ran_early = false;
    host.hook = [&](Key& key) {
        const bool drawing = p.key_events.state(1) == KeyEvents::State::Held;
        if (drawing && pressed && p.panel.speed_factor != 1) ran_early = true;
        if (!drawing || pressed) return false;
        pressed = true;
        key = Key::function(6);
        return true;
    };
    sentence();
    EXPECT_FALSE(ran_early);
    EXPECT_NE(p.panel.speed_factor, 1);  // ran right after the detail update
}

}  // namespace
}  // namespace orbiline
