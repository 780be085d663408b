// Function-key events: armed, held and disarmed keys, check points, nested and failing handlers.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/keyboard.h"
#include "control/program.h"
#include "platform/case_name.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

using State = KeyEvents::State;

// Uses KeyEvents without a host or program, so a key goes down just where a test calls press. The
// log shows which handlers ran and in what order.
struct KeyEventsTest : ::testing::Test {
    KeyEvents events;
    std::vector<std::string> log;

    // Key n logs its number when its handler runs, then does `also`.
    void attach(int n, std::function<void()> also = {}) {
        // n and also are copied into the handler, which runs long after attach has returned. The
        // number is logged before also runs, so nested runs appear in the order they started.
        events.on_key(n, [this, n, also] {
            log.push_back(std::to_string(n));
            if (also) also();
        });
    }
    using Log = std::vector<std::string>;
};

// press only remembers the key; the handler waits for check. The first check uses the press up, so
// the second adds nothing.
TEST_F(KeyEventsTest, ArmedKeyRunsAtTheCheckPointOnce) {
    attach(1);
    events.arm(1);
    EXPECT_TRUE(events.press(1));
    EXPECT_TRUE(log.empty());
    events.check();
    events.check();
    EXPECT_EQ(log, Log{"1"});
}

// A held key takes presses but does not run. Presses are remembered as a flag, not counted: two
// while held give one run after arm.
TEST_F(KeyEventsTest, HeldKeyPressedTwiceRunsOnceWhenArmed) {
    attach(3);
    events.hold(3);
    EXPECT_TRUE(events.press(3));
    EXPECT_TRUE(events.press(3));
    events.check();
    EXPECT_TRUE(log.empty());
    events.arm(3);
    events.check();
    events.check();
    EXPECT_EQ(log, Log{"3"});
}

// press returns false when the key is disarmed, and the press is lost: arming later does not bring
// it back.
TEST_F(KeyEventsTest, KeyPressedWhileDisarmedThenArmedRunsNothing) {
    attach(9);
    EXPECT_FALSE(events.press(9));
    events.arm(9);
    events.check();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(events.pending(9));
}

// Going from held straight to armed would run the press; passing through disarm drops it.
TEST_F(KeyEventsTest, DisarmForgetsAPressRememberedWhileHeld) {
    attach(8);
    events.hold(8);
    events.press(8);
    events.disarm(8);
    events.arm(8);
    events.check();
    EXPECT_TRUE(log.empty());
}

TEST_F(KeyEventsTest, PendingKeysRunInKeyOrder) {
    for (int n : {1, 3, 7}) {
        attach(n);
        events.arm(n);
    }
    // Pressed as 7, 1, 3 but run as 1, 3, 7: the key number decides, not the time of the press.
    for (int n : {7, 1, 3}) events.press(n);
    events.check();
    EXPECT_EQ(log, (Log{"1", "3", "7"}));
}

// check may be called from within a handler. F3 logs itself, presses F1 and calls check, which
// runs F1 to its end before F3 goes on.
TEST_F(KeyEventsTest, HandlerRunsInsideAnotherHandlersCheckPoint) {
    attach(1);
    attach(3, [this] {
        events.press(1);  // pressed while F3's command runs
        log.push_back("3 before check");
        events.check();
        log.push_back("3 after check");
    });
    events.arm(1);
    events.arm(3);
    events.press(3);
    events.check();
    EXPECT_EQ(log, (Log{"3", "3 before check", "1", "3 after check"}));
}

TEST_F(KeyEventsTest, OwnKeyIsHeldWhileItsHandlerRuns) {
    // Starts as Disarmed, so the Held expected below can only come from a handler that ran.
    State inside = State::Disarmed;
    bool press_taken = false;
    attach(5, [&] {
        inside = events.state(5);
        press_taken = events.press(5);
        events.check();  // the running key does not start again inside itself
    });
    events.arm(5);
    events.press(5);
    // The press made during the run stays pending when this check returns; it is left for the next
    // one, so the log holds a single 5.
    events.check();
    EXPECT_EQ(inside, State::Held);
    EXPECT_TRUE(press_taken);
    EXPECT_EQ(log, Log{"5"});
    EXPECT_EQ(events.state(5), State::Armed);
    EXPECT_FALSE(events.running(5));
    events.check();  // the press made during the run
    EXPECT_EQ(log, (Log{"5", "5"}));
}

// Arming takes the key out of the held state that otherwise blocks it, so the running mark alone
// must prevent a second start. Without it, each run would press and check again without end.
TEST_F(KeyEventsTest, KeyThatArmsItselfDoesNotStartAgainInsideItsOwnRun) {
    attach(5, [this] {
        events.arm(5);
        events.press(5);
        events.check();
    });
    events.arm(5);
    events.press(5);
    events.check();
    EXPECT_EQ(log, Log{"5"});
    EXPECT_TRUE(events.pending(5));  // runs at the next check point instead
}

// What a handler does to its own key decides the key's state after the run.
struct OwnStateCase {
    const char* name;
    // Acts on key 2, the key the test attaches its handler to.
    std::function<void(KeyEvents&)> action;
    State after;
    bool press_taken_during_run;
};

void PrintTo(const OwnStateCase& c, std::ostream* os) {
    *os << c.name;
}

// A running key is held, and goes back to armed afterwards only if nothing set its state
// meanwhile. So hold_stays ends as Held although hold seems to change nothing, while
// nothing_rearms ends as Armed.
const OwnStateCase kOwnStateCases[] = {
    {"nothing_rearms", [](KeyEvents&) {}, State::Armed, true},
    {"disarm_stays", [](KeyEvents& e) { e.disarm(2); }, State::Disarmed, false},
    {"hold_stays", [](KeyEvents& e) { e.hold(2); }, State::Held, true},
    {"disarm_then_arm",
     [](KeyEvents& e) {
         e.disarm(2);
         e.arm(2);
     },
     State::Armed, true},
};

struct OwnStateTest : KeyEventsTest, ::testing::WithParamInterface<OwnStateCase> {};

TEST_P(OwnStateTest, KeyStateAfterTheRun) {
    bool taken = false;
    attach(2, [&] {
        GetParam().action(events);
        // Pressed after the action, so the result reflects the state the action left: refused
        // after disarm, taken after hold or arm.
        taken = events.press(2);
    });
    events.arm(2);
    events.press(2);
    events.check();
    EXPECT_EQ(events.state(2), GetParam().after);
    EXPECT_EQ(taken, GetParam().press_taken_during_run);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnStateTest, ::testing::ValuesIn(kOwnStateCases),
                         orbiline::testing::CaseName());

// F1's handler runs F10's through a nested check, and F10 disarms F1 while F1 is still running.
// The end of F1's run must respect that and not arm the key again.
TEST_F(KeyEventsTest, CommandOfAnotherKeyMayChangeARunningKey) {
    attach(10, [this] { events.disarm(1); });
    attach(1, [this] {
        events.press(10);
        events.check();
    });
    events.arm(1);
    events.arm(10);
    events.press(1);
    events.check();
    EXPECT_EQ(log, (Log{"1", "10"}));
    EXPECT_EQ(events.state(1), State::Disarmed);
}

// An exception leaves through check, but the key is still marked as not running and armed again,
// as after a normal return. The second press then runs the handler.
TEST_F(KeyEventsTest, FailingHandlerPassesTheExceptionAndLeavesTheKeyUsable) {
    int runs = 0;
    events.on_key(4, [&] {
        if (++runs == 1) throw std::runtime_error("disk full");
    });
    events.arm(4);
    events.press(4);
    EXPECT_THROW(events.check(), std::runtime_error);
    EXPECT_FALSE(events.running(4));
    EXPECT_EQ(events.state(4), State::Armed);
    events.press(4);
    events.check();
    EXPECT_EQ(runs, 2);
}

TEST_F(KeyEventsTest, ProgramEndFromAHandlerReachesTheCaller) {
    events.on_key(10, [] { throw ProgramEnd{0, ""}; });
    events.arm(10);
    events.press(10);
    EXPECT_THROW(events.check(), ProgramEnd);
}

// Attaching replaces the handler whose code is running. Its captured text must outlive the
// replacement, or the push_back after it would read a destroyed string. The new handler runs from
// the next press on and logs its own 6 first.
TEST_F(KeyEventsTest, HandlerMayAttachAnotherHandlerToItsOwnKey) {
    const std::string after = "still running";
    attach(6, [this, after] {
        attach(6, [this] { log.push_back("replacement"); });
        log.push_back(after);  // the running handler's own state is still there
    });
    events.arm(6);
    events.press(6);
    events.check();
    events.press(6);
    events.check();
    EXPECT_EQ(log, (Log{"6", "still running", "6", "replacement"}));
}

// The check point clears the press even with nothing to run, so a handler attached later does not
// get an old one.
TEST_F(KeyEventsTest, ArmedKeyWithoutHandlerTakesThePressAndForgetsIt) {
    events.arm(4);
    EXPECT_TRUE(events.press(4));
    events.check();
    EXPECT_FALSE(events.pending(4));
}

TEST_F(KeyEventsTest, KeyNumbersOutsideOneToTenAreIgnored) {
    // The numbers just outside the range at both ends, and a negative one that would index before
    // a table.
    for (int n : {0, 11, -1}) {
        events.arm(n);
        events.set_soft_key(n, "x");
        EXPECT_FALSE(events.press(n));
        EXPECT_EQ(events.state(n), State::Disarmed);
        EXPECT_TRUE(events.soft_key(n).empty());
    }
    events.check();
}

// ---- the keyboard buffer and polling ----

struct PollTest : ::testing::Test {
    // Declared before p, because members are built in order and p is given the host.
    FakeHost host;
    Program p{host};
};

struct PollCase {
    const char* name;
    Key key;
    int first;
    int second;  // -1: a one-character key
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

// Keys without a character give two: a 0 and then the scan code. F1 to F10 run from 59 to 68,
// while F11 and F12 are apart at 133 and 134.
const PollCase kPollCases[] = {
    {"letter", Key::character('e'), 'e', -1},   {"f1", Key::function(1), 0, 59},
    {"f10", Key::function(10), 0, 68},          {"f11", Key::function(11), 0, 133},
    {"f12", Key::function(12), 0, 134},         {"up", Key::special(kScanUp), 0, 72},
    {"down", Key::special(kScanDown), 0, 80},   {"left", Key::special(kScanLeft), 0, 75},
    {"right", Key::special(kScanRight), 0, 77},
};

struct PollKeyTest : PollTest, ::testing::WithParamInterface<PollCase> {};

TEST_P(PollKeyTest, KeyAsText) {
    host.press(GetParam().key);
    const std::string k = p.keyboard.poll_key();
    ASSERT_EQ(k.size(), GetParam().second < 0 ? 1u : 2u);
    // The cast matters for codes above 127, such as 133, which would be negative where char is
    // signed.
    EXPECT_EQ(static_cast<unsigned char>(k[0]), GetParam().first);
    if (GetParam().second >= 0) {
        EXPECT_EQ(static_cast<unsigned char>(k[1]), GetParam().second);
    }
    EXPECT_EQ(p.keyboard.poll_key(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PollKeyTest, ::testing::ValuesIn(kPollCases),
                         orbiline::testing::CaseName());

// q comes out first although it was typed last: F1 and F2 went to the key events instead of the
// buffer. F1 then runs at the check point, and F2, being held, stays pending.
TEST_F(PollTest, ArmedOrHeldFunctionKeyNeverReachesThePoll) {
    int runs = 0;
    p.key_events.on_key(1, [&] { ++runs; });
    p.key_events.arm(1);
    p.key_events.hold(2);
    host.press(Key::function(1));
    host.press(Key::function(2));
    host.type("q");
    EXPECT_EQ(p.keyboard.poll_key(), "q");
    EXPECT_EQ(p.keyboard.poll_key(), "");
    p.key_events.check();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(p.key_events.pending(2));
}

TEST_F(PollTest, CheckPointTakesInTheHostsPresses) {
    int runs = 0;
    p.key_events.on_key(7, [&] { ++runs; });
    p.key_events.arm(7);
    host.press(Key::function(7));
    // No poll or pump comes before this, so check itself has to fetch the press from the host.
    p.key_events.check();
    EXPECT_EQ(runs, 1);
}

// A host served at every fourth check point (as the window is, at a larger stride).
class SparseHost : public FakeHost {
  public:
    int check_points_per_service() const override { return 4; }
};

struct SparseHostTest : ::testing::Test {
    SparseHost host;
    Program p{host};
    int runs = 0;
    void SetUp() override {
        p.key_events.on_key(7, [this] { ++runs; });
        p.key_events.arm(7);
    }
};

TEST_F(SparseHostTest, CheckPointsServeTheHostAtItsStride) {
    for (int i = 0; i < 13; ++i) p.key_events.check();  // served at the 1st, 5th, 9th, 13th
    EXPECT_EQ(host.presents, 4);
    host.press(Key::function(7));
    // Check points 14 to 16 fall between the host's turns, so the press stays with the host. The
    // 17th is the next turn, takes it in and runs the handler.
    for (int i = 0; i < 3 && runs == 0; ++i) p.key_events.check();
    EXPECT_EQ(runs, 0) << "the host was served between its turns";
    p.key_events.check();
    EXPECT_EQ(runs, 1) << "a press waited longer than one stride";
}

TEST_F(SparseHostTest, WaitingAndPollingServeTheHostAtOnce) {
    // Uses up the host's turn, so the next check point would not fetch anything by itself. The
    // keys below must come in through poll_key and pump.
    p.key_events.check();
    host.type("q");
    EXPECT_EQ(p.keyboard.poll_key(), "q");
    host.press(Key::function(7));
    p.pump();
    p.key_events.check();
    EXPECT_EQ(runs, 1);
}

TEST_F(SparseHostTest, ScriptKeysComeAtEveryCheckPoint) {
    p.script = KeyScript::parse("at:1 F7");
    p.key_events.check();  // the host's turn, the script waits for a sentence
    EXPECT_EQ(runs, 0);
    p.sentences_handled = 1;
    // Not a turn of the host, yet the script's mark at sentence 1 is now reached and F7 must
    // arrive.
    p.key_events.check();
    EXPECT_EQ(runs, 1);
}

TEST_F(PollTest, CloseNeverReachesTheBuffer) {
    p.keyboard.push(Key::close());
    EXPECT_FALSE(p.keyboard.has_key());
}

// For a size of 16: push 8, poll 4, which leaves room for 12. Pushing 12 more brings the total to
// 20, so the last ones wrap to the start of the ring. The letter follows from the key's index, so
// a lost or swapped key shows.
TEST_F(PollTest, BufferKeepsOrderAndBeepsWhenFull) {
    const int size = static_cast<int>(Keyboard::kBufferSize);
    auto letter = [](int i) { return static_cast<char>('a' + i % 26); };
    int pushed = 0, polled = 0;
    for (; pushed < size / 2; ++pushed) p.keyboard.push(Key::character(letter(pushed)));
    for (; polled < size / 4; ++polled)
        ASSERT_EQ(p.keyboard.poll_key(), std::string(1, letter(polled)));
    // Fill it past its end so the ring wraps, then overfill by three.
    const int room = size - (pushed - polled);
    for (int i = 0; i < room; ++i, ++pushed) p.keyboard.push(Key::character(letter(pushed)));
    // Each key that finds the buffer full is dropped with one beep. The mark is not a letter, so
    // one that got in would fail the comparison below.
    for (int i = 0; i < 3; ++i) p.keyboard.push(Key::character('!'));
    EXPECT_EQ(host.beeps, 3);
    for (; polled < pushed; ++polled)
        ASSERT_EQ(p.keyboard.poll_key(), std::string(1, letter(polled)));
    EXPECT_EQ(p.keyboard.poll_key(), "");
}

TEST_F(PollTest, BeepReachesTheHost) {
    p.keyboard.beep();
    EXPECT_EQ(host.beeps, 1);
}

}  // namespace
}  // namespace orbiline
