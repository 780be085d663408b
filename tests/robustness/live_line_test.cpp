// The program live on a pseudo-terminal whose other end the test plays as the receiver: a last
// line without its line feed, a receiver that falls silent, characters lost to a full receive
// buffer while a prompt is open, and a second program that wants the same port.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

// The i-th sentence of the test's receiver, told apart by the uninterpreted field 7.
std::string numbered_sentence(int i) {
    testing::SentenceParts parts;
    parts.field7 = "#" + std::to_string(i);
    return testing::make_sentence(parts);
}

// Each log line as the number of the sentence it is, or "bad:" and its length when it is none.
std::vector<std::string> numbers_of(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::size_t hash = line.find('#');
        const int i = hash == std::string::npos ? -1 : std::atoi(line.c_str() + hash + 1);
        out.push_back(line == numbered_sentence(i) ? std::to_string(i)
                                                   : "bad:" + std::to_string(line.size()));
    }
    return out;
}

std::string sentences(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i) text += numbered_sentence(i) + "\r\n";
    return text;
}

// A pseudo-terminal pair, raw as a receiver's line is; the test holds both ends.
struct Line {
    Line() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
        path = name;
        for (int fd : {master, slave}) ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // the test's alone
    }
    ~Line() { hang_up(); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    // The receiver goes away, as an unplugged adapter does.
    void hang_up() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
    }
    // Whether some other program holds the terminal (its lock on the device).
    bool held_by_another() const {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return true;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    int master = -1, slave = -1;
    std::string path;
};

class LiveLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(first_.path.empty());
        port_ = first_.path;
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }

    std::vector<std::string> args(const std::string& keys) const {
        std::vector<std::string> a{"--headless", "--mode", "1",           "--com1", port_,
                                   "--menu",     "3",      "--ellipsoid", "A",      "--keys",
                                   keys,         "--text", "out.txt"};
        a.insert(a.end(), more_args.begin(), more_args.end());
        return a;
    }
    void start(const std::string& keys) {
        child_ = ::fork();
        if (child_ != 0) return;
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("GPS", "", 1);
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(err, 2);
        const std::string program = testing::built_program("orbiline");
        std::vector<std::string> a = args(keys);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(line_->master, bytes.data(), bytes.size());
            ASSERT_GT(n, 0);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // Waits until the program has sent its receiver command: the port is open.
    bool command_received() {
        std::string got;
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            pollfd p{line_->master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c;
            if (::read(line_->master, &c, 1) == 1) got += c;
            if (got.find("@SKA\r") != std::string::npos) return true;
        }
        return false;
    }
    // The log file the program wrote (its name is the start time: 8 characters, a point, 3).
    std::string log() const {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.size() == 12 && name[8] == '.' && name[0] != 'C') return read_file(entry);
        }
        return {};
    }
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        const std::string text = log();
        for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            lines.push_back(text.substr(at, end - at));
        return lines;
    }
    bool wait_for_log_lines(std::size_t n) {
        for (auto until = Clock::now() + std::chrono::seconds(30); Clock::now() < until;) {
            if (log_lines().size() >= n) return true;
            if (::waitpid(child_, &status_, WNOHANG) == child_) return (child_ = -1), false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The program's exit status, or -1 when it has not ended within the time.
    int finish(int seconds = 20) {
        for (auto until = Clock::now() + std::chrono::seconds(seconds); child_ > 0;) {
            if (::waitpid(child_, &status_, WNOHANG) == child_) {
                child_ = -1;
                break;
            }
            if (Clock::now() > until) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    // Waits until the program's standard error holds text; false after a minute or at its end.
    bool err_holds(const std::string& text) {
        for (auto until = Clock::now() + std::chrono::seconds(60); Clock::now() < until;) {
            if (err().find(text) != std::string::npos) return true;
            if (::waitpid(child_, &status_, WNOHANG) == child_) return (child_ = -1), false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The speed the terminal is set to, as a number of baud.
    int line_speed() const {
        termios t{};
        if (::tcgetattr(line_->slave, &t) != 0) return -1;
        static const std::pair<speed_t, int> kSpeeds[] = {
            {B4800, 4800},   {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
            {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800}};
        for (const auto& [code, baud] : kSpeeds)
            if (::cfgetospeed(&t) == code && ::cfgetispeed(&t) == code) return baud;
        return 0;
    }
    // Waits until the program has set the line to baud; false after 20 seconds or at its end.
    bool line_set_to(int baud) {
        for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
            if (line_speed() == baud) return true;
            if (::waitpid(child_, &status_, WNOHANG) == child_) return (child_ = -1), false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void signal(int number) { ASSERT_EQ(::kill(child_, number), 0); }
    std::string screen() const { return read_file(dir / "out.txt"); }
    std::string err() const { return read_file(dir / "err.txt"); }

    testing::ScratchDirectory scratch{"orbiline-live"};
    const fs::path& dir = scratch.path();
    Line first_;
    Line* line_ = &first_;  // where the test's receiver sends
    std::string port_;
    std::vector<std::string> more_args;

  private:
    pid_t child_ = -1;
    int status_ = 0;
};

TEST_F(LiveLine, LastLineWithoutLineFeedIsTheEnd) {
    start("");
    send(sentences(0, 1) + numbered_sentence(2) + "\r\x1a");
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(err(), "");
    EXPECT_NE(screen().find("[ E O F ]"), std::string::npos);
    EXPECT_EQ(numbers_of(log_lines()), (std::vector<std::string>{"0", "1", "2"}));
}

// Every speed --baud takes is set on the line, and the receiver is read at it.
class LineSpeed : public LiveLine, public ::testing::WithParamInterface<int> {};

TEST_P(LineSpeed, IsSetAndRead) {
    more_args = {"--baud", std::to_string(GetParam())};
    start("");
    ASSERT_TRUE(command_received()) << err();
    EXPECT_EQ(line_speed(), GetParam());
    send(sentences(0, 2) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(err(), "");
    EXPECT_EQ(numbers_of(log_lines()), (std::vector<std::string>{"0", "1", "2"}));
}

INSTANTIATE_TEST_SUITE_P(Baud, LineSpeed,
                         ::testing::Values(4800, 9600, 19200, 38400, 57600, 115200, 230400,
                                           460800));

// A receiver silent through a whole round of speeds leaves the line at 9600, and what it sends
// afterwards is read there.
TEST_F(LiveLine, AutoSpeedWithASilentReceiverWaitsAt9600) {
    more_args = {"--baud", "auto"};
    start("");
    ASSERT_TRUE(err_holds("waiting at 9600 baud")) << err();
    EXPECT_EQ(line_speed(), 9600);
    send(sentences(0, 1) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(numbers_of(log_lines()), (std::vector<std::string>{"0", "1"}));
}

// A stop signal while the receiver's speed is searched for ends the run at once, as F10 does:
// no further speed is tried and none is fallen back to.
TEST_F(LiveLine, AStopSignalEndsTheSpeedSearch) {
    more_args = {"--baud", "auto"};
    start("");
    ASSERT_NE(line_speed(), 4800);
    ASSERT_TRUE(line_set_to(4800)) << "the search did not begin: " << err();
    signal(SIGINT);
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(err(), "");
}

TEST_F(LiveLine, F10EndsTheRunWhileTheReceiverIsSilent) {
    start("at:2 wait:300 F10");
    send(sentences(0, 1));
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(screen().find("[ E O F ]"), std::string::npos);
    EXPECT_EQ(log_lines().size(), 2u);
}

// The comment prompt holds the program for two seconds after the first sentence; meanwhile 40
// sentences arrive and the 2048-character buffer keeps 18 of them and the head of the 19th.
// The head must not join the next sentence that arrives.
TEST_F(LiveLine, ALineWithLostCharactersIsDropped) {
    start("at:1 F2 wait:2000 \"c\" Enter");
    send(sentences(0, 0));
    ASSERT_TRUE(wait_for_log_lines(1));
    send(sentences(1, 40));
    ASSERT_TRUE(wait_for_log_lines(19)) << err();
    send(sentences(41, 45) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    std::vector<std::string> expected;
    for (int i = 0; i <= 18; ++i) expected.push_back(std::to_string(i));
    for (int i = 41; i <= 45; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(numbers_of(log_lines()), expected);
    EXPECT_EQ(screen().find("Hit any key"), std::string::npos);
}

// The same with the end-of-file mark among what arrives: after the lost characters there is
// only the end of input.
TEST_F(LiveLine, LostCharactersJustBeforeTheEnd) {
    start("at:1 F2 wait:2000 \"c\" Enter");
    send(sentences(0, 0));
    ASSERT_TRUE(wait_for_log_lines(1));
    send(sentences(1, 40) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_NE(screen().find("[ E O F ]"), std::string::npos);
    EXPECT_EQ(numbers_of(log_lines()).size(), 19u);
    EXPECT_EQ(numbers_of(log_lines()).back(), "18");
}

// The port is named through a link to a second link, which the test points at another terminal
// after the hang-up: that terminal is not the device that went away and is left alone, until the
// link the port was named by is made anew.
TEST_F(LiveLine, AfterAHangUpOnlyTheSameDeviceIsRead) {
    const fs::path slot = dir / "slot", link = dir / "receiver";
    fs::create_symlink(first_.path, slot);
    fs::create_symlink(slot, link);
    port_ = link.string();
    start("");
    send(sentences(0, 1));
    ASSERT_TRUE(wait_for_log_lines(2)) << err();
    first_.hang_up();
    Line other;
    fs::remove(slot);
    fs::create_symlink(other.path, slot);
    line_ = &other;
    send(sentences(2, 3));
    // Six reopening rounds: the other terminal is never taken.
    for (auto until = Clock::now() + std::chrono::seconds(3); Clock::now() < until;) {
        ASSERT_FALSE(other.held_by_another());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(log_lines().size(), 2u);

    fs::create_symlink(slot, dir / "fresh");
    fs::rename(dir / "fresh", link);
    for (auto until = Clock::now() + std::chrono::seconds(20); Clock::now() < until;) {
        if (other.held_by_another()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(other.held_by_another()) << "the link made anew is followed";
    send(sentences(4, 5) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    const std::vector<std::string> numbers = numbers_of(log_lines());
    ASSERT_GE(numbers.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(numbers.begin(), numbers.begin() + 2),
              (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(numbers.back(), "5");
}

TEST_F(LiveLine, ASecondProgramCannotTakeThePort) {
    start("");
    ASSERT_TRUE(command_received());
    fs::create_directory(dir / "second");
    const auto second = testing::run_program(testing::built_program("orbiline"), args(""),
                                             (dir / "second").string(), {{"GPS", ""}}, 20);
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("File already open"), std::string::npos) << second.err;
    send(sentences(0, 0) + "\x1a");
    ASSERT_EQ(finish(), 0) << err();
    EXPECT_EQ(log_lines().size(), 1u) << "every sentence reached the first program";
}

}  // namespace
}  // namespace orbiline
