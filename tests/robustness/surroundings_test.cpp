// The program among hostile surroundings, through the real binary: picture and text files that
// cannot be written, names that stand for devices, links and pipes, options out of their range,
// key scripts that are directories or endless, and the signals that end a run. Nothing the user
// named is ever removed; each failure has its message and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/gpx_check.h"
#include "support/grey_png.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

const std::vector<std::string> kReplay = {"--headless", "--mode",  "0",       "--file",
                                          "drive.log",  "--start", "259,112", "--plot-mode",
                                          "0",          "--scale", "2"};

// True when /dev/full is the kernel's full device (character device 1, 7), the only way a test
// may rely on it.
bool is_the_full_device() {
    struct stat st {};
    return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) == 1 &&
           ::minor(st.st_rdev) == 7;
}

class Surroundings : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples" / "drive.log", dir / "drive.log");
    }
    testing::RunResult run(std::vector<std::string> args,
                           const std::map<std::string, std::string>& env = {}) {
        std::map<std::string, std::string> environment{{"GPS", ""}, {"ASP", ""}, {"SPD", ""}};
        environment.insert(env.begin(), env.end());
        return testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                    environment, 120);
    }
    testing::RunResult replay(const std::vector<std::string>& more) {
        std::vector<std::string> args = kReplay;
        args.insert(args.end(), more.begin(), more.end());
        return run(args);
    }

    testing::ScratchDirectory scratch{"orbiline-surround"};
    const fs::path& dir = scratch.path();
};

// ---- picture and text files

// What a name given to --png or --text stands for, and what must hold after the run.
struct OutputTarget {
    const char* name;
    std::function<std::string(const fs::path& dir)> make;  // returns the name to give
    int status;                                            // of a replay that reached its end
    std::function<void(const fs::path& dir)> check;        // what is left afterwards
};

void PrintTo(const OutputTarget& t, std::ostream* os) {
    *os << t.name;
}

bool is_png(const fs::path& path) {
    return testing::read_grey_png(path.string()).size() == 200;
}

const OutputTarget kOutputTargets[] = {
    {"ExistingFile",
     [](const fs::path& d) {
         std::ofstream(d / "old.png") << std::string(100000, 'x');
         return "old.png";
     },
     0, [](const fs::path& d) { EXPECT_TRUE(is_png(d / "old.png")) << "not replaced"; }},
    {"LinkToAFile",
     [](const fs::path& d) {
         std::ofstream(d / "target.png") << "old";
         fs::create_symlink(d / "target.png", d / "link.png");
         return "link.png";
     },
     0,
     [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.png")) << "the link was replaced";
         EXPECT_TRUE(is_png(d / "target.png")) << "not written through the link";
     }},
    {"LinkIntoNowhere",
     [](const fs::path& d) {
         fs::create_symlink(d / "gone" / "out.png", d / "dangling.png");
         return "dangling.png";
     },
     1, [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "dangling.png")) << "removed"; }},
    {"PipeWithoutReader",
     [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         return "pipe";
     },
     1, [](const fs::path& d) { EXPECT_TRUE(fs::is_fifo(d / "pipe")) << "the pipe is gone"; }},
    {"Directory",
     [](const fs::path& d) {
         fs::create_directory(d / "sub");
         std::ofstream(d / "sub" / "keep") << "kept";
         return "sub";
     },
     1, [](const fs::path& d) { EXPECT_EQ(read_file(d / "sub" / "keep"), "kept"); }},
    {"MissingDirectory", [](const fs::path&) { return "no-such-dir/out.png"; }, 1,
     [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "no-such-dir")); }},
    {"FullDevice", [](const fs::path&) { return "/dev/full"; }, 1,
     [](const fs::path&) { EXPECT_TRUE(is_the_full_device()) << "/dev/full was replaced"; }},
};

class OutputFiles : public Surroundings,
                    public ::testing::WithParamInterface<std::tuple<OutputTarget, const char*>> {};

TEST_P(OutputFiles, AreWrittenThroughAndNeverRemoved) {
    const auto& [target, option] = GetParam();
    if (std::string(target.name) == "FullDevice" && !is_the_full_device())
        GTEST_SKIP() << "/dev/full is not the full device here";
    const std::string name = target.make(dir);
    const auto r = replay({option, name});
    EXPECT_EQ(r.status, target.status) << r.err;
    if (target.status == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find("orbiline: cannot write the "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    }
    if (std::string(option) == "--png") target.check(dir);
}

INSTANTIATE_TEST_SUITE_P(Targets, OutputFiles,
                         ::testing::Combine(::testing::ValuesIn(kOutputTargets),
                                            ::testing::Values("--png", "--text")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == std::string("--png") ? "Png"
                                                                                     : "Text");
                         });

// A run that already ends with a usage error keeps its status when the picture fails too.
TEST_F(Surroundings, AFailedPictureKeepsAUsageErrorStatus) {
    const auto r = run({"--headless", "--mode", "0", "--png", "no-such-dir/out.png"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("no scripted answer"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write the picture"), std::string::npos) << r.err;
}

// ---- an output named like an input or another output

struct SharedFile {
    const char* name;
    std::vector<std::string> args;  // added to the replay's
    const char* message;            // "" for a run that is not refused
};

void PrintTo(const SharedFile& c, std::ostream* os) {
    *os << c.name;
}

const SharedFile kSharedFiles[] = {
    {"GpxIsTheReplay", {"--gpx", "drive.log"}, "--gpx drive.log is the same file as --file"},
    {"GpxThroughDot", {"--gpx", "./drive.log"}, "is the same file as --file drive.log"},
    {"GpxThroughALink", {"--gpx", "link.log"}, "is the same file as --file drive.log"},
    {"GpxIsAHardLink", {"--gpx", "hard.log"}, "is the same file as --file drive.log"},
    {"GpxIsTheWaypoints", {"--gpx", "w.gpx", "--waypoints", "w.gpx"}, "as --waypoints w.gpx"},
    {"GpxIsThePicture", {"--gpx", "out.gpx", "--png", "./out.gpx"}, "--png ./out.gpx is the same"},
    {"TextIsThePicture", {"--png", "out", "--text", "sub/../out"}, "--text sub/../out is the"},
    {"TextIsTheKeyScript", {"--keys", "@keys", "--text", "keys"}, "as --keys keys"},
    {"PictureIsTheReplay", {"--png", "link.log"}, "--png link.log is the same file as --file"},
    {"BothIntoTheNullDevice", {"--png", "/dev/null", "--text", "/dev/null"}, ""},
};

class SharedFiles : public Surroundings, public ::testing::WithParamInterface<SharedFile> {};

// Refused with status 2 before anything is written: every file is as it was, and no output
// that was not there is made.
TEST_P(SharedFiles, AreRefusedBeforeAnythingIsWritten) {
    const std::string drive = read_file(dir / "drive.log");
    fs::create_symlink("drive.log", dir / "link.log");
    fs::create_hard_link(dir / "drive.log", dir / "hard.log");
    fs::create_directory(dir / "sub");
    const std::string waypoints =
        "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
        "<wpt lat=\"35.6\" lon=\"139.7\"><name>HOME</name></wpt></gpx>\n";
    std::ofstream(dir / "w.gpx") << waypoints;
    std::ofstream(dir / "keys") << "";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    const auto r = replay(GetParam().args);
    if (std::string(GetParam().message).empty()) {
        EXPECT_EQ(r.status, 0) << r.err;
        return;
    }
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "drive.log"), drive);
    EXPECT_EQ(read_file(dir / "w.gpx"), waypoints);
    EXPECT_EQ(read_file(dir / "keys"), "");
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(dir)) after.insert(entry.path().filename());
    EXPECT_EQ(after, names) << "a file was made";
}

INSTANTIATE_TEST_SUITE_P(Names, SharedFiles, ::testing::ValuesIn(kSharedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A replay file typed at the prompt that is an output of the run is asked for again, before
// that output is opened: a GPX or NMEA file leaves it as it was (a picture or text is still
// written at the end, where the user asked). Another name then replays as usual.
struct TypedOutput {
    const char* name;
    std::vector<std::string> args;
    const char* typed;
    bool kept;  // the typed file is as it was when the run ends at the next question
};

void PrintTo(const TypedOutput& c, std::ostream* os) {
    *os << c.name;
}

const TypedOutput kTypedOutputs[] = {
    {"Gpx", {"--gpx", "drive.log"}, "drive.log", true},
    {"GpxThroughALink", {"--gpx", "drive.log"}, "link.log", true},
    {"NmeaOut", {"--nmea-out", "drive.log"}, "drive.log", true},
    {"Picture", {"--png", "link.log"}, "drive.log", false},
    {"Text", {"--text", "drive.log"}, "./drive.log", false},
};

class TypedOutputs : public Surroundings, public ::testing::WithParamInterface<TypedOutput> {
  protected:
    testing::RunResult typed(const std::string& keys) {
        std::vector<std::string> args = {"--headless", "--mode",      "0", "--start",
                                         "259,112",    "--plot-mode", "0", "--scale",
                                         "2",          "--keys",      keys};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        return run(args);
    }
};

TEST_P(TypedOutputs, AreAskedForAgainAndKeptWhole) {
    const std::string drive = read_file(dir / "drive.log");
    fs::create_symlink("drive.log", dir / "link.log");
    const auto r = typed(std::string("\"") + GetParam().typed + "\" Enter");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("no scripted answer for \"Input FILE NAME = \""), std::string::npos)
        << r.err;
    if (GetParam().kept) {
        EXPECT_EQ(read_file(dir / "drive.log"), drive);
    }
}

TEST_P(TypedOutputs, AnotherNameThenReplays) {
    fs::copy_file(dir / "drive.log", dir / "other.log");
    const std::string drive = read_file(dir / "drive.log");
    const auto r =
        typed(std::string("\"") + GetParam().typed + "\" Enter wait:1 \"other.log\" Enter");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "other.log"), drive);
}

INSTANTIATE_TEST_SUITE_P(Names, TypedOutputs, ::testing::ValuesIn(kTypedOutputs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- options and key scripts

struct BadOption {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // a part of what standard error says
};

void PrintTo(const BadOption& o, std::ostream* os) {
    *os << o.name;
}

const BadOption kBadOptions[] = {
    {"PaceNan", {"--pace", "nan"}, "--pace"},
    {"PaceTiny", {"--pace", "1e-300"}, "--pace"},
    {"PaceInfinite", {"--pace", "inf"}, "--pace"},
    {"PaceNegative", {"--pace", "-1"}, "--pace"},
    {"PaceHuge", {"--pace", "1e7"}, "--pace"},
    {"EmptyCom1", {"--com1", ""}, "--com1"},
    {"EmptyCom2", {"--com2", ""}, "--com2"},
    {"EmptyPng", {"--png", ""}, "--png"},
    {"KeysFromADirectory", {"--keys", "@."}, "Is a directory"},
    {"KeysWithoutEnd", {"--keys", "@/dev/zero"}, "longer than a megabyte"},
    {"KeysTooLong", {"--keys", "@long.keys"}, "longer than a megabyte"},
};

class BadOptions : public Surroundings, public ::testing::WithParamInterface<BadOption> {};

TEST_P(BadOptions, AreUsageErrors) {
    std::ofstream(dir / "long.keys") << std::string((1 << 20) + 1, ' ');
    const auto started = std::chrono::steady_clock::now();
    const auto r = replay(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

INSTANTIATE_TEST_SUITE_P(Options, BadOptions, ::testing::ValuesIn(kBadOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Surroundings, AKeyScriptOfAMegabyteIsRead) {
    std::ofstream(dir / "keys") << std::string((1 << 20) - 8, ' ') << "at:3 F10";
    const auto r = replay({"--keys", "@keys", "--text", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "out.txt").find("[ E O F ]"), std::string::npos) << "F10 missed";
}

// ---- signals

// The program running beside the test: live on a pseudo-terminal that this test holds (it is
// running once it has sent the receiver its command), or a replay; its standard error goes to
// err.txt.
class Running : public Surroundings {
  protected:
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    void start_live(std::vector<std::string> more) {
        char name[256];
        termios raw{};
        ::cfmakeraw(&raw);
        ASSERT_EQ(::openpty(&master_, &slave_, name, &raw, nullptr), 0);
        std::vector<std::string> args{testing::built_program("orbiline"),
                                      "--headless",
                                      "--mode",
                                      "1",
                                      "--com1",
                                      name,
                                      "--menu",
                                      "3",
                                      "--ellipsoid",
                                      "A"};
        args.insert(args.end(), more.begin(), more.end());
        child_ = ::fork();
        if (child_ == 0) exec(args);
    }
    void start_replay(std::vector<std::string> more) {
        std::vector<std::string> args{testing::built_program("orbiline")};
        args.insert(args.end(), kReplay.begin(), kReplay.end());
        args.insert(args.end(), more.begin(), more.end());
        child_ = ::fork();
        if (child_ == 0) exec(args);
    }
    // Waits until the file holds text; false after a minute or when the program has ended.
    bool file_holds(const fs::path& file, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (read_file(file).find(text) != std::string::npos) return true;
            if (::waitpid(child_, nullptr, WNOHANG) != 0) return false;
            ::usleep(2000);
        }
        return false;
    }
    // Waits until the receiver got text; false after a minute.
    bool receiver_got(const std::string& text) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
        }
        return got.find(text) != std::string::npos;
    }
    void receiver_sends(const std::string& text) {
        ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The log the program writes in dir (its name: 8 characters, a point and 3 more).
    std::string log() const {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.size() == 12 && name[8] == '.' && name[0] != 'C') return read_file(entry);
        }
        return {};
    }
    // Waits until the log holds text; false after a minute.
    bool logged(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (log() != text && std::chrono::steady_clock::now() < deadline) ::usleep(5000);
        return log() == text;
    }
    // The exit status once the program has ended; -1 after a minute.
    int status_at_end() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(5000);
        }
        return -1;
    }
    pid_t child_ = -1;

  private:
    [[noreturn]] void exec(const std::vector<std::string>& args) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("GPS", "", 1);
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int master_ = -1, slave_ = -1;
};

class StopSignals : public Running, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignals, EndAsF10WithThePictureAndTextWritten) {
    start_live({"--png", "out.png", "--text", "out.txt"});
    ASSERT_TRUE(receiver_got("@SKA\r")) << "the program did not start";
    const std::string lines = testing::make_sentence() + "\r\n" + testing::make_sentence() + "\r\n";
    receiver_sends(lines);
    ASSERT_TRUE(logged(lines)) << "the sentences were not logged";
    ASSERT_EQ(::kill(child_, GetParam()), 0);
    EXPECT_EQ(status_at_end(), 0) << read_file(dir / "err.txt");
    EXPECT_EQ(read_file(dir / "err.txt"), "");
    EXPECT_TRUE(is_png(dir / "out.png"));
    EXPECT_NE(read_file(dir / "out.txt").find("O_FILE="), std::string::npos);
    EXPECT_EQ(log(), lines) << "the log is not as it was";
}

// Headless, a replay that never waits for its input is ended by the signal all the same: it
// does not run on to the end of its file.
TEST_P(StopSignals, EndAFastReplayOfALongFile) {
    const std::string drive = read_file(dir / "drive.log");
    std::ofstream long_file(dir / "drive.log", std::ios::app);
    for (int i = 0; i < 20; ++i) long_file << drive;
    long_file.close();
    start_replay({"--gpx", "t.gpx", "--text", "out.txt"});
    ASSERT_TRUE(file_holds(dir / "t.gpx", "<trkpt")) << read_file(dir / "err.txt");
    ASSERT_EQ(::kill(child_, GetParam()), 0);
    EXPECT_EQ(status_at_end(), 0) << read_file(dir / "err.txt");
    EXPECT_EQ(read_file(dir / "err.txt"), "");
    EXPECT_NE(read_file(dir / "out.txt").find("I_FILE=drive.log"), std::string::npos);
    EXPECT_EQ(read_file(dir / "out.txt").find("[ E O F ]"), std::string::npos)
        << "the replay ran on to its end";
    EXPECT_EQ(testing::gpx_schema_errors(dir / "t.gpx"), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

// ---- named pipes as GPX files

// A pipe that no one reads is a --gpx file that cannot be made: status 2 at once.
TEST_F(Surroundings, AGpxPipeThatNoOneReadsIsAUsageError) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const auto r = replay({"--gpx", "pipe"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("a pipe that no one reads"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
}

// A waypoint pipe that no one writes reads as an empty file: no waypoints, and the run goes on.
TEST_F(Surroundings, AWaypointPipeThatNoOneWritesGivesNoWaypoints) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const auto r = replay({"--waypoints", "pipe", "--text", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("pipe: not a GPX file"), std::string::npos) << r.err;
    EXPECT_NE(read_file(dir / "out.txt").find("[ E O F ]"), std::string::npos);
}

// Waits until the program (not the test's child before it runs the program) has path open;
// false after a minute or when it has ended.
bool holds_open(pid_t pid, const fs::path& path) {
    const fs::path proc = "/proc/" + std::to_string(pid);
    const fs::path program = fs::canonical(testing::built_program("orbiline"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        const bool runs = fs::read_symlink(proc / "exe", ec) == program;
        for (const auto& fd : fs::directory_iterator(proc / "fd", ec))
            if (runs && fs::read_symlink(fd.path(), ec) == path) return true;
        if (::waitpid(pid, nullptr, WNOHANG) != 0) return false;
        ::usleep(2000);
    }
    return false;
}

// WAYPOI.DAT is a pipe whose writer sends nothing: a stop signal while the program waits for it
// ends the run as F10 does, with the text written.
TEST_F(Running, AStopSignalEndsTheWaitForAWaypointPipe) {
    const fs::path pipe = fs::canonical(dir) / "WAYPOI.DAT";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);  // never writes
    ASSERT_GE(writer, 0);
    start_replay({"--text", "out.txt"});
    ASSERT_TRUE(holds_open(child_, pipe)) << read_file(dir / "err.txt");
    ASSERT_EQ(::kill(child_, SIGINT), 0);
    EXPECT_EQ(status_at_end(), 0) << read_file(dir / "err.txt");
    EXPECT_EQ(read_file(dir / "err.txt"), "");
    EXPECT_NE(read_file(dir / "out.txt").find("I_FILE=drive.log"), std::string::npos);
    ::close(writer);
}

// The reader of the GPX pipe goes away after the first points: the track ends with a message,
// the replay goes on to its end, and the run ends with status 1.
TEST_F(Running, AGpxPipeWhoseReaderGoesAwayEndsTheTrack) {
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    start_replay({"--gpx", "pipe", "--text", "out.txt"});
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.find("</trkpt>") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd p{reader, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    ASSERT_NE(got.find("</trkpt>"), std::string::npos) << read_file(dir / "err.txt");
    EXPECT_EQ(status_at_end(), 1) << read_file(dir / "err.txt");
    const std::string err = read_file(dir / "err.txt");
    EXPECT_NE(err.find("--gpx: cannot write pipe any more (GPX: Broken pipe)"), std::string::npos)
        << err;
    EXPECT_NE(read_file(dir / "out.txt").find("[ E O F ]"), std::string::npos) << "the run went on";
}

}  // namespace
}  // namespace orbiline
