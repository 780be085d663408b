// The start-up dialogue, the end of input and error recovery, on the fake host with real files
// and, for live mode, a pseudo-terminal standing in for the receiver.
#include "control/startup.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "control/program.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

// A scratch current directory with a replay file and a clean environment.
class StartUp : public ::testing::Test {
  protected:
    // The old directory is remembered before the change, since TearDown must return to it. The
    // variables are cleared so that the caller's environment cannot alter the expected defaults.
    // The replay's three sentences differ in the last longitude digit, E13945120 to E13945122, and
    // its stream closes on return, so the file is complete before a test runs.
    void SetUp() override {
        old_dir = fs::current_path();
        fs::current_path(dir);
        for (const char* name : {"GPS", "ASP", "SPD"}) ::unsetenv(name);
        std::ofstream replay("DRIVE.LOG", std::ios::binary);
        testing::SentenceParts parts;
        for (int i = 0; i < 3; ++i) {
            parts.longitude = "E1394512" + std::to_string(i);
            replay << testing::make_sentence(parts) << "\r\n";
        }
    }
    // The ports are closed and the directory left while the scratch directory still exists, as the
    // fixture's members are destroyed only after this.
    void TearDown() override {
        p.channel.close_all();
        fs::current_path(old_dir);
        for (const char* name : {"GPS", "ASP", "SPD"}) ::unsetenv(name);
    }
    // Runs the program to its end; returns the exit status.
    int run() {
        // The program ends by throwing ProgramEnd. A plain return from start_up gives -1, which no
        // test expects, so a check for status 0 also proves that the end was thrown.
        try {
            start_up(p);
        } catch (const ProgramEnd& end) {
            message = end.message;
            return end.status;
        }
        return -1;
    }
    std::string row(int r) { return p.screen.read_text(r, 1, 80); }

    // The order of these members matters: p is built on host, and dir is read from scratch, so
    // each must follow what it uses.
    FakeHost host;
    Program p{host};
    testing::ScratchDirectory scratch{"orbiline-startup"};
    fs::path old_dir, dir = scratch.path();
    std::string message;
};

TEST_F(StartUp, ReplayRunsToTheEndOfInput) {
    // The answers go in the order of the questions: operating mode, file name, start position,
    // plot mode and plot scale.
    host.type("0\rDRIVE.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.config.operating_mode, 0);
    EXPECT_EQ(p.config.input_file_name, "DRIVE.LOG");
    EXPECT_EQ(p.screen.read_text(2, 62, 9), "[ E O F ]");
    EXPECT_EQ(p.screen.read_text(1, 1, 46), "IPS-3000 ORBILINE for CGA Ver. 0.17 by KESTREL");
    EXPECT_EQ(p.screen.read_text(1, 55, 16), "I_FILE=DRIVE.LOG");
    EXPECT_EQ(p.sentences_handled, 3);
}

// A name longer than the title row's room shows its end, marked as cut, and leaves the compass's
// "N" its own cell; a name that fits is shown whole.
TEST_F(StartUp, LongFileNameOnTheTitleRowEndsBeforeTheCompass) {
    const std::string name = "a-recording-with-a-long-name.log";
    fs::copy_file("DRIVE.LOG", name);
    host.type("0\r" + name + "\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.config.input_file_name, name);
    // The 22 cells from column 55 are 7 for the label, 13 for the cut name (three dots and its
    // last ten characters), a blank and the N in column 76.
    EXPECT_EQ(p.screen.read_text(1, 55, 22), "I_FILE=...g-name.log N");
}

struct ModeCase {
    const char* answers;  // typed before the file name
    // Counts only the beeps of refused mode answers; the test adds the one for the track start.
    int beeps;
    int mode;
};

class ModeQuestion : public StartUp, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeQuestion, ReadsTheWholeNumberOfTheAnswer) {
    const ModeCase& c = GetParam();
    host.type(c.answers);
    host.type("DRIVE.LOG\r259,112\r0\r10\r");
    run();
    EXPECT_EQ(host.beeps, c.beeps + 1);  // and the track start's beep
    EXPECT_EQ(p.config.operating_mode, c.mode);
}

// Text without a number counts as 0 and is accepted silently. -0.5 must be refused, so cutting it
// toward zero, which would give a valid 0, fails this case; with the 3 after it that makes two
// beeps.
INSTANTIATE_TEST_SUITE_P(Answers, ModeQuestion,
                         ::testing::Values(ModeCase{"COM1\r", 0, 0}, ModeCase{"-0.5\r3\r0\r", 2, 0},
                                           ModeCase{"abc\r", 0, 0}, ModeCase{"  0\r", 0, 0}));

TEST_F(StartUp, StartPositionBoundsAreChecked) {
    // One answer each for x too high, y too high and x too low, then the highest corner that is
    // accepted, 463,199.
    host.type("0\rDRIVE.LOG\r464,100\r100,200\r54,100\r463,199\r0\r10\r");
    run();
    EXPECT_EQ(host.beeps, 3 + 1);  // three refusals, then the track start
    EXPECT_EQ(p.config.start_x, 463);
    EXPECT_EQ(p.config.start_y, 199);
}

TEST_F(StartUp, PlotModeAndScaleAreAskedAgainUntilValid) {
    // Plot mode refuses 2 and takes 1; the scale then refuses 0, -1 and abc before it takes 2.5.
    host.type("0\rDRIVE.LOG\r259,112\r2\r1\r0\r-1\rabc\r2.5\r");
    run();
    EXPECT_EQ(p.config.plot_mode, 1);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 2.5f);
    EXPECT_EQ(host.beeps, 3 + 1);  // 2, 0 and -1 beep; abc says Redo from start
}

TEST_F(StartUp, EnvironmentSetsPrefixAspectAndSpeedScale) {
    ::setenv("ASP", "2", 1);
    ::setenv("SPD", "150", 1);
    fs::create_directories("wp");
    // The unnamed stream is destroyed at the end of the statement, which writes the file out
    // before the program looks for it.
    std::ofstream("wp/WAYPOI.DAT") << "HOME,N3540123,E13945123,0,a,b,c,d\r\n";
    ::setenv("GPS", "wp/", 1);
    host.type("0\rDRIVE.LOG\r259,112\r0\r10\r");
    run();
    EXPECT_FLOAT_EQ(p.config.circle_aspect, 2);
    // An aspect of 2 leaves the factor at 1, not 1/2, whereas the default aspect of 0.47 gives its
    // reciprocal.
    EXPECT_FLOAT_EQ(p.config.radius_factor, 1);
    EXPECT_EQ(p.panel.speed_full_scale, 150);
    // Half of 150 is 75, padded with a zero to the label's three characters.
    EXPECT_EQ(p.panel.speed_half_scale_label, "075");
    EXPECT_EQ(p.waypoints.count, 1);
    EXPECT_EQ(p.screen.read_text(15, 1, 3), "075");
}

TEST_F(StartUp, DefaultsWithoutEnvironment) {
    host.type("0\rDRIVE.LOG\r259,112\r0\r10\r");
    run();
    EXPECT_FLOAT_EQ(p.config.circle_aspect, 0.47f);
    // 1 / 0.47 is 2.12766, which the tolerance of 1e-4 admits.
    EXPECT_NEAR(p.config.radius_factor, 2.1277, 1e-4);
    EXPECT_EQ(p.panel.speed_full_scale, 200);
    EXPECT_EQ(p.panel.speed_half_scale_label, "100");
    EXPECT_FLOAT_EQ(p.panel.speed_bar_pixels_per_unit, 0.8f);
    EXPECT_EQ(p.nav.dial_radius, 89);
    EXPECT_EQ(p.nav.arrow_length_x, 80);
}

// The prefix is joined to the file name as it stands, so "wp" does not lead into the directory.
// The missing waypoint file is no error: the run still ends with status 0.
TEST_F(StartUp, PrefixWithoutSeparatorFindsNoWaypoints) {
    fs::create_directories("wp");
    std::ofstream("wp/WAYPOI.DAT") << "HOME,N3540123,E13945123,0,a,b,c,d\r\n";
    ::setenv("GPS", "wp", 1);
    host.type("0\rDRIVE.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.waypoints.count, 0);
}

TEST_F(StartUp, MissingReplayFileAsksAgain) {
    // The file is opened only after the whole dialogue, so the second name comes last in the
    // script and the other answers are not asked for again.
    host.type("0\rNOSUCH.LOG\r259,112\r0\r10\rDRIVE.LOG\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.beeps, 1 + 1);  // the missing file, then the track start
    EXPECT_EQ(p.config.input_file_name, "DRIVE.LOG");
    EXPECT_EQ(p.screen.read_text(2, 62, 9), "[ E O F ]");
}

TEST_F(StartUp, ReplayWithoutSentencesEndsAtEndOfInput) {
    std::ofstream("EMPTY.LOG", std::ios::binary) << "hello\r\nSONY00 not a sentence\r\n";
    host.type("0\rEMPTY.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.sentences_handled, 0);
    EXPECT_EQ(p.screen.read_text(2, 62, 9), "[ E O F ]");
}

// The end of a replay in which the track never started marks no point: the title's corner
// stays as the title row draws it.
TEST_F(StartUp, EndOfInputWithoutATrackDrawsNoCircle) {
    // A latitude of eight blanks is a sentence without a position: it is counted as handled but
    // starts no track.
    testing::SentenceParts no_fix;
    no_fix.latitude = "        ";
    std::ofstream("NOFIX.LOG", std::ios::binary) << testing::make_sentence(no_fix) << "\r\n"
                                                 << testing::make_sentence(no_fix) << "\r\n";
    host.type("0\rNOFIX.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.sentences_handled, 2);
    // The expected corner is printed on a fresh screen from the text read back, so stray pixels
    // over the first two characters show up as a difference.
    Screen title;
    title.set_cursor(1, 1);
    title.print(p.screen.read_text(1, 1, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(p.screen.pixel(x, y), title.pixel(x, y)) << "at " << x << "," << y;
}

struct SpeedScaleCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    const char* spd;
    int full_scale;
    const char* label;
};

// GoogleTest finds this by argument-dependent lookup. Without it the case would be printed as raw
// bytes, including pointers that can differ from run to run.
void PrintTo(const SpeedScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class SpeedScale : public StartUp, public ::testing::WithParamInterface<SpeedScaleCase> {};

// Whatever SPD holds, the program starts; the scale is held to what its label can show.
TEST_P(SpeedScale, AnySpdStartsTheProgram) {
    ::setenv("SPD", GetParam().spd, 1);
    host.type("0\rDRIVE.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0) << message;
    EXPECT_EQ(p.panel.speed_full_scale, GetParam().full_scale);
    EXPECT_EQ(p.screen.read_text(15, 1, 3), GetParam().label);
}

// The label shows half the scale in three characters, so 1998, whose half is 999, is the ceiling
// and larger values are held to it. Negative numbers and text fall back to 200. Fractions are
// dropped before halving: 150.9 becomes 150 and then 075.
INSTANTIATE_TEST_SUITE_P(Values, SpeedScale,
                         ::testing::Values(SpeedScaleCase{"Negative2000", "-2000", 200, "100"},
                                           SpeedScaleCase{"Negative1990", "-1990", 200, "100"},
                                           SpeedScaleCase{"Negative", "-5", 200, "100"},
                                           SpeedScaleCase{"Junk", "fast", 200, "100"},
                                           SpeedScaleCase{"Huge", "1E400", 1998, "999"},
                                           SpeedScaleCase{"Past16Bits", "32768", 1998, "999"},
                                           SpeedScaleCase{"Highest", "1998", 1998, "999"},
                                           SpeedScaleCase{"Lowest", "1", 1, "0.5"},
                                           SpeedScaleCase{"Fraction", "150.9", 150, "075"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window closed while the standard error report waits for its key: the run still ends as
// the report ends, with status 1.
TEST_F(StartUp, ClosingDuringTheErrorReportKeepsStatus1) {
    // The path does not exist in the scratch directory, so opening COM1 fails and brings up the
    // error report.
    p.channel.set_port_device("COM1", (dir / "no-such-port").string());
    host.type("1\r");
    host.press(Key::function(3));
    host.type("\r");
    host.press(Key::close(), 5000);
    EXPECT_EQ(run(), 1);
    EXPECT_NE(message.find("Device unavailable"), std::string::npos) << message;
    // The prompt is found relative to the cursor, so the check does not depend on how many lines
    // the report took.
    EXPECT_EQ(p.screen.read_text(p.screen.cursor_row() - 1, 1, 31),
              "Hit any key to return to system");
}

TEST_F(StartUp, PacedReplayFollowsTheReceiverClock) {
    std::ofstream replay("PACED.LOG", std::ios::binary);
    testing::SentenceParts parts;
    // The gaps are 1, 2, 0 and 6 seconds, 9 in all; the repeated time must add no wait, yet its
    // sentence is still handled.
    for (const char* time : {"000010", "000011", "000013", "000013", "000019"}) {
        parts.date_time = std::string("9601153") + time;
        replay << testing::make_sentence(parts) << "\r\n";
    }
    // The stream lives until the test ends, so without this close the program could read a file
    // whose text is still buffered.
    replay.close();
    p.pace = 2;  // twice the receiver's speed: 9 receiver seconds take 4.5 s
    host.type("0\rPACED.LOG\r259,112\r0\r10\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.sentences_handled, 5);
    // Measured on the fake host's clock: 9 s at pace 2 is 4500 ms, with less than 100 ms allowed
    // on top.
    EXPECT_GE(host.now_ms, 4500);
    EXPECT_LT(host.now_ms, 4600);
}

TEST_F(StartUp, HeadlessRunWithoutAnAnswerEndsWithStatus2) {
    // Only the mode is scripted, so the file name question finds no answer and the message quotes
    // it.
    host.type("0\r");
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(message, "orbiline: no scripted answer for \"Input FILE NAME = \"");
}

TEST_F(StartUp, CommandLineAnswersAreTypedIntoTheirQuestions) {
    // No key is typed in this test, so every answer must come from this list.
    p.answers = {"0", "DRIVE.LOG", "", "", "259,112", "1", "5"};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.config.plot_mode, 1);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 5);
}

TEST_F(StartUp, RejectedCommandLineAnswerNamesItsOption) {
    // 600 lies beyond the highest x of 463. A typed answer would beep and be asked for again; one
    // from the command line ends the run.
    p.answers = {"0", "DRIVE.LOG", "", "", "600,100", "0", "5"};
    EXPECT_EQ(run(), 2);
    EXPECT_NE(message.find("--start"), std::string::npos) << message;
}

// Live mode against a pseudo-terminal: the test plays the receiver on the master side.
class LiveStartUp : public StartUp {
  protected:
    void SetUp() override {
        StartUp::SetUp();
        char name[256];
        termios raw{};
        ::cfmakeraw(&raw);  // as a receiver's line is: no signals, no line editing
        // The test keeps its own slave descriptor open, so the line survives when the program
        // closes its port and the master can still be read afterwards.
        ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
        // Both port names lead to the same terminal, so the test is the receiver whichever port
        // the mode selects.
        p.channel.set_port_device("COM1", name);
        p.channel.set_port_device("COM2", name);
    }
    void TearDown() override {
        StartUp::TearDown();
        ::close(slave);
        // Still -1 if openpty failed, and set to -1 by a test that closed it itself; closing a
        // stale number could hit a descriptor reused elsewhere.
        if (master >= 0) ::close(master);
    }
    void receiver_sends(const std::string& text) {
        ASSERT_EQ(::write(master, text.data(), text.size()), ssize_t(text.size()));
    }
    std::string receiver_got() {
        std::string got;
        char buffer[256];
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        // With the slave still open, a drained non-blocking master returns -1 instead of waiting,
        // which ends the loop.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        return got;
    }
    int master = -1, slave = -1;
};

TEST_F(LiveStartUp, MenuKeyChoosesCentreAndTheLogHoldsSentencesFromTheFirstFix) {
    testing::SentenceParts no_fix;
    no_fix.latitude = "        ";
    const std::string waiting = testing::make_sentence(no_fix);
    const std::string fix = testing::make_sentence();
    // The byte 0x1A ends the input. Of what precedes it, the sentence without a fix and the noise
    // must stay out of the log.
    receiver_sends(waiting + "\r\nnoise\r\n" + fix + "\r\n" + fix + "\r\n\x1a");
    // 2.9 counts as 2 and so selects COM2. F3 then supplies the centre, plot mode 0 and scale 10
    // without asking, and the lower-case z reaches the command as Z.
    host.type("2.9\r");
    host.press(Key::function(3));
    host.type("z\r");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(p.config.port_name, "COM2");
    EXPECT_EQ(p.config.start_x, 259);
    EXPECT_EQ(p.config.start_y, 112);
    EXPECT_EQ(p.config.plot_mode, 0);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 10);
    EXPECT_EQ(p.config.receiver_command, "@SKZ");
    EXPECT_EQ(receiver_got().substr(0, 5), "@SKZ\r");
    EXPECT_EQ(read_file(dir / p.config.log_file_name), fix + "\r\n" + fix + "\r\n");
}

TEST_F(LiveStartUp, EllipsoidAnswers) {
    receiver_sends("\x1a");
    host.type("1\r");
    host.press(Key::function(3));
    host.type("1\r\r");  // 1 beeps, then the empty answer gives B
    run();
    // No sentence arrives, so there is no beep for a track start here.
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(p.config.receiver_command, "@SKB");
}

TEST_F(LiveStartUp, DigitTypedAtTheMenuSelectsNothing) {
    receiver_sends("\x1a");
    // Had the digit 3 worked like F3, the start would be 259,112 and the later answers would go
    // unused; instead the full dialogue follows.
    host.type("1\r3\rB\r300,100\r0\r3\r");
    run();
    EXPECT_EQ(p.config.start_x, 300);
    EXPECT_FLOAT_EQ(p.config.plot_scale, 3);
}

TEST_F(LiveStartUp, MenuEntryTenEndsAtOnce) {
    host.type("1\r");
    host.press(Key::function(10));
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(p.channel.is_open(1));
}

TEST_F(LiveStartUp, F10DuringReceptionEndsWithTheLogComplete) {
    const std::string fix = testing::make_sentence();
    receiver_sends(fix + "\r\n" + fix + "\r\n" + fix + "\r\n");
    // Three sentences are sent without an end byte, so F10 alone ends the run; it acts after the
    // second, and the log holds exactly two.
    p.script = KeyScript::parse("at:2 F10");
    host.type("1\r");
    host.press(Key::function(3));
    host.type("\r");
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(p.channel.is_open(1));
    EXPECT_EQ(read_file(dir / p.config.log_file_name), fix + "\r\n" + fix + "\r\n");
}

TEST_F(LiveStartUp, QEndsARunOfDeviceErrors) {
    host.type("1\r");
    host.press(Key::function(3));
    host.type("\rq");
    // run() occupies this thread, so another has to hang up the line; the q typed beforehand is
    // there to answer the errors that follow.
    std::thread unplug([this] {  // once the program is reading, the line goes dead
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(master);
    });
    EXPECT_EQ(run(), 0) << message;
    // The thread reads master when it closes it, so it must be joined before master is reset; the
    // -1 then keeps TearDown from closing it twice.
    unplug.join();
    master = -1;
    EXPECT_FALSE(p.channel.is_open(1));
    EXPECT_FALSE(p.channel.is_open(2));
    EXPECT_TRUE(fs::exists(dir / p.config.log_file_name));
}

}  // namespace
}  // namespace orbiline
