// The files the program names itself, live on a pseudo-terminal this test writes: a log name
// that is taken (an earlier log, a planted link) gives way to the next free name and nothing
// that stood there changes; when every name of the form is taken the program ends before it
// writes anything; a file-size limit ends the run as a full disk does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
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

constexpr std::size_t kLine = 110;  // a sentence and its CR LF

// The first nine characters of the log names a start at time t can take: YYMMDD, the
// thousands of seconds since midnight, the point.
std::string name_stem(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    const int seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    char stem[48];
    std::snprintf(stem, sizeof stem, "%02d%02d%02d%02d.", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday, seconds / 1000);
    return stem;
}

// The stems of a start within the next two minutes.
std::set<std::string> stems_from_now() {
    const std::time_t now = std::time(nullptr);
    return {name_stem(now), name_stem(now + 120)};
}

std::string numbered_sentence(int i) {
    testing::SentenceParts parts;
    parts.field7 = "#" + std::to_string(i);
    return testing::make_sentence(parts);
}

struct LiveResult {
    int status = -1;
    std::string err, screen, sent_to_receiver;
};

// The program live on a pseudo-terminal, its log directory dir/logs; once it has sent its
// receiver command, sentences go out one by one, the next once the log has grown by it, until
// the program ends.
class OwnFiles : public ::testing::Test {
  protected:
    void SetUp() override { fs::create_directories(logs); }

    LiveResult run(const std::string& keys, const std::vector<std::string>& before = {}) {
        int master = -1, slave = -1;
        char name[256];
        termios raw{};
        ::cfmakeraw(&raw);
        EXPECT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
        const pid_t child = ::fork();
        if (child == 0) exec_program(name, keys, before);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        LiveResult r;
        int status = -1;
        const bool port_open = wait_for_receiver_command(master, child, status, r);
        for (std::size_t i = 0; port_open && i < 200; ++i) {
            send(master, numbered_sentence(static_cast<int>(i)) + "\r\n");
            if (!wait_for_log_size(child, (i + 1) * kLine, status)) break;
        }
        if (status == -1) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        take_output(master, r);
        ::close(master);
        ::close(slave);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.err = read_file(dir / "err.txt");
        r.screen = read_file(dir / "out.txt");
        return r;
    }

    // Every entry of the log directory that the test did not put there.
    std::vector<std::string> new_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(logs)) {
            const std::string name = entry.path().filename().string();
            if (!planted.count(name)) names.push_back(name);
        }
        return names;
    }

    // Plants every name of each stem but the one ending in `free_number` (-1: none): earlier
    // logs, links to the victim file and links to nothing, in turn.
    void plant_names(int free_number) {
        std::ofstream(victim) << "victim";
        for (const std::string& stem : stems_from_now())
            for (int n = 0; n < 1000; ++n) {
                if (n == free_number) continue;
                char digits[8];
                std::snprintf(digits, sizeof digits, "%03d", n);
                const std::string name = stem + digits;
                const fs::path path = logs / name;
                if (n % 3 == 0) std::ofstream(path) << "earlier " << name;
                if (n % 3 == 1) fs::create_symlink(victim, path);
                if (n % 3 == 2) fs::create_symlink(dir / "nothing", path);
                planted.insert(name);
            }
    }

    // True when every planted name still stands for what it stood for.
    void expect_planted_unchanged() {
        EXPECT_EQ(read_file(victim), "victim");
        EXPECT_FALSE(fs::exists(dir / "nothing"));
        for (const std::string& name : planted) {
            const fs::path path = logs / name;
            const int n = std::stoi(name.substr(9));
            if (n % 3 == 0) {
                EXPECT_EQ(read_file(path), "earlier " + name);
            } else {
                EXPECT_TRUE(fs::is_symlink(path)) << name;
            }
        }
    }

    testing::ScratchDirectory scratch{"orbiline-own-files"};
    const fs::path& dir = scratch.path();
    const fs::path logs = dir / "logs", victim = dir / "victim";
    std::set<std::string> planted;

  private:
    std::size_t log_size() const {
        std::size_t size = 0;
        for (const std::string& name : new_names())
            if (name.size() == 12) size = std::max(size, fs::file_size(logs / name));
        return size;
    }

    // Waits until the program has sent its receiver command, which it does once its port and
    // log are open (what is sent before may be lost); false once it has ended (its status is
    // then in status) or after thirty seconds.
    static bool wait_for_receiver_command(int master, pid_t child, int& status, LiveResult& r) {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline) {
            take_output(master, r);
            if (r.sent_to_receiver.find("@SK") != std::string::npos) return true;
            if (::waitpid(child, &status, WNOHANG) == child) return false;
            pollfd p{master, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
        return false;
    }

    // Waits until the log holds size bytes; false once the program has ended (its status is
    // then in status) or after ten seconds.
    bool wait_for_log_size(pid_t child, std::size_t size, int& status) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (::waitpid(child, &status, WNOHANG) == child) return false;
            if (log_size() >= size) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    [[noreturn]] void exec_program(const char* port, const std::string& keys,
                                   const std::vector<std::string>& before) {
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("GPS", (logs.string() + "/").c_str(), 1);
        ::umask(022);
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open((dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        const std::string program = testing::built_program("orbiline");
        std::vector<std::string> args = before;
        args.insert(args.end(), {program, "--headless", "--mode", "1", "--com1", port, "--menu",
                                 "3", "--ellipsoid", "A", "--keys", keys, "--text", "out.txt"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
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

    static void take_output(int master, LiveResult& r) {
        char buffer[512];
        ssize_t n;
        while ((n = ::read(master, buffer, sizeof buffer)) > 0)
            r.sent_to_receiver.append(buffer, static_cast<std::size_t>(n));
    }
};

TEST_F(OwnFiles, TakenNamesGiveWayToTheNextFree) {
    plant_names(500);
    const LiveResult r = run("at:3 F10");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_planted_unchanged();
    const std::vector<std::string> made = new_names();
    ASSERT_EQ(made.size(), 1u);
    const std::string name = made.front();
    EXPECT_EQ(name.substr(9), "500");
    EXPECT_NE(r.screen.find("O_FILE=" + name), std::string::npos) << r.screen;
    EXPECT_EQ(read_file(logs / name).substr(0, 2 * kLine),
              numbered_sentence(0) + "\r\n" + numbered_sentence(1) + "\r\n");
    EXPECT_EQ(fs::status(logs / name).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
}

TEST_F(OwnFiles, EveryNameTakenEndsBeforeAnythingIsWritten) {
    plant_names(-1);
    const LiveResult r = run("at:3 F10");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("is taken"), std::string::npos) << r.err;
    EXPECT_NE(r.screen.find("File already exists"), std::string::npos) << r.screen;
    EXPECT_EQ(r.sent_to_receiver, "") << "nothing reaches the receiver";
    EXPECT_TRUE(new_names().empty());
    expect_planted_unchanged();
}

TEST_F(OwnFiles, AFileSizeLimitEndsAsAFullDiskDoes) {
    constexpr std::size_t kLimit = 4096;
    const LiveResult r = run("", {"prlimit", "--fsize=" + std::to_string(kLimit), "--"});
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
    const std::vector<std::string> made = new_names();
    ASSERT_EQ(made.size(), 1u);
    const std::string log = read_file(logs / made.front());
    ASSERT_EQ(log.size(), kLimit / kLine * kLine) << "cut back to its last whole line";
    for (std::size_t i = 0; i < log.size() / kLine; ++i)
        EXPECT_EQ(log.substr(i * kLine, kLine), numbered_sentence(static_cast<int>(i)) + "\r\n");
}

}  // namespace
}  // namespace orbiline
