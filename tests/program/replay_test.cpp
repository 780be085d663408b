// The real program, run as its users run it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/grey_png.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::built_program;
using testing::read_file;
using testing::run_program;

// Splits at '\n' alone, so a '\r' stays on its line. A final newline adds no empty entry, and a
// last line without one still counts, which the checks on 25 screen rows and on log length rely
// on.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test its own scratch directory holding a 20-sentence DRIVE.LOG, and runs the program
// there, so relative names such as out.txt land beside it.
class Binary : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stream is local to SetUp, so DRIVE.LOG is flushed and closed before a test body
        // starts the program.
        std::ofstream replay(dir / "DRIVE.LOG", std::ios::binary);
        testing::SentenceParts parts;
        for (int i = 0; i < 20; ++i) {
            // The number runs from 10 to 86, two digits throughout, so the longitude field keeps
            // its width while the position moves.
            parts.longitude = "E139451" + std::to_string(10 + i * 4);
            // Sentences 0 to 9 carry 23:30:00 to 23:30:09 and sentences 10 to 19 carry 23:31:00 to
            // 23:31:09, all dated 960228.
            parts.date_time =
                "9602280" + std::string(i < 10 ? "2330" : "2331") + "0" + std::to_string(i % 10);
            replay << testing::make_sentence(parts) << "\r\n";
        }
    }
    testing::RunResult orbiline(std::vector<std::string> args,
                                const std::map<std::string, std::string>& env = {}) {
        // Blank values keep settings in the caller's own shell out of the run; entries in env then
        // replace them, as SPD=150 does in one start-up case.
        std::map<std::string, std::string> full{{"GPS", ""}, {"ASP", ""}, {"SPD", ""}};
        for (const auto& [k, v] : env) full[k] = v;
        return run_program(built_program("orbiline"), args, dir.string(), full);
    }
    std::vector<std::string> replay_args() {
        // The order matters: RejectedOptionEndsWithStatus2 overwrites element 6, the value after
        // --start.
        return {"--headless", "--mode",  "0",           "--file", "DRIVE.LOG",
                "--start",    "259,112", "--plot-mode", "0",      "--scale",
                "1",          "--text",  "out.txt",     "--png",  "out.png"};
    }
    testing::ScratchDirectory scratch{"orbiline-bin"};
    // Must stay declared after scratch, since members are initialised in declaration order and
    // this one reads scratch's path.
    fs::path dir = scratch.path();
};

TEST_F(Binary, ReplayShowsTheLastFixAndEndOfInput) {
    const auto r = orbiline(replay_args());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(read_file(dir / "out.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0].substr(0, 46), "IPS-3000 ORBILINE for CGA Ver. 0.17 by KESTREL");
    EXPECT_EQ(rows[1].substr(61, 9), "[ E O F ]");
    // The last sentence's 23:31:09 on 28 February plus nine hours is 08:31:09 on the 29th, 1996
    // being a leap year.
    EXPECT_EQ(rows[1].substr(0, 38), "DATE..TIME=96/02/29 (MON) 08:31:09 JST");
    EXPECT_EQ(rows[2].substr(0, 9), "Position=");
    const auto png = testing::read_grey_png((dir / "out.png").string());
    ASSERT_EQ(png.size(), 200u);
    ASSERT_EQ(png[0].size(), 640u);
    // Pixels are indexed row first, so the start point 259,112 is looked up below as
    // png[112][259].
    EXPECT_EQ(png[24][55], 255);    // the plot frame's corner
    EXPECT_EQ(png[112][259], 255);  // the start marker's centre point
}

TEST_F(Binary, VersionAndUsageErrors) {
    EXPECT_EQ(orbiline({"--version"}).status, 0);
    EXPECT_EQ(orbiline({"--no-such-option"}).status, 2);
    const auto bad_keys = orbiline({"--headless", "--keys", "F11 at:x"});
    EXPECT_EQ(bad_keys.status, 2);
    EXPECT_NE(bad_keys.err.find("F11"), std::string::npos) << bad_keys.err;
}

TEST_F(Binary, RejectedOptionEndsWithStatus2) {
    auto args = replay_args();
    // The point is well formed and lies inside the 640 by 200 picture, yet it has to be refused
    // with a message naming the option.
    args[6] = "600,100";
    const auto r = orbiline(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--start"), std::string::npos) << r.err;
}

TEST_F(Binary, MissingDeviceGivesTheErrorReport) {
    // A port that cannot be opened ends with status 1, unlike the 2 of a bad option, and the
    // screen text must still be written with the report on it.
    const auto r = orbiline({"--headless", "--mode", "1", "--com1", "/dev/no-such-port", "--menu",
                             "3", "--ellipsoid", "B", "--text", "out.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Device unavailable"), std::string::npos) << r.err;
    EXPECT_NE(read_file(dir / "out.txt").find("Hit any key to return to system"),
              std::string::npos);
}

TEST_F(Binary, HeadlessRunWithoutDisplayNeedsNoDisplay) {
    // With no --headless and both display variables blank, the run has to stop with status 2 and a
    // message that mentions the display.
    const auto r = orbiline({"--mode", "0"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("display"), std::string::npos) << r.err;
}

// Live mode on a pseudo-terminal; the test is the receiver. The program is killed with SIGKILL
// once it has logged some sentences: every line it logged must be on disk.
TEST_F(Binary, KilledLiveRunKeepsEveryLoggedLine) {
    int master = -1, slave = -1;
    char name[256];
    // Zeroed first because cfmakeraw changes only some of the flags and leaves the rest as they
    // were.
    termios raw{};
    ::cfmakeraw(&raw);  // as a receiver's line is: no signals, no line editing
    // The test keeps its own slave descriptor open to the end, so the line is not hung up when the
    // killed program's descriptor closes and the master can still be read.
    ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
    // Forked by hand because orbiline() returns an exit status, hence only after the run is over,
    // and this test has to kill the program midway.
    const pid_t child = ::fork();
    if (child == 0) {
        ::chdir(dir.c_str());
        ::unsetenv("GPS");
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string program = built_program("orbiline");
        ::execl(program.c_str(), program.c_str(), "--headless", "--mode", "1", "--com1", name,
                "--menu", "3", "--ellipsoid", "A", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The same sentence is sent seven times, so dropping repeats would also fail the comparison.
    const std::string sentence = testing::make_sentence();
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const std::string line = sentence + "\r\n";
        ASSERT_EQ(::write(master, line.data(), line.size()), ssize_t(line.size()));
    }
    // Wait until the log holds n lines, then kill the program without warning.
    std::string log;
    // Polls for up to about five seconds. The log is recognised by a 12-character name with a dot
    // at index 8, which DRIVE.LOG does not match. If time runs out, the kill still happens and the
    // comparison decides.
    for (int tries = 0; tries < 500; ++tries) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().size() == 12 &&
                entry.path().filename().string()[8] == '.')
                log = read_file(entry.path());
        if (lines_of(log).size() >= n) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::string expected;
    for (int i = 0; i < n; ++i) expected += sentence + "\r\n";
    EXPECT_EQ(log, expected);
    // Zero-filled, with one byte held back in the read, so the bytes form a terminated string. The
    // master is made non-blocking so that a missing command fails the test instead of hanging it.
    char command[64] = {};
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_GE(::read(master, command, sizeof command - 1), 5);
    EXPECT_EQ(std::string(command).substr(0, 5), "@SKA\r");
    ::close(master);
    ::close(slave);
}

// Start-up answers typed by a key script, with the environment they run in.
struct ScriptedStart {
    const char* name;
    const char* keys;
    std::map<std::string, std::string> env;
    // Counted from 1 as on the screen: row 22, column 10 is read from rows[21] at index 9.
    int row, col;
    const char* shows;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const ScriptedStart& c, std::ostream* os) {
    *os << c.name;
}

// Binary already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScriptedStartUp : public Binary, public ::testing::WithParamInterface<ScriptedStart> {};

TEST_P(ScriptedStartUp, ShowsWhatTheAnswersChose) {
    const ScriptedStart& c = GetParam();
    fs::create_directories(dir / "wp");
    // The waypoint file exists only inside wp, so GPS set to "wp/" reaches it while "wp", put
    // before the name without a separator, does not.
    std::ofstream(dir / "wp" / "WAYPOI.DAT") << "HOME,N3540123,E13945123,0,a,b,c,d\r\n";
    const auto r = orbiline({"--headless", "--keys", c.keys, "--text", "out.txt"}, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(read_file(dir / "out.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[c.row - 1].substr(c.col - 1, std::string(c.shows).size()), c.shows);
}

// The first five answers are mode, file, start point, plot mode and scale, in that order. Case
// names become test names, so they must be letters and digits without spaces.
INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedStartUp,
    ::testing::Values(
        ScriptedStart{"Com1AsTextIsReplay",
                      R"("COM1" Enter "DRIVE.LOG" Enter "259,112" Enter "0" Enter "10" Enter)",
                      {},
                      1,
                      55,
                      "I_FILE=DRIVE.LOG"},
        ScriptedStart{"SpeedScaleFromSpd",
                      R"("0" Enter "DRIVE.LOG" Enter "259,112" Enter "0" Enter "10" Enter)",
                      {{"SPD", "150"}},
                      15,
                      1,
                      "075"},
        ScriptedStart{"ScaleOnTheStatusRow",
                      R"("0" Enter "DRIVE.LOG" Enter "259,112" Enter "0" Enter "2.5" Enter)",
                      {},
                      2,
                      50,
                      "  2.50km/gr"},
        ScriptedStart{"WaypointsFromThePrefix",
                      R"("0" Enter "DRIVE.LOG" Enter "259,112" Enter "0" Enter "10" Enter at:2 F9)",
                      {{"GPS", "wp/"}},
                      22,
                      10,
                      "A:HOME   B:"},
        ScriptedStart{"PrefixWithoutSeparatorFindsNone",
                      R"("0" Enter "DRIVE.LOG" Enter "259,112" Enter "0" Enter "10" Enter at:2 F9)",
                      {{"GPS", "wp"}},
                      22,
                      10,
                      "A:       B:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The simulator on a pseudo-terminal, the program live on it: the command reaches the
// simulator, which then reports its datum, and the log holds the sentences from the first fix.
// The simulator sends once the command has come, however late the program starts.
TEST_F(Binary, LiveRunOnTheSimulator) {
    const std::string link = (dir / "receiver").string();
    const pid_t sim = ::fork();
    if (sim == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        const std::string program = built_program("orbiline-sim");
        ::execl(program.c_str(), program.c_str(), "--pty", "--link", link.c_str(), "--speed", "50",
                "--no-fix", "3", "--count", "40", "--eof", "--wait-command",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits up to about three seconds for the simulator to create the link, since the program is
    // given that path as its port.
    for (int i = 0; i < 300 && !fs::exists(link); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Blocks until the program ends by itself. The simulator is then stopped and reaped before the
    // first ASSERT, so a failed check leaves no process behind.
    const auto r = orbiline({"--headless", "--mode", "1", "--com1", link, "--menu", "3",
                             "--ellipsoid", "A", "--text", "out.txt"});
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = lines_of(read_file(dir / "out.txt"));
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(61, 9), "[ E O F ]");
    EXPECT_EQ(rows[2].substr(46, 11), "Cal.=WGS-84");
    std::string log;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name[8] == '.') log = read_file(entry.path());
    }
    const auto lines = lines_of(log);
    // Of the 40 asked for with --count, 31 to 38 must be logged: fewer means lost sentences.
    ASSERT_GT(lines.size(), 30u);
    EXPECT_LE(lines.size(), 38u);  // the sentences before the first fix are not logged
    for (const auto& line : lines) EXPECT_EQ(line.substr(0, 4), "SONY");
}

}  // namespace
}  // namespace orbiline
