// Live runs that meet trouble: the log's disk fills up, and the receiver line carries noise,
// bursts that overflow the receive buffer, and an adapter pulled out for a while. A full disk
// ends the program quietly with status 3 and the log whole up to the last line that fitted; the
// line faults are ridden out without a message, and Q while the errors repeat ends the run with
// every file closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testing::read_file;

// The log file the program wrote in dir (its name is the start time: 8 characters, a point
// and 3 more).
std::string log_in(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name[8] == '.' && name[0] != 'C') return read_file(entry.path());
    }
    return {};
}

// The lines of a log, each checked to be whole: a receiver line ended by CR LF. Lines as the
// test's receiver sends them are all 108 characters; a line that lost characters to an overflow
// of the receive buffer is not logged, so none joins pieces of two sentences.
std::vector<std::string> whole_lines(const std::string& log, bool all_108 = false) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the log ends in a partial line: \"" << log.substr(at) << "\"";
            break;
        }
        lines.push_back(log.substr(at, end - at));
        if (all_108) {
            EXPECT_EQ(lines.back().size(), 108u) << lines.back();
        }
        EXPECT_EQ(lines.back().substr(0, 4), "SONY") << lines.back();
        at = end + 2;
    }
    return lines;
}

class Durability : public ::testing::Test {
  protected:
    void TearDown() override {
        if (mounted_) ::umount2(disk().c_str(), MNT_DETACH);
        if (simulator_ > 0) {
            ::kill(simulator_, SIGTERM);
            ::waitpid(simulator_, nullptr, 0);
        }
    }

    fs::path disk() const { return dir / "disk"; }
    // A file system of 64 KiB for the log; false where this test may not mount one.
    bool mount_small_disk() {
        fs::create_directories(disk());
        mounted_ = ::mount("tmpfs", disk().c_str(), "tmpfs", 0, "size=64k") == 0;
        return mounted_;
    }

    // The receiver simulator on a pseudo-terminal reached through dir/receiver. It starts
    // sending once the program's receiver command has come, however late the program starts.
    std::string start_simulator(std::vector<std::string> options) {
        const std::string link = (dir / "receiver").string();
        options.insert(options.begin(), {"--pty", "--link", link, "--wait-command"});
        simulator_ = ::fork();
        if (simulator_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string program = testing::built_program("orbiline-sim");
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (auto& o : options) argv.push_back(o.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        for (int i = 0; i < 500 && !fs::exists(link); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return link;
    }

    testing::RunResult live_run(const std::string& port, const std::string& keys) {
        return testing::run_program(testing::built_program("orbiline"),
                                    {"--headless", "--mode", "1", "--com1", port, "--menu", "3",
                                     "--ellipsoid", "A", "--keys", keys, "--text", "out.txt"},
                                    dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 90);
    }

    std::string screen_text() const { return read_file(dir / "out.txt"); }

    testing::ScratchDirectory scratch{"orbiline-durable"};
    const fs::path& dir = scratch.path();

  private:
    bool mounted_ = false;
    pid_t simulator_ = -1;
};

// The i-th sentence of the test's receiver, told apart by the uninterpreted field 7.
std::string numbered_sentence(int i) {
    testing::SentenceParts parts;
    parts.field7 = "#" + std::to_string(i);
    return testing::make_sentence(parts);
}

// The program live on a pseudo-terminal whose other end this test writes, with the log in the
// small disk; sentences go out one by one until the program has ended.
class FullDisk : public Durability {
  protected:
    int run_until_the_program_ends() {
        int master = -1, slave = -1;
        char name[256];
        termios raw{};
        ::cfmakeraw(&raw);
        EXPECT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
        const pid_t child = ::fork();
        if (child == 0) exec_program(name);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        int status = -1;
        // Once the port is open, one sentence at a time, the next once the log has grown by it:
        // the receive buffer never overflows, however slowly the program runs.
        const bool port_open = wait_for_receiver_command(master, child, status);
        for (std::size_t i = 0; port_open && i < 5000; ++i) {
            send(master, numbered_sentence(static_cast<int>(i)) + "\r\n");
            if (!wait_for_log_size(child, (i + 1) * 110, status)) break;
        }
        if (status == -1) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        ::close(master);
        ::close(slave);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    // Waits until the program has sent its receiver command, which it does once its port and
    // log are open; false once it has ended (its status is then in status) or after a minute.
    static bool wait_for_receiver_command(int master, pid_t child, int& status) {
        std::string sent;
        for (const auto deadline = Clock::now() + std::chrono::seconds(60);
             Clock::now() < deadline;) {
            char buffer[64];
            for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
                sent.append(buffer, static_cast<std::size_t>(n));
            if (sent.find("@SK") != std::string::npos) return true;
            if (::waitpid(child, &status, WNOHANG) == child) return false;
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        return false;
    }

    // Waits until the log holds size bytes; false once the program has ended (its status is
    // then in status) or after thirty seconds.
    bool wait_for_log_size(pid_t child, std::size_t size, int& status) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            if (::waitpid(child, &status, WNOHANG) == child) return false;
            if (log_in(disk()).size() >= size) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    [[noreturn]] void exec_program(const char* port) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("GPS", (disk().string() + "/").c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        const std::string program = testing::built_program("orbiline");
        ::execl(program.c_str(), program.c_str(), "--headless", "--mode", "1", "--com1", port,
                "--menu", "3", "--ellipsoid", "A", "--text", "out.txt",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    static void send(int master, const std::string& line) {
        std::string_view rest = line;
        while (!rest.empty()) {
            const ssize_t n = ::write(master, rest.data(), rest.size());
            if (n > 0) {
                rest.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            pollfd p{master, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0) return;  // nobody reads any more
        }
    }
};

TEST_F(FullDisk, EndsQuietlyWithStatus3AndTheLogWholeUpToTheLastLineThatFitted) {
    if (!mount_small_disk()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (not root?)";
    const int status = run_until_the_program_ends();
    ASSERT_EQ(status, 3);
    const std::string err = read_file(dir / "err.txt");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("disk full"), std::string::npos) << err;
    EXPECT_EQ(screen_text().find("Hit any key"), std::string::npos) << "the program was not quiet";
    const std::string log = log_in(disk());
    const std::vector<std::string> lines = whole_lines(log, true);
    ASSERT_FALSE(lines.empty());
    constexpr std::size_t kDisk = 64 * 1024, kLine = 110;
    EXPECT_EQ(lines.size(), kDisk / kLine) << "every line that fitted is there, whole";
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], numbered_sentence(static_cast<int>(i)));
}

// The line faults of the simulator, each in a run of its own; the run ends at the receiver's
// end-of-file mark.
struct LineFault {
    const char* name;
    std::vector<std::string> options;
    int count;  // sentences the simulator sends
};

// The date and time field of the simulator's sentence i (one a second from 23:30:00 UTC on
// Wednesday 28 February 1996).
std::string time_field_of(int i) {
    const int t = 23 * 3600 + 30 * 60 + i;
    char text[32];
    std::snprintf(text, sizeof text, "9602283%02d%02d%02d", t / 3600 % 100, t / 60 % 60, t % 60);
    return text;
}

void PrintTo(const LineFault& fault, std::ostream* os) {
    *os << fault.name;
}

class LineFaults : public Durability, public ::testing::WithParamInterface<LineFault> {};

TEST_P(LineFaults, ReadingGoesOnWithoutAMessage) {
    std::vector<std::string> options = GetParam().options;
    const std::string count = std::to_string(GetParam().count);
    // Ten sentences a second: the receive buffer holds nearly two seconds of them, so that a
    // program held up that long on a busy machine (a log write waiting for the disk) still
    // has the last sentences when the end mark comes.
    options.insert(options.end(), {"--count", count, "--speed", "10", "--no-fix", "2", "--eof"});
    const std::string port = start_simulator(options);
    const auto r = live_run(port, "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(screen_text().find("[ E O F ]"), std::string::npos);
    EXPECT_EQ(screen_text().find("Hit any key"), std::string::npos);
    // Reading went on after the fault, to the last sentence.
    const std::vector<std::string> lines = whole_lines(log_in(dir), true);
    ASSERT_GE(lines.size(), 20u);
    EXPECT_EQ(lines.back().substr(6, 13), time_field_of(GetParam().count - 1));
}

const LineFault kLineFaults[] = {
    {"Noise", {"--noise"}, 120},
    {"Burst", {"--burst", "400", "--burst-at", "30"}, 480},
    {"Unplug", {"--unplug", "2", "--unplug-at", "40"}, 120},
};

INSTANTIATE_TEST_SUITE_P(Simulator, LineFaults, ::testing::ValuesIn(kLineFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Durability, QuitKeyWhileTheAdapterIsOutEndsWithEveryFileClosed) {
    const std::string port = start_simulator({"--speed", "20", "--no-fix", "1", "--unplug", "120",
                                              "--unplug-at", "40", "--count", "200"});
    const auto started = Clock::now();
    // Q waits in the keyboard buffer from the 20th sentence on, until the errors come.
    const auto r = live_run(port, "at:20 \"Q\"");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30)) << "Q did not end the run";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(screen_text().find("[ E O F ]"), std::string::npos) << "the run ended otherwise";
    EXPECT_GE(whole_lines(log_in(dir)).size(), 20u);
}

}  // namespace
}  // namespace orbiline
