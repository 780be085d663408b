#include "recording/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control/gpsd_reception.h"
#include "control/program.h"
#include "control/recovery.h"
#include "status/status_panel.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

struct NameCase {
    int hour, minute, second, hundredths;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class LogFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LogFileName, IsDateAndClockInEightDotThree) {
    FakeHost host;
    const NameCase& c = GetParam();
    host.set_time(c.hour, c.minute, c.second, c.hundredths);
    Program p(host);
    make_log_file_name(p);
    EXPECT_EQ(p.config.log_file_name, c.name);
    EXPECT_EQ(p.config.log_file_name.size(), 12u);
    EXPECT_EQ(p.config.log_file_name[8], '.');
}

INSTANTIATE_TEST_SUITE_P(
    Clock, LogFileName,
    ::testing::Values(NameCase{12, 34, 56, 11, "93011545.375"},  // 45296.109375
                      NameCase{12, 34, 56, 0, "93011545.296"},   // no fraction
                      NameCase{12, 34, 56, 25, "93011545.250"},  // two digits after the point
                      NameCase{12, 34, 56, 50, "93011545.500"},  // one digit after the point
                      NameCase{0, 0, 0, 0, "93011500.000"},
                      NameCase{23, 59, 59, 99, "93011586.875"}));

TEST(SecondsSinceMidnight, IsA32BitRealWithHundredths) {
    FakeHost host;
    host.set_time(12, 34, 56, 11);
    Program p(host);
    EXPECT_EQ(seconds_since_midnight(p), 45296.109375f);
}

// A live program whose log file is open in a temporary directory.
class LiveLog : public ::testing::Test {
  protected:
    void SetUp() override {
        p.config.operating_mode = 1;
        log_path = dir / "LOG.TXT";
        p.channel.open_output(2, log_path.string());
        p.recording.log_paused = 1;
        show_log_waiting(p);
    }
    void TearDown() override { p.channel.close_all(); }
    void sentence(const std::string& line) {
        p.current_line = line;
        log_received_line(p);
    }
    std::string log_state() { return p.screen.read_text(2, 62, 9); }

    FakeHost host;
    Program p{host};
    testing::ScratchDirectory scratch{"orbiline-log"};
    fs::path dir = scratch.path(), log_path;
};

TEST_F(LiveLog, NothingIsWrittenBeforeTheFirstFix) {
    EXPECT_EQ(log_state(), "[Waiting]");
    sentence(testing::make_sentence());
    EXPECT_EQ(read_file(log_path), "");
}

TEST_F(LiveLog, FirstFixStartsWritingWithThatSentence) {
    p.plot.waiting_for_first_fix = 0;
    toggle_log_writing(p);  // what the track start does
    EXPECT_EQ(log_state(), "[Writing]");
    const std::string line = testing::make_sentence();
    sentence(line);
    EXPECT_EQ(read_file(log_path), line + "\r\n");
}

// gpsd's lines before the first fix: the log begins with the SKY that listed the satellites the
// first fix shows and the SKY after it (its DOPs), then the first fix's TPV; the SKYs before
// them, and a TPV without a position, are not logged.
TEST_F(LiveLog, GpsdLogBeginsWithTheSkiesOfTheFirstFix) {
    const auto sky = [](int prn, bool listed) {
        const std::string satellites = ",\"satellites\":[{\"PRN\":" + std::to_string(prn) +
                                       ",\"el\":40.0,\"az\":80.0,\"ss\":35.0,\"used\":true}]";
        return "{\"class\":\"SKY\",\"device\":\"/dev/ttyACM0\",\"hdop\":1.2,\"pdop\":" +
               std::to_string(prn) + ".5" + (listed ? satellites : "") + "}";
    };
    const std::string no_fix =
        "{\"class\":\"TPV\",\"device\":\"/dev/ttyACM0\",\"mode\":1,"
        "\"time\":\"2024-06-15T12:00:00.000Z\"}";
    const std::string fix =
        "{\"class\":\"TPV\",\"device\":\"/dev/ttyACM0\",\"mode\":3,"
        "\"time\":\"2024-06-15T12:00:01.000Z\",\"lat\":35.6,\"lon\":139.7,\"altMSL\":40.0}";
    const std::string lines[] = {sky(1, true), sky(2, false), no_fix,
                                 sky(3, true), sky(4, false), fix};
    for (const std::string& line : lines) {
        p.current_line = line;
        if (!take_gpsd_line(p)) continue;
        if (p.reception.epoch.has_position) {  // what the track start does
            p.plot.waiting_for_first_fix = 0;
            toggle_log_writing(p);
        }
        log_fix_lines(p);
    }
    EXPECT_EQ(read_file(log_path), lines[3] + "\r\n" + lines[4] + "\r\n" + fix + "\r\n");
}

TEST_F(LiveLog, F5PausesAndResumes) {
    p.plot.waiting_for_first_fix = 0;
    toggle_log_writing(p);
    sentence("SONY01 first");
    toggle_log_writing(p);
    EXPECT_EQ(log_state(), "[FREEZE ]");
    sentence("SONY01 paused");
    toggle_log_writing(p);
    EXPECT_EQ(log_state(), "[Writing]");
    sentence("SONY01 again");
    EXPECT_EQ(read_file(log_path), "SONY01 first\r\nSONY01 again\r\n");
}

TEST_F(LiveLog, F5BeforeTheFirstFixMakesTheFirstFixFreeze) {
    toggle_log_writing(p);  // F5 while waiting
    EXPECT_EQ(log_state(), "[Writing]");
    sentence("SONY01 before");
    p.plot.waiting_for_first_fix = 0;
    toggle_log_writing(p);  // the first fix
    EXPECT_EQ(log_state(), "[FREEZE ]");
    sentence("SONY01 after");
    EXPECT_EQ(read_file(log_path), "");
}

TEST_F(LiveLog, ALongSentenceIsWrittenWhole) {
    p.plot.waiting_for_first_fix = 0;
    toggle_log_writing(p);
    const std::string line = testing::make_sentence() + "123456789012";
    ASSERT_EQ(line.size(), 120u);
    sentence(line);
    EXPECT_EQ(read_file(log_path), line + "\r\n");
}

TEST(ReplayLog, F5DoesNothing) {
    FakeHost host;
    Program p(host);
    toggle_log_writing(p);
    EXPECT_EQ(p.recording.log_paused, 0);
    EXPECT_EQ(p.screen.read_text(2, 62, 9), std::string(9, ' '));
}

// The comment command on a program past its first fix, in a scratch current directory.
class Comments : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir = fs::current_path();
        fs::current_path(dir);
        p.plot.waiting_for_first_fix = 0;
    }
    void TearDown() override {
        p.channel.close_all();
        fs::current_path(old_dir);
    }
    void comment(const std::string& line, const std::string& text) {
        p.current_line = line;
        host.type_after(1, text + "\r");  // typed once the prompt is open
        write_comment(p);
    }

    FakeHost host;
    Program p{host};
    testing::ScratchDirectory scratch{"orbiline-comment"};
    fs::path old_dir, dir = scratch.path();
};

TEST_F(Comments, TwoCommentsGiveFourLines) {
    host.set_time(12, 34, 56, 0);
    comment("SONY01 one", "first comment");
    comment("SONY01 two", "second");
    p.channel.close_all();
    EXPECT_EQ(p.recording.comment_file_name, "C3011545.296");
    EXPECT_EQ(read_file(dir / "C3011545.296"),
              "SONY01 one\r\nfirst comment\r\nSONY01 two\r\nsecond\r\n");
}

TEST_F(Comments, F10DuringThePromptKeepsTheComment) {
    host.set_time(12, 34, 56, 0);
    p.key_events.on_key(10, [this] { exit_command(p); });
    p.key_events.arm(10);
    p.current_line = "SONY01 at F10";
    host.type_after(1, "last words");
    host.press(Key::function(10), 1);
    host.type_after(2, "\r");
    EXPECT_THROW(write_comment(p), ProgramEnd);
    EXPECT_EQ(read_file(dir / "C3011545.296"), "SONY01 at F10\r\nlast words\r\n");
}

TEST_F(Comments, ATakenNameGivesWayToTheNextFree) {
    host.set_time(12, 34, 56, 0);
    std::ofstream(dir / "C3011545.296") << "earlier";
    fs::create_symlink(dir / "victim", dir / "C3011545.297");
    comment("SONY01 one", "new");
    p.channel.close_all();
    EXPECT_EQ(p.recording.comment_file_name, "C3011545.298");
    EXPECT_EQ(read_file(dir / "C3011545.296"), "earlier");
    EXPECT_FALSE(fs::exists(dir / "victim"));
    EXPECT_EQ(read_file(dir / "C3011545.298"), "SONY01 one\r\nnew\r\n");
}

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

TEST_F(Comments, BeforeTheFirstFixOnlyEmptiesTheKeyboard) {
    p.plot.waiting_for_first_fix = 1;
    host.type("typed ahead");
    write_comment(p);
    EXPECT_FALSE(host.keys_left());
    EXPECT_FALSE(p.keyboard.has_key());
    EXPECT_EQ(p.recording.comment_file_open, 0);
    EXPECT_TRUE(fs::is_empty(dir));
}

struct PromptTime {
    int hour, minute, second;
    int answer_after_ms;
    float count;
    int beeps;
};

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

INSTANTIATE_TEST_SUITE_P(Prompts, CommentTiming,
                         ::testing::Values(PromptTime{10, 0, 0, 75000, 75, 2},
                                           PromptTime{10, 0, 0, 12700, 12.7f, 0},
                                           PromptTime{23, 59, 50, 20000, 20, 0},
                                           PromptTime{23, 58, 0, 130000, 130, 2}));

}  // namespace
}  // namespace orbiline
