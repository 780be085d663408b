// The program live from a real gpsd (--gpsd), headless: a pseudo-terminal plays the receiver
// with a capture, Debian's gpsd decodes it, the program shows its fixes and logs the TPV and SKY
// lines as gpsd sent them. gpsd stopped in the middle and started again: the program goes on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sources/gpsd_daemon.h"
#include "sources/gpsd_oracle.h"
#include "sources/tcp_peer.h"
#include "support/display_rows.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

using testing::position_row;

// Plays the receiver: the capture's sentences, as fast as gpsd takes them, again and again,
// until stopped.
class Receiver {
  public:
    Receiver(testing::NmeaFeed& feed, const std::string& capture, std::size_t first = 0)
        : feed_(feed),
          sentences_(testing::file_lines(testing::test_data("nmea/" + capture))),
          next_(first) {
        std::erase_if(sentences_, [](const std::string& s) { return s.empty() || s[0] == '#'; });
        thread_ = std::thread([this] { run(); });
    }
    ~Receiver() { stop(); }
    // Stops sending; returns the number of the sentence it would have sent next.
    std::size_t stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return next_;
    }

  private:
    void run() {
        for (; !stop_; ++next_) {
            feed_.send_line(sentences_[next_ % sentences_.size()]);
            while (!feed_.flush() && !stop_) ::poll(nullptr, 0, 2);
            ::poll(nullptr, 0, 2);  // about the pace of a receiver at 38400 baud
        }
    }
    testing::NmeaFeed& feed_;
    std::vector<std::string> sentences_;
    std::size_t next_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

int tpvs_in(const std::string& log) {
    int count = 0;
    for (std::size_t at = log.find("{\"class\":\"TPV\""); at != std::string::npos;
         at = log.find("{\"class\":\"TPV\"", at + 1))
        ++count;
    return count;
}

// The one log file the run made in dir.
fs::path log_path(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name[8] == '.') return entry.path();  // YYMMDDSS.SSS
    }
    return {};
}

std::string log_of(const fs::path& dir) {
    const fs::path path = log_path(dir);
    return path.empty() ? "" : testing::read_file(path);
}

TEST(GpsdProgram, ShowsAndLogsTheDaemonsFixes) {
    testing::NmeaFeed feed;
    testing::GpsdDaemon daemon(testing::free_port(), feed.device());
    ASSERT_TRUE(daemon.start());
    testing::ScratchDirectory scratch("gpsd-program");
    testing::RunResult run;
    {
        Receiver receiver(feed, "ublox-neo-m9n-nmea.log");
        run = testing::run_program(
            testing::built_program("orbiline"),
            {"--headless", "--gpsd", "127.0.0.1:" + daemon.port(), "--menu", "3", "--keys",
             "at:30 F10", "--text", "out.txt", "--gpx", "live.gpx"},
            scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 120);
    }
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = rows_of(testing::read_file(scratch.path() / "out.txt"));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].substr(46, 8), "        ");  // no waiting mark: gpsd is there
    EXPECT_TRUE(rows[1].starts_with("DATE..TIME=20/07/11 (SAT) 22:")) << rows[1];  // UTC
    std::set<std::string> positions;
    for (const auto& tpv :
         testing::expected_fixes(testing::test_data("nmea/ublox-neo-m9n-nmea.log.chk")))
        if (tpv.latitude_deg) positions.insert(position_row(*tpv.latitude_deg, *tpv.longitude_deg));
    EXPECT_EQ(positions.count(rows[2].substr(0, 34)), 1u) << rows[2];

    const auto logged = rows_of(log_of(scratch.path()));
    ASSERT_FALSE(logged.empty());
    std::set<std::string> times;
    for (const std::string& line : logged) {
        EXPECT_TRUE(line.ends_with("}\r")) << line;  // each as gpsd sent it, CR LF
        const bool tpv = line.starts_with("{\"class\":\"TPV\""),
                   sky = line.starts_with("{\"class\":\"SKY\"");
        EXPECT_TRUE(tpv || sky) << line;
        if (const auto time = testing::json_text(line, "time"); tpv && time) times.insert(*time);
    }
    // the 30 epochs shown, less those before the first position (the log begins there)
    EXPECT_LE(times.size(), 30u);
    EXPECT_GE(times.size(), 20u);
    // One GPX point per epoch, with gpsd's last word on it as the log holds it.
    EXPECT_EQ(testing::gpx_schema_errors(scratch.path() / "live.gpx"), "");
    testing::expect_one_point_per_epoch(
        scratch.path() / "live.gpx",
        testing::last_words(testing::expected_fixes(log_path(scratch.path()))));

    // The log replays to the same time, position and satellite table.
    fs::copy_file(log_path(scratch.path()), scratch.path() / "session.log");
    const auto replay = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", "session.log", "--start", "259,112", "--plot-mode",
         "0", "--scale", "1", "--text", "replay.txt"},
        scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 60);
    ASSERT_EQ(replay.status, 0) << replay.err;
    const auto replayed = rows_of(testing::read_file(scratch.path() / "replay.txt"));
    ASSERT_EQ(replayed.size(), rows.size());
    EXPECT_EQ(replayed[1].substr(0, 39), rows[1].substr(0, 39));
    EXPECT_EQ(replayed[2].substr(0, 34), rows[2].substr(0, 34));
    for (std::size_t row = 5; row < rows.size(); ++row)
        EXPECT_EQ(replayed[row].substr(66), rows[row].substr(66)) << row + 1;
}

// A gpspipe -w recording replays like a log: the fixes of its capture.
TEST(GpsdProgram, ReplaysARecordedSession) {
    testing::ScratchDirectory scratch("gpsd-program");
    fs::copy_file(testing::test_data("gpsd-json/nmea-rtk.json"), scratch.path() / "rtk.json");
    const auto run =
        testing::run_program(testing::built_program("orbiline"),
                             {"--headless", "--mode", "0", "--file", "rtk.json", "--start",
                              "259,112", "--plot-mode", "0", "--scale", "1", "--text", "out.txt"},
                             scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 60);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = rows_of(testing::read_file(scratch.path() / "out.txt"));
    ASSERT_GE(rows.size(), 3u);
    EXPECT_NE(rows[1].find("[ E O F ]"), std::string::npos);
    const auto fixes = testing::expected_fixes(testing::test_data("nmea/nmea-rtk.log.chk"));
    ASSERT_FALSE(fixes.empty());
    EXPECT_EQ(rows[2].substr(0, 34),
              position_row(*fixes.back().latitude_deg, *fixes.back().longitude_deg));
}

// gpsd stopped mid-run, then started again: the program waits and goes on by itself. The
// program ends after 50 fixes, which it can only reach with fixes after the restart (a program
// that stopped at the outage would be killed at the run's time limit).
TEST(GpsdProgram, GoesOnAfterTheDaemonRestarts) {
    testing::NmeaFeed feed;
    testing::GpsdDaemon daemon(testing::free_port(), feed.device());
    ASSERT_TRUE(daemon.start());
    testing::ScratchDirectory scratch("gpsd-program");
    std::atomic<bool> program_ended{false};
    int before_stop = 0;
    std::thread stage([&] {
        auto receiver = std::make_unique<Receiver>(feed, "ublox-neo-m9n-nmea.log");
        while (!program_ended && tpvs_in(log_of(scratch.path())) < 10) ::poll(nullptr, 0, 5);
        const std::size_t next = receiver->stop();
        daemon.stop();
        before_stop = tpvs_in(log_of(scratch.path()));
        if (!daemon.start()) return;
        receiver = std::make_unique<Receiver>(feed, "ublox-neo-m9n-nmea.log", next);
        while (!program_ended) ::poll(nullptr, 0, 5);
    });
    const auto run =
        testing::run_program(testing::built_program("orbiline"),
                             {"--headless", "--gpsd", "127.0.0.1:" + daemon.port(), "--menu", "3",
                              "--keys", "at:50 F10", "--text", "out.txt"},
                             scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 120);
    program_ended = true;
    stage.join();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_LT(before_stop, 50);
    EXPECT_GT(tpvs_in(log_of(scratch.path())), before_stop);
    const auto rows = rows_of(testing::read_file(scratch.path() / "out.txt"));
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows[0].substr(46, 8), "        ");
}

// No gpsd at all: the waiting mark, and F10 ends the program.
TEST(GpsdProgram, WaitsForTheDaemonAndEndsByF10) {
    testing::ScratchDirectory scratch("gpsd-program");
    const auto run =
        testing::run_program(testing::built_program("orbiline"),
                             {"--headless", "--gpsd", "127.0.0.1:" + testing::free_port(), "--menu",
                              "3", "--keys", "wait:1200 F10", "--text", "out.txt"},
                             scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}}, 60);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = rows_of(testing::read_file(scratch.path() / "out.txt"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(46, 8), "[NoGPSD]");
    EXPECT_EQ(rows[1].substr(61, 9), "[Waiting]");
}

// A listener on loopback that never accepts: its queue holds one connection, which the
// program's trial connect takes, so that libgps's own connect gets no answer for minutes.
class SilentListener {
  public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, 0) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = std::to_string(ntohs(address.sin_port));
    }
    ~SilentListener() { ::close(fd_); }
    const std::string& port() const { return port_; }

  private:
    int fd_ = -1;
    std::string port_;
};

// True once a thread of the process is held in a blocking connect().
bool in_connect(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        const std::string call = testing::read_file(task.path() / "syscall");
        if (call.starts_with(std::to_string(SYS_connect) + " ")) return true;
    }
    return false;
}

// The exit status of the process once it has ended, within the time; -1 (and the process killed)
// when it runs on.
int status_within(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return -1;
        }
        ::poll(nullptr, 0, 5);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct StuckConnectCase {
    const char* name;
    const char* keys;  // the key script
    int signal;        // sent once libgps is held in its connect; 0 for none
};

void PrintTo(const StuckConnectCase& c, std::ostream* os) {
    *os << c.name;
}

class StuckConnect : public ::testing::TestWithParam<StuckConnectCase> {};

// However long libgps's connect would wait, F10 and the stop signals end the run at once.
TEST_P(StuckConnect, EndsTheRunAtOnce) {
    SilentListener listener;
    ASSERT_FALSE(listener.port().empty());
    testing::ScratchDirectory scratch("gpsd-program");
    const pid_t program =
        testing::start_program(testing::built_program("orbiline"),
                               {"--headless", "--gpsd", "127.0.0.1:" + listener.port(), "--menu",
                                "3", "--keys", GetParam().keys, "--text", "out.txt"},
                               scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!in_connect(program) && Clock::now() < deadline) ::poll(nullptr, 0, 1);
    ASSERT_TRUE(in_connect(program)) << "libgps never connected";
    if (GetParam().signal != 0) ::kill(program, GetParam().signal);
    ASSERT_EQ(status_within(program, std::chrono::seconds(20)), 0) << "the run went on";
    const auto rows = rows_of(testing::read_file(scratch.path() / "out.txt"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].substr(46, 8), "[NoGPSD]");
}

const StuckConnectCase kStuckConnects[] = {
    {"Terminate", "", SIGTERM},
    {"Interrupt", "", SIGINT},
    {"F10", "wait:3000 F10", 0},
};

INSTANTIATE_TEST_SUITE_P(Ends, StuckConnect, ::testing::ValuesIn(kStuckConnects),
                         [](const auto& info) { return std::string(info.param.name); });

// A peer that floods TPVs faster than they can be shown, so that no read ever waits: a stop
// signal ends the run all the same.
TEST(GpsdProgram, AStopSignalEndsARunFloodedWithFixes) {
    const std::string tpv =
        "{\"class\":\"TPV\",\"mode\":3,\"time\":\"2020-07-11T22:37:45.000Z\",\"lat\":38.1,"
        "\"lon\":-122.6}\r\n";
    std::string flood;
    while (flood.size() < 64 * 1024) flood += tpv;
    testing::TcpPeer peer([&](testing::TcpPeer& self, int fd, int) {
        if (self.take_request(fd) < 0) return;
        testing::send_text(fd,
                           "{\"class\":\"VERSION\",\"release\":\"3.25\",\"proto_major\":16}\r\n");
        while (testing::send_text(fd, flood)) {
        }
    });
    testing::ScratchDirectory scratch("gpsd-program");
    const pid_t program = testing::start_program(
        testing::built_program("orbiline"),
        {"--headless", "--gpsd", "127.0.0.1:" + peer.port(), "--menu", "3", "--text", "out.txt"},
        scratch.path().string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tpvs_in(log_of(scratch.path())) < 100 && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 5);
    ASSERT_GE(tpvs_in(log_of(scratch.path())), 100) << "the flood was not taken";
    ::kill(program, SIGTERM);
    EXPECT_EQ(status_within(program, std::chrono::seconds(20)), 0) << "the run went on";
    peer.release();
}

}  // namespace
}  // namespace orbiline
