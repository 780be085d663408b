/*
 * Runs Channel's serial side against a pseudo-terminal, with the test acting as the receiver on
 * the master end. SerialLine names the slave through a symbolic link and gives COM1 that link, so
 * a test can swap the device while the channel is open. What the test sends is read back through
 * the channel, and what the channel writes is collected from the master. The wait hook counts its
 * calls, which shows that waits neither block the program nor spin.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "platform/channel.h"
#include "platform/error_of.h"
#include "platform/scratch_dir.h"

namespace orbiline {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using testing::error_of;
using testing::ScratchDir;

constexpr const char* kOptions = ":9600,N,8,1,ASC,CD0,CS0,DS0,RB2048,RS,OP10000";

// A pseudo-terminal: the test plays the receiver on the master side, the channel opens the slave.
class Pty {
  public:
    // Raw settings keep the terminal from echoing or translating bytes, so both ends see exactly
    // what was sent. The slave is closed again because the channel opens it by path; if openpty
    // fails, the path stays empty.
    Pty() {
        termios raw{};
        ::cfmakeraw(&raw);
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master_, &slave, name, &raw, nullptr) != 0) return;
        ::close(slave);
        slave_path_ = name;
    }
    ~Pty() { hang_up(); }
    // A copy would own the same descriptor and close it a second time.
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& slave_path() const { return slave_path_; }
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            // A write may take just part of the bytes, so the loop goes on with the rest and gives
            // up on an error.
            ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    // What the channel sent, until nothing more comes for quiet_ms.
    std::string received(int quiet_ms = 150) {
        std::string out;
        pollfd pfd{master_, POLLIN, 0};
        // Once the slave is closed, poll can return at once with a hang-up and no data. Testing
        // for POLLIN ends the loop then.
        while (::poll(&pfd, 1, quiet_ms) > 0 && (pfd.revents & POLLIN)) {
            char buf[256];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // The receiver goes away, as an unplugged adapter does.
    void hang_up() {
        if (master_ >= 0) ::close(master_);
        // Resetting to -1 lets a test hang up early and the destructor call this again without
        // closing a descriptor twice.
        master_ = -1;
    }

  private:
    int master_ = -1;
    std::string slave_path_;
};

// The channel reaches the port through a link, so the test can put a new device behind it.
class SerialLine : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        point_at(pty_);
        ch_.set_port_device("COM1", link_);
        // The count goes up before the comparison, so the first call is number 1 and the default
        // give_up_at_ of 0 never matches.
        ch_.set_wait_hook([this] {
            ++hooks_;
            return hooks_ == give_up_at_ ? WaitAnswer::give_up : WaitAnswer::wait_on;
        });
    }
    void open(const char* options = kOptions) { ch_.open_serial(1, "COM1", options); }
    void point_at(const Pty& pty) {
        // The link is made under another name and renamed over the old one. The rename replaces it
        // in one step, so the channel never finds the name missing while it tries to reopen.
        const std::string fresh = dir_.file("fresh-link");
        std::filesystem::create_symlink(pty.slave_path(), fresh);
        std::filesystem::rename(fresh, link_);
    }
    std::string line() {
        std::string text;
        ch_.read_line(1, text);
        return text;
    }

    // The order matters: link_ is initialised from dir_, and ch_ is destroyed before pty_, so the
    // channel closes while the master end is still there.
    ScratchDir dir_;
    std::string link_ = dir_.file("ttyGPS");
    Pty pty_;
    Channel ch_;
    int hooks_ = 0;
    int give_up_at_ = 0;  // the hook's call that gives the wait up
};

// A line ends at the carriage return, and the line feed after it stays in the buffer for the next
// read.
TEST_F(SerialLine, LineReadLeavesTheLineFeed) {
    open();
    pty_.send("SONY01abc\r\nSONY02def\r\n");
    EXPECT_EQ(line(), "SONY01abc");
    EXPECT_EQ(ch_.read_chars(1, 1), "\n");
    EXPECT_EQ(line(), "SONY02def");
    EXPECT_EQ(ch_.read_chars(1, 1), "\n");
}

struct SerialLineCase {
    const char* what;
    std::string bytes;
    std::string line;
    std::string next;  // the character the read leaves
};

class SerialLines : public SerialLine, public ::testing::WithParamInterface<SerialLineCase> {};

TEST_P(SerialLines, FollowTheSerialConventions) {
    open();
    pty_.send(GetParam().bytes);
    EXPECT_EQ(line(), GetParam().line);
    EXPECT_EQ(ch_.read_chars(1, 1), GetParam().next);
}

// A carriage return directly after a line feed does not end the line: "a\n\rb\rX" is read as
// "a\n\rb", and X is left. Zero bytes and line feeds inside a line are kept.
INSTANTIATE_TEST_SUITE_P(
    Conventions, SerialLines,
    ::testing::Values(SerialLineCase{"nul_kept_lf_stays", "a\0b\nc\rX"s, "a\0b\nc"s, "X"},
                      SerialLineCase{"cr_after_lone_lf_stays", "a\n\rb\rX", "a\n\rb", "X"},
                      SerialLineCase{"empty_line", "\r\n", "", "\n"},
                      SerialLineCase{"all_byte_values_pass", "\377\376\001\r\n", "\377\376\001",
                                     "\n"}),
    [](const auto& info) { return std::string(info.param.what); });

// The line is silent for about 150 ms, so 4 to 40 hook calls mean one roughly every 4 to 38 ms.
TEST_F(SerialLine, ReadWaitsForTheRestOfTheLineAndKeepsTheHookGoing) {
    open();
    pty_.send("SON");
    std::thread rest([this] {
        std::this_thread::sleep_for(150ms);
        pty_.send("Y01\r\n");
    });
    EXPECT_EQ(line(), "SONY01");
    // The thread uses this fixture, so it must be finished before the test ends.
    rest.join();
    EXPECT_GE(hooks_, 4) << "the hook keeps keys and window alive while the line comes";
    EXPECT_LE(hooks_, 40) << "waiting must not spin";
}

// A silent line: the hook's give_up ends the wait at that call, and the read says so; the next
// read waits again and takes what comes.
TEST_F(SerialLine, AWaitGivenUpComesBackCutShort) {
    open();
    give_up_at_ = 3;
    EXPECT_EQ(ch_.input_state(1), Channel::InputState::cut_short);
    EXPECT_EQ(hooks_, 3);
    // hooks_ keeps counting across waits, so 6 gives the second wait three calls of its own. The
    // text that was there before is cleared even though nothing was read.
    give_up_at_ = 6;
    std::string text = "before";
    EXPECT_EQ(ch_.read_line(1, text), Channel::ReadResult::cut_short);
    EXPECT_EQ(text, "");
    EXPECT_EQ(hooks_, 6);
    pty_.send("SONY01\r\n");
    EXPECT_EQ(line(), "SONY01");
    EXPECT_EQ(ch_.read_chars(1, 1), "\n");
}

// With nothing received, at_end cannot tell yet and has to wait for a character. The lower limit
// is 100 ms, not 120, because the thread starts its sleep before the clock is read.
TEST_F(SerialLine, AtEndWaitsForACharacterAndLeavesIt) {
    open();
    std::thread later([this] {
        std::this_thread::sleep_for(120ms);
        pty_.send("X");
    });
    const auto start = Clock::now();
    EXPECT_FALSE(ch_.at_end(1)) << "an empty buffer is never the end";
    EXPECT_GE(Clock::now() - start, 100ms);
    later.join();
    EXPECT_GE(hooks_, 3);
    EXPECT_EQ(ch_.read_chars(1, 1), "X");
}

TEST_F(SerialLine, EndMarkEndsTheInput) {
    open();
    // The string is split after the end mark because the a and f of "after" are hex digits and
    // would join the escape.
    pty_.send(
        "SONY01\r\n\x1a"
        "after the end\r\n");
    EXPECT_FALSE(ch_.at_end(1));
    EXPECT_EQ(line(), "SONY01");
    EXPECT_FALSE(ch_.at_end(1)) << "the line feed is still there";
    EXPECT_EQ(ch_.read_chars(1, 1), "\n");
    EXPECT_TRUE(ch_.at_end(1));
    // The end stays in force: further reads raise 62 again, and the text sent behind the mark is
    // never delivered.
    EXPECT_EQ(error_of([&] { line(); }), 62);
    EXPECT_EQ(error_of([&] { ch_.read_chars(1, 1); }), 62);
    EXPECT_TRUE(ch_.at_end(1));
}

struct OverflowCase {
    const char* options;
    // Has to match the RB value in options.
    std::size_t buffer;
};

class Overflow : public SerialLine, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(Overflow, RaisesWhereCharactersWereLost) {
    open(GetParam().options);
    const std::size_t size = GetParam().buffer;
    std::string burst;
    // Sends half a buffer and ten characters too many: 34 for a buffer of 16, and 3082 for one of
    // 2048.
    for (std::size_t i = 0; burst.size() < size + size / 2 + 10; ++i)
        burst += static_cast<char>('A' + i % 26);
    pty_.send(burst);
    std::this_thread::sleep_for(300ms);  // the port takes it in while the program is busy
    EXPECT_EQ(ch_.read_chars(1, static_cast<int>(size)), burst.substr(0, size));
    // The error comes at the place of the gap, after the characters that did fit, and is raised
    // once; the next read works again.
    EXPECT_EQ(error_of([&] { ch_.read_chars(1, 1); }), 69);
    pty_.send("Z\r\n");
    EXPECT_EQ(line(), "Z") << "what did not fit is lost, reading goes on";
}

// "SONY01abcdefghij" is exactly 16 characters, so the buffer is full just before the carriage
// return. The read must raise 69 instead of joining this text to whatever arrives later.
TEST_F(SerialLine, ALineWithLostCharactersIsNotRead) {
    open(":9600,N,8,1,ASC,RB16");
    pty_.send("SONY01abcdefghij\r\nSONY01klmnopqrst\r\n");
    std::this_thread::sleep_for(300ms);  // the port takes it in while the program is busy
    EXPECT_EQ(error_of([&] { line(); }), 69) << "the read comes to the lost characters";
    pty_.send("SONY02\r\n");
    EXPECT_EQ(line(), "SONY02");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Overflow,
                         ::testing::Values(OverflowCase{kOptions, 2048},
                                           OverflowCase{":9600,N,8,1,ASC,RB16", 16}));

struct WriteCase {
    const char* what;
    std::vector<std::pair<bool, std::string>> writes;  // (as a line, text)
    std::string on_the_line;
};

class SerialWrites : public SerialLine, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SerialWrites, DropTheLineFeedAfterACarriageReturn) {
    open();
    for (const auto& [as_line, text] : GetParam().writes)
        as_line ? ch_.write_line(1, text) : ch_.write_text(1, text);
    EXPECT_EQ(pty_.received(), GetParam().on_the_line);
}

// Only a line feed directly after a carriage return is dropped: "A\n\r\n\n" goes out as "A\n\r\n".
// The split case needs the channel to remember the last character of the write before.
INSTANTIATE_TEST_SUITE_P(
    Output, SerialWrites,
    ::testing::Values(WriteCase{"command", {{false, "@SKA\r\n"}}, "@SKA\r"},
                      WriteCase{"line", {{true, "@SKB"}}, "@SKB\r"},
                      WriteCase{"split_over_writes", {{false, "A\r"}, {false, "\nB"}}, "A\rB"},
                      WriteCase{"other_line_feeds_go", {{false, "A\n\r\n\n"}}, "A\n\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(SerialLine, ClosingSendsTheEndMark) {
    open();
    ch_.write_text(1, "@SKA\r\n");
    ch_.close(1);
    EXPECT_EQ(pty_.received(), "@SKA\r\x1a");
    EXPECT_FALSE(ch_.is_open(1));
}

// In binary mode 0x1a is an ordinary character, a line feed after a carriage return is sent, and
// closing adds no end mark. A line read still ends at the carriage return.
TEST_F(SerialLine, BinaryModeKeepsEveryCharacter) {
    open(":9600,N,8,1,BIN");
    pty_.send("a\x1a\r\n");
    EXPECT_EQ(line(), "a\x1a");
    ch_.write_text(1, "X\r\n");
    ch_.close(1);
    EXPECT_EQ(pty_.received(), "X\r\n");
}

TEST_F(SerialLine, AVanishedDeviceIsAnErrorUntilItComesBack) {
    open();
    pty_.send("SONY01\r\n");
    EXPECT_EQ(line(), "SONY01");
    pty_.hang_up();
    for (int i = 0; i < 2; ++i) {
        const auto start = Clock::now();
        // Two characters are asked for while one is buffered, so the read has to go to the
        // vanished device.
        EXPECT_EQ(error_of([&] { ch_.read_chars(1, 2); }), 57) << "the line feed, then nothing";
        EXPECT_GE(Clock::now() - start, 40ms) << "a retry loop must not spin";
    }
    EXPECT_EQ(error_of([&] { ch_.write_text(1, "x"); }), 57);

    Pty back;
    ASSERT_TRUE(back.ok());
    point_at(back);
    back.send("SONY02\r\n");
    std::string text;
    int errors = 0;
    // The test never opens the port again: the reads themselves must bring the channel to the new
    // device. Forty errors at 75 ms each make 3 seconds, which lies within the 5 second limit.
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
        if (error_of([&] { ch_.read_line(1, text); }) == 0) break;
        ++errors;
    }
    EXPECT_EQ(text, "SONY02");
    EXPECT_LT(errors, 40) << "about one error per 75 ms until the device is open again";
    ch_.write_text(1, "@SKA\r\n");
    EXPECT_EQ(back.received(), "@SKA\r");
}

// The name reaches the terminal through a second link, which the test points at another
// terminal after the hang-up: the name now stands for a device that is not the one that went
// away, and is left alone until the link the port was opened by is made anew.
TEST_F(SerialLine, ATerminalThatTookTheNameIsNotOpened) {
    // link_ now leads to slot and slot to the terminal. Changing slot later gives the name another
    // target while link_ itself stays the same link.
    const std::string slot = dir_.file("slot");
    std::filesystem::rename(link_, slot);
    std::filesystem::create_symlink(slot, link_);
    open();
    pty_.hang_up();
    Pty other;
    ASSERT_TRUE(other.ok());
    std::filesystem::remove(slot);
    std::filesystem::create_symlink(other.slave_path(), slot);
    other.send("SONY09\r\n");
    std::string text;
    // Keeps trying for 1.6 seconds, so that a delayed reopening of the wrong terminal would be
    // caught too.
    for (auto until = Clock::now() + 1600ms; Clock::now() < until;)
        ASSERT_EQ(error_of([&] { ch_.read_line(1, text); }), 57) << "read " << text;

    // The new link has the same target as before; being newly made is what lets the channel open
    // the terminal behind it.
    const std::string fresh = dir_.file("fresh-link");
    std::filesystem::create_symlink(slot, fresh);
    std::filesystem::rename(fresh, link_);
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;)
        if (error_of([&] { ch_.read_line(1, text); }) == 0) break;
    EXPECT_EQ(text, "SONY09");
}

// The second Channel shares nothing with the first but the device, so the hold has to work between
// separate objects and end with close.
TEST_F(SerialLine, IsHeldForOneChannelAlone) {
    open();
    Channel other;
    other.set_port_device("COM1", link_);
    EXPECT_EQ(error_of([&] { other.open_serial(1, "COM1", kOptions); }), 55);
    ch_.close(1);
    EXPECT_EQ(error_of([&] { other.open_serial(1, "COM1", kOptions); }), 0);
}

// In text mode closing sends an end mark, which no receiver can take any more. The time limit
// shows that close does not wait for it.
TEST_F(SerialLine, ClosingAfterTheDeviceVanishedIsQuick) {
    open();
    pty_.hang_up();
    std::this_thread::sleep_for(50ms);
    const auto start = Clock::now();
    ch_.close(1);
    EXPECT_LT(Clock::now() - start, 1s);
}

// A device that cannot be used gives 68, and a bad name or option gives 64. None of these failures
// may leave channel 1 open, as the opening that follows needs it free.
TEST_F(SerialLine, OpeningErrors) {
    const std::string file = dir_.write("plain-file", "x");
    ch_.set_port_device("COM2", dir_.file("no-such-device"));
    EXPECT_EQ(error_of([&] { ch_.open_serial(1, "COM2", kOptions); }), 68);
    EXPECT_EQ(error_of([&] { ch_.open_serial(1, "COM3", kOptions); }), 68);
    ch_.set_port_device("COM3", file);
    EXPECT_EQ(error_of([&] { ch_.open_serial(1, "COM3", kOptions); }), 68) << "not a terminal";
    EXPECT_EQ(error_of([&] { ch_.open_serial(1, "COM1", ":9600,N,8,1,XYZ"); }), 64);
    EXPECT_EQ(error_of([&] { ch_.open_serial(1, "", kOptions); }), 64);
    EXPECT_FALSE(ch_.is_open(1));

    open();
    EXPECT_EQ(error_of([&] { ch_.open_serial(2, "COM1", kOptions); }), 55);
    EXPECT_EQ(error_of([&] { ch_.open_serial(2, "com1", kOptions); }), 55);
    // COM4 is another name for the device COM1 already holds, so the clash must be found by device
    // and not by port name.
    ch_.set_port_device("COM4", link_);
    EXPECT_EQ(error_of([&] { ch_.open_serial(2, "COM4", kOptions); }), 55) << "same device";
    EXPECT_EQ(error_of([&] { ch_.open_input(1, file); }), 55);
    EXPECT_FALSE(ch_.is_open(2));
}

// No device is opened here, so the test does not depend on the machine having these ports.
TEST(PortDevices, DefaultToTheFirstTwoSerialPorts) {
    Channel ch;
    EXPECT_EQ(ch.port_device("COM1"), "/dev/ttyS0");
    EXPECT_EQ(ch.port_device("COM2"), "/dev/ttyS1");
    EXPECT_EQ(ch.port_device("COM3"), "");
    ch.set_port_device("COM2", "/dev/ttyUSB0");
    EXPECT_EQ(ch.port_device("COM2"), "/dev/ttyUSB0");
}

}  // namespace
}  // namespace orbiline
