// Where --nmea-out writes: the target texts; a FIFO without a reader, with one that stops and
// one that comes back; a pseudo-terminal with its link; a file replaced through a link.
#include "recording/nmea_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "recording/nmea_writer.h"
#include "support/files.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

TEST(NmeaTarget, TextsNameTheirTargets) {
    struct Case {
        const char* text;
        bool ok;
        NmeaTarget::Kind kind;
        const char* name;
        int baud;
    };
    using K = NmeaTarget::Kind;
    const Case cases[] = {
        {"pty:/run/ips-nmea", true, K::pty, "/run/ips-nmea", 4800},
        {"serial:/dev/ttyUSB1", true, K::serial, "/dev/ttyUSB1", 4800},
        {"serial:/dev/ttyUSB1@38400", true, K::serial, "/dev/ttyUSB1", 38400},
        {"serial:/dev/my@odd@9600", true, K::serial, "/dev/my@odd", 9600},
        {"-", true, K::standard_output, "", 4800},
        {"drive.nmea", true, K::path, "drive.nmea", 4800},
        {"pty:", false, K::path, "", 0},
        {"serial:", false, K::path, "", 0},
        {"serial:/dev/ttyS0@1234", false, K::path, "", 0},
        {"serial:/dev/ttyS0@fast", false, K::path, "", 0},
        {"", false, K::path, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto t = parse_nmea_target(c.text, &why);
        ASSERT_EQ(t.has_value(), c.ok);
        if (!t) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->name, c.name);
        EXPECT_EQ(t->baud, c.baud);
    }
}

std::string a_cycle(int second) {
    FixReport f;
    f.has_time = f.has_date = true;
    f.year = 2024;
    f.month = 6;
    f.day = 1;
    f.hour = 12;
    f.second = second;
    f.has_position = true;
    f.dimension = FixDimension::three_d;
    f.latitude_deg = 35.5;
    f.longitude_deg = 139.5;
    f.has_satellites = true;
    for (int prn = 1; prn <= 12; ++prn) {
        SatelliteReport& s = f.satellites[f.satellite_count++];
        s.prn = static_cast<std::int16_t>(prn);
        s.used = true;
    }
    std::string text;
    append_nmea_cycle(text, f);
    return text;
}

// Everything that can be read from fd now.
std::string read_available(int fd) {
    std::string got;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
        got.append(block, static_cast<std::size_t>(n));
    return got;
}

// The number of whole cycles in text, which must hold nothing else.
std::size_t whole_cycles(const std::string& text, const std::string& cycle) {
    EXPECT_EQ(text.size() % cycle.size(), 0u);
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); at += cycle.size(), ++n)
        EXPECT_EQ(text.compare(at, 6, "$GPGGA"), 0) << "not a cycle's start at " << at;
    return n;
}

class Fifo : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
    int open_reader() {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        return fd;
    }
    testing::ScratchDirectory dir{"nmea-fifo"};
    std::string path = (dir.path() / "fifo").string();
};

// Without a reader nothing waits and every cycle is dropped; a reader that comes gets every
// cycle from then on, and one that goes and comes back whole cycles again.
TEST_F(Fifo, CyclesWaitForNoReader) {
    NmeaOutput out;
    out.open(*parse_nmea_target(path, nullptr));
    const std::string cycle = a_cycle(1);
    for (int i = 0; i < 3; ++i) out.send_cycle(cycle);
    EXPECT_EQ(out.dropped(), 3u);
    int reader = open_reader();
    for (int i = 0; i < 4; ++i) out.send_cycle(cycle);
    EXPECT_EQ(read_available(reader), cycle + cycle + cycle + cycle);
    ::close(reader);
    out.send_cycle(cycle);  // the reader has gone: this one is dropped
    reader = open_reader();
    out.send_cycle(cycle);
    EXPECT_EQ(read_available(reader), cycle);
    EXPECT_EQ(out.cycles(), 9u);
    EXPECT_EQ(out.dropped(), 4u);
    ::close(reader);
    out.close();
    EXPECT_TRUE(fs::exists(path)) << "a FIFO the user named stays";
}

// A reader that stops: cycles are dropped whole, the reader never finds half a sentence, and
// when it reads again it gets whole cycles; the count of dropped cycles is what did not come.
TEST_F(Fifo, AReaderThatStopsLosesWholeCyclesOnly) {
    NmeaOutput out;
    out.open(*parse_nmea_target(path, nullptr));
    const int reader = open_reader();
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);  // a page: full after a few cycles
    std::string got;
    const int kCycles = 200;
    for (int i = 0; i < kCycles; ++i) {
        out.send_cycle(a_cycle(i % 60));
        if (i >= 100) got += read_available(reader);  // the first hundred find it stopped
    }
    got += read_available(reader);
    out.close();
    const std::size_t received = whole_cycles(got, a_cycle(0));
    EXPECT_GT(out.dropped(), 50u);
    EXPECT_EQ(received + out.dropped(), static_cast<std::size_t>(kCycles));
    EXPECT_EQ(got.substr(got.size() - a_cycle(0).size()), a_cycle((kCycles - 1) % 60));
    ::close(reader);
}

TEST(NmeaPty, MakesItsLinkAndRemovesIt) {
    testing::ScratchDirectory dir("nmea-pty");
    const fs::path link = dir.path() / "ips-nmea";
    NmeaOutput out;
    out.open(*parse_nmea_target("pty:" + link.string(), nullptr));
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), out.slave_path());
    const int reader = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    termios t{};
    ASSERT_EQ(::tcgetattr(reader, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw";
    EXPECT_EQ(t.c_iflag & ICRNL, 0u) << "CR LF reaches the reader as sent";
    const std::string cycle = a_cycle(5);
    out.send_cycle(cycle);
    EXPECT_EQ(read_available(reader), cycle);
    ::close(reader);
    out.close();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

// A pseudo-terminal nobody reads fills up and takes part of a cycle: the rest goes out before
// anything else once the reader reads again, the cycles meanwhile are dropped, and the reader
// finds whole cycles only.
TEST(NmeaPty, AReaderThatStopsFindsWholeCycles) {
    testing::ScratchDirectory dir("nmea-pty");
    const fs::path link = dir.path() / "ips-nmea";
    NmeaOutput out;
    out.open(*parse_nmea_target("pty:" + link.string(), nullptr));
    const int reader = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string cycle = a_cycle(3);
    for (int i = 0; i < 1000; ++i) out.send_cycle(cycle);
    EXPECT_GT(out.dropped(), 100u) << "the terminal took them all";
    std::string got = read_available(reader);
    for (int i = 0; i < 20; ++i) {
        out.send_cycle(cycle);
        got += read_available(reader);
    }
    // what the terminal has taken reaches the reader a moment later
    const std::size_t sent = (out.cycles() - out.dropped()) * cycle.size();
    for (int waits = 0; got.size() < sent && waits < 600; ++waits) {
        pollfd p{reader, POLLIN, 0};
        ::poll(&p, 1, 100);
        got += read_available(reader);
    }
    out.close();
    ::close(reader);
    EXPECT_EQ(whole_cycles(got, cycle) + out.dropped(), out.cycles());
    EXPECT_EQ(got.substr(got.size() - cycle.size()), cycle);
}

// Before a reader opens the terminal, cycles are dropped; a reader that goes away leaving part of
// a cycle unread leaves nothing for the next one, which gets whole cycles again.
TEST(NmeaPty, AReaderThatComesBackFindsWholeSentences) {
    testing::ScratchDirectory dir("nmea-pty");
    const fs::path link = dir.path() / "ips-nmea";
    NmeaOutput out;
    out.open(*parse_nmea_target("pty:" + link.string(), nullptr));
    const std::string cycle = a_cycle(4);
    out.send_cycle(cycle);
    EXPECT_EQ(out.dropped(), 1u) << "no reader yet";
    int reader = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (int i = 0; i < 1000 && out.dropped() < 10; ++i) out.send_cycle(cycle);
    ASSERT_GE(out.dropped(), 10u) << "the terminal took them all";
    char part[100];
    ASSERT_EQ(::read(reader, part, sizeof part), static_cast<ssize_t>(sizeof part));
    ::close(reader);  // gone, half a sentence read and the rest unread
    out.send_cycle(cycle);
    reader = ::open(link.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::uint64_t before = out.cycles() - out.dropped();
    for (int i = 0; i < 3; ++i) out.send_cycle(cycle);
    const std::size_t sent = (out.cycles() - out.dropped() - before) * cycle.size();
    std::string got;
    for (int waits = 0; got.size() < sent && waits < 600; ++waits) {
        pollfd p{reader, POLLIN, 0};
        ::poll(&p, 1, 100);
        got += read_available(reader);
    }
    ::close(reader);
    out.close();
    EXPECT_EQ(got, cycle + cycle + cycle);
}

TEST(NmeaPty, NeverReplacesAFileThatIsNoLink) {
    testing::ScratchDirectory dir("nmea-pty");
    const fs::path taken = dir.path() / "taken";
    { std::ofstream(taken) << "keep"; }
    NmeaOutput out;
    EXPECT_THROW(out.open(*parse_nmea_target("pty:" + taken.string(), nullptr)),
                 std::runtime_error);
    EXPECT_EQ(testing::read_file(taken), "keep");
}

// A serial device (here a pseudo-terminal's slave, which is a terminal like any port) is set
// raw at the speed asked for and takes the cycles as they are.
TEST(NmeaSerial, SetsTheLineRawAtItsSpeed) {
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    NmeaOutput out;
    out.open(*parse_nmea_target(std::string("serial:") + name + "@38400", nullptr));
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), B38400);
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << "no LF turned into CR LF";
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    out.send_cycle(a_cycle(9));
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(read_available(master), a_cycle(9));
    out.close();
    ::close(master);
    ::close(slave);
    NmeaOutput not_a_terminal;
    testing::ScratchDirectory dir("nmea-serial");
    { std::ofstream(dir.path() / "plain") << ""; }
    EXPECT_THROW(not_a_terminal.open(
                     *parse_nmea_target("serial:" + (dir.path() / "plain").string(), nullptr)),
                 std::runtime_error);
}

TEST(NmeaFile, IsReplacedThroughALink) {
    testing::ScratchDirectory dir("nmea-file");
    const fs::path file = dir.path() / "drive.nmea", link = dir.path() / "link.nmea";
    {
        std::ofstream(file)
            << "an older and much longer text than the cycle will be, by far........";
    }
    fs::create_symlink(file, link);
    NmeaOutput out;
    out.open(*parse_nmea_target(link.string(), nullptr));
    out.send_cycle(a_cycle(7));
    out.close();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testing::read_file(file), a_cycle(7));
    EXPECT_EQ(out.dropped(), 0u);
    EXPECT_TRUE(out.failure().empty());
}

}  // namespace
}  // namespace orbiline
