// The simulator on a pseudo-terminal, as the program sees it: paced sentences, the receiver
// command, a burst, unplugging; and its command line.
#include "sim/port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "control/sentence.h"
#include "sim/options.h"
#include "sim/receiver.h"
#include "sim/route.h"
#include "sim/run.h"

namespace orbiline::sim {
namespace {

using Clock = std::chrono::steady_clock;

struct Received {
    std::string line;
    Clock::time_point at;
};

struct Reading {
    std::vector<Received> lines;
    std::size_t before_command = 0;  // lines read when the command went out
};

// Reads CR LF lines from the slave (opened without blocking) until the end-of-file character or
// the line hangs up; a time limit stops a run that went wrong. Once the given number of lines
// has arrived and everything sent so far has been read, sends the command.
Reading read_lines(int fd, size_t command_after, const std::string& command) {
    Reading r;
    std::string partial;
    bool command_due = !command.empty();
    const auto give_up = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < give_up) {
        char buffer[512];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (command_due && r.lines.size() >= command_after) {
                command_due = false;
                r.before_command = r.lines.size();
                if (write(fd, command.data(), command.size()) < 0) ADD_FAILURE() << "no command";
            }
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\x1a') return r;
            if (buffer[i] == '\n') continue;
            if (buffer[i] != '\r') {
                partial += buffer[i];
                continue;
            }
            r.lines.push_back({partial, Clock::now()});
            partial.clear();
        }
    }
    ADD_FAILURE() << "no end mark";
    return r;
}

struct PtyRun {
    RunPlan plan;
    Clock::time_point started;
    Reading got;

    void go(double speed, size_t count, const std::string& command = "", size_t after = 0) {
        Receiver receiver({825550200, 1, 5}, drive(default_route(), 5));
        PtyPort port("");
        ASSERT_TRUE(port.ok());
        const int fd = open(port.slave_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        plan.count = count;
        plan.speed = speed;
        plan.end_mark = true;
        int result = -1;
        started = Clock::now();
        std::thread sim([&] { result = run(receiver, {}, port, plan); });
        got = read_lines(fd, after, command);
        sim.join();
        close(fd);
        EXPECT_EQ(result, 0);
    }
    // When line i came, from the start of the run, in sentence intervals at the given speed.
    double intervals_to(size_t i, double speed) const {
        return std::chrono::duration<double>(got.lines[i].at - started).count() * speed;
    }
};

TEST(Pty, PacedSentencesAndTheDatumCommand) {
    constexpr double kSpeed = 50;
    PtyRun r;
    r.go(kSpeed, 40, "@SKA\r", 10);
    const std::vector<Received>& lines = r.got.lines;
    ASSERT_EQ(lines.size(), 40u);
    // "B" in what was sent before the command; "A" from the sentence after the one being sent
    // when it came.
    const std::size_t sent = r.got.before_command;
    ASSERT_GE(sent, 10u);
    ASSERT_LT(sent + 2, lines.size()) << "the reader fell far behind";
    SentenceFields f;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(is_receiver_sentence(lines[i].line)) << lines[i].line;
        cut_fields(lines[i].line, f);
        if (i < sent) {
            EXPECT_EQ(f[10], "B") << i;
        }
        if (i >= sent + 2) {
            EXPECT_EQ(f[10], "A") << i;
        }
    }
    // Sentence i goes out i intervals after the first; reading late only makes it later.
    EXPECT_GE(r.intervals_to(39, kSpeed), 38.9);
}

TEST(Pty, BurstComesAtOnceThenThePaceResumes) {
    constexpr double kSpeed = 5;
    PtyRun r;
    r.plan.burst = 10;
    r.plan.burst_at = 5;
    r.go(kSpeed, 22);
    const std::vector<Received>& lines = r.got.lines;
    ASSERT_EQ(lines.size(), 22u);
    // No sentence comes before its time: 0..5 one an interval, 5..14 at once, then one an
    // interval again from the end of the burst. Reading late only makes them later.
    for (size_t i = 0; i < lines.size(); ++i) {
        const double due = i <= 5 ? double(i) : i <= 14 ? 5.0 : 5.0 + double(i - 14);
        EXPECT_GE(r.intervals_to(i, kSpeed), due - 0.1) << i;
    }
    // Ten sentences at the pace would take nine intervals; the burst takes a moment.
    EXPECT_LT(r.intervals_to(14, kSpeed) - r.intervals_to(5, kSpeed), 4.0);
}

TEST(Pty, UnplugMakesANewSlaveAndMovesTheLink) {
    const std::string link =
        (std::filesystem::temp_directory_path() / ("orbiline-sim-link-" + std::to_string(getpid())))
            .string();
    Receiver receiver({825550200, 1, 0}, drive(default_route(), 0));
    int replugs = 0;
    {
        PtyPort port(link);
        ASSERT_TRUE(port.ok());
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), port.slave_path());
        RunPlan plan;
        plan.count = 15;
        plan.speed = 50;
        plan.unplug_seconds = 0.2;
        plan.unplug_at = 3;
        EXPECT_EQ(run(receiver, {}, port, plan, [&] { ++replugs; }), 0);
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), port.slave_path());
    }
    EXPECT_EQ(replugs, 1);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

// In a file the unplugged seconds are simply missing.
TEST(Unplug, FileMissesThoseSeconds) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orbiline-sim-" + std::to_string(getpid())))
            .string();
    Receiver receiver({825550200, 1, 0}, drive(default_route(), 0));
    RunPlan plan;
    plan.count = 30;
    plan.unplug_seconds = 7;
    plan.unplug_at = 10;
    {
        FilePort port(path);
        ASSERT_TRUE(port.ok());
        EXPECT_EQ(run(receiver, {}, port, plan), 0);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<int> seconds;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        seconds.push_back(std::atoi(std::string(line + 17, 2).c_str()));
    std::fclose(f);
    std::filesystem::remove(path);
    ASSERT_EQ(seconds.size(), 23u);
    EXPECT_EQ(seconds[9], 9);
    EXPECT_EQ(seconds[10], 17);
}

struct OptionCase {
    std::vector<std::string_view> args;
    bool ok;
};

class CommandLine : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLine, AcceptsWhatHelpDocuments) {
    Options o;
    std::string error;
    EXPECT_EQ(parse_options(GetParam().args, o, error), GetParam().ok) << error;
    if (!GetParam().ok) {
        EXPECT_FALSE(error.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    ::testing::Values(
        OptionCase{{}, true}, OptionCase{{"--pty", "--link", "/tmp/gps"}, true},
        OptionCase{{"--time-mode", "gps", "--start", "1999-12-31T23:59:50"}, true},
        OptionCase{{"--count=10", "--seed=7", "--noise", "--short"}, true},
        OptionCase{{"--device", "/dev/ttyUSB0", "--speed", "4"}, true},
        OptionCase{{"--burst", "30", "--unplug", "5", "--nmea", "--eof"}, true},
        OptionCase{{"--time-mode", "jst"}, false},
        OptionCase{{"--start", "1996-02-30T00:00:00"}, false}, OptionCase{{"--count"}, false},
        OptionCase{{"--count", "-3"}, false}, OptionCase{{"--speed", "0"}, false},
        OptionCase{{"--bogus"}, false}, OptionCase{{"--link", "/tmp/x"}, false},
        OptionCase{{"--pty", "--out", "x.log"}, false},
        OptionCase{{"--nmea", "--nmea-order", "ublox", "--rate", "10"}, true},
        OptionCase{{"--nmea", "--nmea-order", "sirf", "--gnss", "gps,glonass"}, true},
        OptionCase{{"--lose-fix", "60,30"}, true},
        OptionCase{{"--nmea", "--nmea-order", "mtk"}, false},
        OptionCase{{"--nmea", "--rate", "11"}, false}, OptionCase{{"--nmea", "--rate", "0"}, false},
        OptionCase{{"--rate", "5"}, false}, OptionCase{{"--nmea-order", "ublox"}, false},
        OptionCase{{"--nmea", "--gnss", "gps,glonass"}, false},
        OptionCase{{"--nmea", "--nmea-order", "sirf", "--gnss", "gps,galileo"}, false},
        OptionCase{{"--nmea", "--nmea-order", "ublox", "--gnss", "galileo"}, false},
        OptionCase{{"--nmea", "--nmea-order", "ublox", "--gnss", "gps,"}, true},
        OptionCase{{"--nmea", "--nmea-order", "ublox", "--gnss", "gps,qzss"}, false},
        OptionCase{{"--lose-fix", "60"}, false}, OptionCase{{"--lose-fix", "60,0"}, false}));

TEST(CommandLine, DefaultsAndHelp) {
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options({}, o, error));
    EXPECT_EQ(o.start_utc, 825550200);  // 1996-02-28 23:30:00 UTC
    EXPECT_EQ(o.mode, TimeMode::Utc);
    EXPECT_EQ(o.no_fix_seconds, 20);
    const std::string help = help_text();
    for (const char* option :
         {"--route",  "--count",     "--out",     "--device",    "--speed", "--pty",
          "--link",   "--time-mode", "--start",   "--noise",     "--short", "--burst",
          "--unplug", "--nmea",      "--seed",    "--waypoints", "LAT LON", "--nmea-order",
          "--gnss",   "--rate",      "--lose-fix"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace orbiline::sim
