// A live run with --gpx killed with SIGKILL in the middle: the receiver simulator on a real
// pseudo-terminal, the real program. The track file is valid GPX and holds a point for every
// plotted fix, which the log has line for line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t start(const std::string& program, std::vector<std::string> args, const fs::path& cwd) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::setenv("GPS", "", 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The log's lines with a position fix: those the track has a point for.
std::vector<std::string> fixed_lines(const fs::path& dir) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() != 12 || name[8] != '.' || name[0] == 'C') continue;
        std::istringstream in(testing::read_file(entry.path()));
        for (std::string line; std::getline(in, line);)
            if (line.size() > 62 && line[19] == 'N' && (line[61] == '3' || line[61] == '4'))
                lines.push_back(line);
    }
    return lines;
}

TEST(GpxKill, TrackValidWithEveryPlottedFix) {
    testing::ScratchDirectory scratch("orbiline-gpxkill");
    const fs::path& dir = scratch.path();
    const std::string link = (dir / "receiver").string();
    const pid_t sim = start(testing::built_program("orbiline-sim"),
                            {"--pty", "--link", link, "--speed", "20", "--no-fix", "2"}, dir);
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!fs::exists(link) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t program = start(testing::built_program("orbiline"),
                                {"--headless", "--mode", "1", "--com1", link, "--menu", "3",
                                 "--ellipsoid", "B", "--gpx", "track.gpx"},
                                dir);
    // Kill once the track has points and the next one is being awaited, at no chosen moment.
    const fs::path track = dir / "track.gpx";
    while (count_of(testing::read_file(track), "<trkpt") < 40 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ::kill(program, SIGKILL);
    int status = 0;
    ::waitpid(program, &status, 0);
    ::kill(sim, SIGTERM);
    ::waitpid(sim, nullptr, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(testing::gpx_schema_errors(track), "");
    const std::vector<std::string> logged = fixed_lines(dir);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(track.c_str()));
    std::vector<std::string> times;
    for (auto p : doc.child("gpx").child("trk").child("trkseg").children("trkpt"))
        times.push_back(p.child_value("time"));
    ASSERT_GE(times.size(), 40u);
    // The kill may fall between the log line and the point of the same fix.
    ASSERT_TRUE(times.size() == logged.size() || times.size() + 1 == logged.size())
        << times.size() << " points, " << logged.size() << " fixes logged";
    for (std::size_t i = 0; i < times.size(); ++i) {
        const std::string& f = logged[i];
        const std::string hms =
            f.substr(13, 2) + ":" + f.substr(15, 2) + ":" + f.substr(17, 2) + "Z";
        ASSERT_EQ(times[i].substr(11), hms) << i;
    }
}

// The calls through which the track file is made and written; strace kills the program on
// entering the n-th of them.
constexpr const char* kFileCalls =
    "write,pwrite64,fdatasync,fsync,linkat,rename,renameat,renameat2,ftruncate";

bool strace_works() {
    return ::access("/usr/bin/strace", X_OK) == 0 &&
           testing::run_program("/usr/bin/strace", {"-qq", "-o", "/dev/null", "/bin/true"})
                   .status == 0;
}

// A kill at every moment the track file is being made, one run each: on entering each of the
// calls that make it and write its first points. The name stands for the file that was there
// (or for nothing, when there was none) or for a valid GPX file, and whatever else is left
// is valid GPX too.
TEST(GpxKill, AKillWhileTheFileIsMadeLeavesTheOldFileOrAValidOne) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
    for (const bool existing : {true, false}) {
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE((existing ? "over a file, kill at call " : "new, kill at call ") +
                         std::to_string(n));
            testing::ScratchDirectory scratch("orbiline-gpxmade");
            const fs::path& dir = scratch.path();
            fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples" / "drive.log",
                          dir / "drive.log");
            if (existing) std::ofstream(dir / "t.gpx") << "old";
            const auto r = testing::run_program(
                "/usr/bin/strace",
                {"-f",
                 "-qq",
                 "-o",
                 "/dev/null",
                 "-e",
                 std::string("trace=") + kFileCalls,
                 "-e",
                 std::string("inject=") + kFileCalls + ":signal=KILL:when=" + std::to_string(n),
                 testing::built_program("orbiline"),
                 "--headless",
                 "--mode",
                 "0",
                 "--file",
                 "drive.log",
                 "--start",
                 "259,112",
                 "--plot-mode",
                 "0",
                 "--scale",
                 "2",
                 "--gpx",
                 "t.gpx"},
                dir.string(), {{"GPS", ""}});
            ASSERT_EQ(r.status, 128 + SIGKILL) << r.err;
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string name = entry.path().filename().string();
                if (name == "drive.log" || (name == "t.gpx" && testing::read_file(entry) == "old"))
                    continue;
                EXPECT_EQ(testing::gpx_schema_errors(entry.path()), "") << name;
            }
        }
    }
}

}  // namespace
}  // namespace orbiline
