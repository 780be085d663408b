// The comment command (F2) on a program past its first fix: the fix's line and the comment in
// a comment file made new, the prompt in its strip, and the prompt's time as the catch-up count.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "control/commands.h"
#include "control/program.h"
#include "control/recovery.h"
#include "support/fake_host.h"
#include "support/files.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// The comment command on a program past its first fix, in a scratch current directory.
class Comments : public ::testing::Test {
  protected:
    // The comment file is expected under a bare name in the current directory, so each test moves
    // into its scratch directory first. Clearing the flag puts the program past its first fix,
    // without which the command writes nothing.
    void SetUp() override {
        old_dir = fs::current_path();
        fs::current_path(dir);
        p.plot.waiting_for_first_fix = 0;
    }
    // Closes the files and leaves the scratch directory before the members, scratch among them,
    // are destroyed.
    void TearDown() override {
        p.channel.close_all();
        fs::current_path(old_dir);
    }
    // The answer is queued before the call, because write_comment reads it while it runs; the
    // carriage return ends the prompt.
    void comment(const std::string& line, const std::string& text) {
        p.current_line = line;
        host.type_after(1, text + "\r");  // typed once the prompt is open
        write_comment(p);
    }

    // Declared before p, which is built on it and destroyed first.
    FakeHost host;
    Program p{host};
    testing::ScratchDirectory scratch{"orbiline-comment"};
    // Initialised from scratch, so it has to be declared after it.
    fs::path old_dir, dir = scratch.path();
};

TEST_F(Comments, TwoCommentsGiveFourLines) {
    host.set_time(12, 34, 56, 0);
    comment("SONY01 one", "first comment");
    comment("SONY01 two", "second");
    p.channel.close_all();
    // 12:34:56 is 45296 seconds after midnight, the digits that end the name as 45.296. The second
    // comment goes into the same file.
    EXPECT_EQ(p.recording.comment_file_name, "C3011545.296");
    EXPECT_EQ(read_file(dir / "C3011545.296"),
              "SONY01 one\r\nfirst comment\r\nSONY01 two\r\nsecond\r\n");
}

// The keys are queued in the order text, F10, Enter. The fixture attaches no commands, so the test
// registers and arms F10 itself.
TEST_F(Comments, F10DuringThePromptKeepsTheComment) {
    host.set_time(12, 34, 56, 0);
    p.key_events.on_key(10, [this] { exit_command(p); });
    p.key_events.arm(10);
    p.current_line = "SONY01 at F10";
    host.type_after(1, "last words");
    host.press(Key::function(10), 1);
    host.type_after(2, "\r");
    EXPECT_THROW(write_comment(p), ProgramEnd);
    // Nothing closes the channels in this test before the read, so both lines must have reached
    // the file by the time ProgramEnd leaves write_comment.
    EXPECT_EQ(read_file(dir / "C3011545.296"), "SONY01 at F10\r\nlast words\r\n");
}

TEST_F(Comments, ATakenNameGivesWayToTheNextFree) {
    host.set_time(12, 34, 56, 0);
    std::ofstream(dir / "C3011545.296") << "earlier";
    // The link points to a file that does not exist. A plain existence test follows the link and
    // would report the name as free, and opening it for writing could create the target; the name
    // must count as taken and the target must not appear.
    fs::create_symlink(dir / "victim", dir / "C3011545.297");
    comment("SONY01 one", "new");
    p.channel.close_all();
    EXPECT_EQ(p.recording.comment_file_name, "C3011545.298");
    EXPECT_EQ(read_file(dir / "C3011545.296"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "victim"));
    EXPECT_EQ(read_file(dir / "C3011545.298"), "SONY01 one\r\nnew\r\n");
}

// "Comment=" takes columns 1 to 8 and the 50 letters columns 9 to 58. Three blanks then lead to
// "[Writing]" at columns 62 to 70, which must stay untouched. The ten digits are refused with a
// beep each and are missing from the file too.
TEST_F(Comments, ALongCommentStaysInThePromptStrip) {
    host.set_time(12, 34, 56, 0);
    p.screen.set_cursor(2, 62);
    p.screen.print("[Writing]");
    const std::string fifty(50, 'x');
    comment("SONY01 one", fifty + "0123456789");
    p.channel.close_all();
    EXPECT_EQ(p.screen.read_text(2, 1, 80),
              "Comment=" + fifty + std::string(3, ' ') + "[Writing]" + std::string(10, ' '));
    EXPECT_EQ(host.beeps, 10);  // one for each character past column 58
    EXPECT_EQ(read_file(dir / "C3011545.296"), "SONY01 one\r\n" + fifty + "\r\n");
}

// Keys typed ahead must be gone from both the host and the program's own keyboard, so that none is
// taken later as a command or an answer.
TEST_F(Comments, BeforeTheFirstFixOnlyEmptiesTheKeyboard) {
    p.plot.waiting_for_first_fix = 1;
    host.type("typed ahead");
    write_comment(p);
    EXPECT_FALSE(host.keys_left());
    EXPECT_FALSE(p.keyboard.has_key());
    EXPECT_EQ(p.recording.comment_file_open, 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

// One prompt: the clock when it opens, the milliseconds until the answer, and the count in seconds
// and the beeps expected.
struct PromptTime {
    int hour, minute, second;
    int answer_after_ms;
    float count;
    int beeps;
};

// Uses WithParamInterface because Comments already derives from Test; TestWithParam would bring in
// a second Test base.
class CommentTiming : public Comments, public ::testing::WithParamInterface<PromptTime> {};

TEST_P(CommentTiming, PromptTimeBecomesTheCatchUpCount) {
    const PromptTime& c = GetParam();
    host.set_time(c.hour, c.minute, c.second);
    p.current_line = "SONY01";
    host.type_after(c.answer_after_ms, "note\r");
    write_comment(p);
    EXPECT_NEAR(p.panel.catch_up_count, c.count, 0.05);
    EXPECT_EQ(host.beeps, c.beeps);
}

// Two prompts run past midnight: 23:59:50 plus 20 seconds is 00:00:10, where a plain difference of
// the times of day gives -86380 instead of 20. The waits of 75 and 130 seconds both give two
// beeps, those of 12.7 and 20 seconds none.
INSTANTIATE_TEST_SUITE_P(Prompts, CommentTiming,
                         ::testing::Values(PromptTime{10, 0, 0, 75000, 75, 2},
                                           PromptTime{10, 0, 0, 12700, 12.7f, 0},
                                           PromptTime{23, 59, 50, 20000, 20, 0},
                                           PromptTime{23, 58, 0, 130000, 130, 2}));

}  // namespace
}  // namespace orbiline
