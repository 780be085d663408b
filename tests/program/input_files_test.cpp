// The files the program reads, as Linux leaves them: replay files and WAYPOI.DAT with line feeds
// alone, blank lines at the end, an empty working directory, a replay file that cannot be read,
// a line without end, and a pipe that falls silent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/files.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::built_program;
using testing::read_file;

// Sentence i of a short drive, one a second from 23:30:00.
std::string drive_sentence(int i) {
    testing::SentenceParts parts;
    parts.longitude = "E139451" + std::to_string(10 + i * 4);
    parts.date_time = "96022802330" + std::to_string(i / 10) + std::to_string(i % 10);
    return testing::make_sentence(parts);
}

std::string drive(int count, const std::string& line_end) {
    std::string text;
    for (int i = 0; i < count; ++i) text += drive_sentence(i) + line_end;
    return text;
}

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

class InputFiles : public ::testing::Test {
  protected:
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> replay_args(const std::string& file, const std::string& keys = "") {
        return {"--headless", "--mode",  "0",           "--file", file,
                "--start",    "259,112", "--plot-mode", "0",      "--scale",
                "1",          "--keys",  keys,          "--text", (out / "out.txt").string()};
    }
    testing::RunResult run(const std::vector<std::string>& args, int timeout_seconds = 60) {
        return testing::run_program(built_program("orbiline"), args, dir.string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, timeout_seconds);
    }
    std::vector<std::string> screen() const { return rows_of(read_file(out / "out.txt")); }

    testing::ScratchDirectory scratch{"orbiline-input"};
    const fs::path dir = scratch.path() / "work";
    const fs::path out = scratch.path();
    void SetUp() override { fs::create_directories(dir); }
};

struct LineEndCase {
    const char* name;
    const char* line_end;
};

class ReplayLineEnds : public InputFiles, public ::testing::WithParamInterface<LineEndCase> {};

TEST_P(ReplayLineEnds, EveryLineIsShown) {
    write("DRIVE.LOG", drive(20, GetParam().line_end));
    const auto r = run(replay_args("DRIVE.LOG"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(0, 38), "DATE..TIME=96/02/29 (MON) 08:30:19 JST");
    EXPECT_EQ(rows[1].substr(61, 9), "[ E O F ]");
}

INSTANTIATE_TEST_SUITE_P(Ends, ReplayLineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"}, LineEndCase{"Lf", "\n"},
                                           LineEndCase{"Cr", "\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WaypointCase {
    const char* name;
    const char* file;
};

class WaypointFiles : public InputFiles, public ::testing::WithParamInterface<WaypointCase> {};

// The page lists A and B only; C selects nothing, so no distance is shown.
TEST_P(WaypointFiles, HoldTheirRecordsOnly) {
    write("DRIVE.LOG", drive(8, "\r\n"));
    write("WAYPOI.DAT", GetParam().file);
    const auto r = run(replay_args("DRIVE.LOG", "at:2 F9 at:4 C"));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[21].substr(9, 24), "A:HOME   B:WORK   C:    ");
    EXPECT_EQ(read_file(out / "out.txt").find(" km"), std::string::npos) << "C was selected";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WaypointFiles,
    ::testing::Values(
        WaypointCase{"LfEnds",
                     "HOME,N3540123,E13945123,0,a,b,c,d\nWORK,N3541000,E13946000,0,,,,\n"},
        WaypointCase{
            "BlankLinesAtTheEnd",
            "HOME,N3540123,E13945123,0,a,b,c,d\r\nWORK,N3541000,E13946000,0,,,,\r\n\r\n\r\n"},
        WaypointCase{"LfBlankLinesAtTheEnd",
                     "HOME,N3540123,E13945123,0,a,b,c,d\nWORK,N3541000,E13946000,0,,,,\n\n\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The listing before the file question finds nothing in the working directory; the file is
// named by its path elsewhere.
TEST_F(InputFiles, ReplayStartsFromAnEmptyDirectory) {
    std::ofstream(out / "DRIVE.LOG", std::ios::binary) << drive(5, "\r\n");
    const auto r = run(replay_args("../DRIVE.LOG"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen().at(1).substr(61, 9), "[ E O F ]");
}

// A name that is not found brings the listing up again, and the question after it.
TEST_F(InputFiles, ListingShowsTheDotOfNamesWithoutExtension) {
    fs::create_directory(dir / "SUB");
    write("README", "x");
    const auto r = run(replay_args("NOPE.LOG"));
    EXPECT_EQ(r.status, 2) << "no answer to the question again";
    const std::string text = read_file(out / "out.txt");
    EXPECT_NE(text.find("README  .         SUB     .   <DIR>"), std::string::npos) << text;
}

// Reading the process's own memory from address 0 fails with EIO every time.
TEST_F(InputFiles, AReplayFileThatCannotBeReadEndsWithTheErrorReport) {
    const auto r = run(replay_args("/proc/self/mem"), 30);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Device I/O error"), std::string::npos) << r.err;
    EXPECT_NE(read_file(out / "out.txt").find("Hit any key to return to system"),
              std::string::npos);
}

// A pipe that the test keeps open: what it wrote is read, then the program waits for more.
class Pipe {
  public:
    explicit Pipe(const fs::path& path) : path_(path) {
        if (::mkfifo(path.c_str(), 0600) == 0)
            fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~Pipe() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close() {
        ::close(fd_);
        fd_ = -1;
    }

  private:
    fs::path path_;
    int fd_ = -1;
};

// Writes bytes to fd (non-blocking), waiting while the pipe is full; false once stop is set or
// the write fails.
bool write_all(int fd, std::string_view bytes, const std::atomic<bool>& stop) {
    while (!bytes.empty() && !stop) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN) return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return bytes.empty();
}

TEST_F(InputFiles, F10EndsTheRunWhileTheReplayWaits) {
    Pipe pipe(dir / "RECEIVER");
    ASSERT_TRUE(pipe.ok());
    const std::atomic<bool> stop = false;
    ASSERT_TRUE(write_all(pipe.fd(), drive(2, "\r\n"), stop));
    const auto r = run(replay_args("RECEIVER", "at:2 wait:300 F10"), 20);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(screen().at(1).substr(61, 9), "         ") << "F10 ends without [ E O F ]";
}

// 400 MB without a line end under a data limit of 200 MB: the line is passed over, and the
// sentence after it is shown.
TEST_F(InputFiles, ALineWithoutEndTakesNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a data limit";
#endif
    Pipe pipe(dir / "RECEIVER");
    ASSERT_TRUE(pipe.ok());
    std::atomic<bool> stop = false;
    std::thread writer([&] {
        const std::string block(1 << 20, 'S');
        bool ok = true;
        for (int i = 0; i < 400 && ok; ++i) ok = write_all(pipe.fd(), block, stop);
        if (ok) write_all(pipe.fd(), "\r\n" + drive(3, "\r\n"), stop);
        pipe.close();
    });
    std::vector<std::string> args = replay_args("RECEIVER");
    args.insert(args.begin(), {"--data=200000000", "--", built_program("orbiline")});
    const auto r = testing::run_program("/usr/bin/prlimit", args, dir.string(),
                                        {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 120);
    stop = true;
    writer.join();
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(0, 38), "DATE..TIME=96/02/29 (MON) 08:30:02 JST");
}

}  // namespace
}  // namespace orbiline
