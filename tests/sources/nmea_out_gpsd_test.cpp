// The program as the bridge from the IPS-3000 to gpsd: the test plays the receiver with the
// sample drive on a pseudo-terminal, the program runs live on it with --nmea-out pty:LINK, and
// Debian's real gpsd reads LINK. gpsd reports every fix with the position of the drive's GPX
// (WGS-84, to 1e-7 degrees), its time of day and its speed; no cycle is dropped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sources/gpsd_connection.h"
#include "sources/gpsd_daemon.h"
#include "sources/gpsd_oracle.h"
#include "sources/link_pump.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

// The receiver's end of the program's serial line.
class ReceiverLine {
  public:
    ReceiverLine() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        device_ = name;
    }
    ~ReceiverLine() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    ReceiverLine(const ReceiverLine&) = delete;
    ReceiverLine& operator=(const ReceiverLine&) = delete;
    const std::string& device() const { return device_; }
    // Sends text whole; what the program sends back (its command) is read and let go.
    void send(std::string_view text) {
        while (!text.empty()) {
            char junk[256];
            while (::read(master_, junk, sizeof junk) > 0) {
            }
            const ssize_t n = ::write(master_, text.data(), text.size());
            if (n > 0) {
                text.remove_prefix(static_cast<std::size_t>(n));
            } else {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 10);
            }
        }
    }

  private:
    int master_ = -1, slave_ = -1;
    std::string device_;
};

bool has_class(const std::string& line, const char* name) {
    return line.find(std::string("\"class\":\"") + name + "\"") != std::string::npos;
}

std::string time_of_day(const std::string& iso) {
    return iso.size() >= 19 ? iso.substr(11, 8) : std::string();
}

// What gpsd said of one time of day: the last position and speed of its TPVs (it reports a fix
// of 1996 twice, once for the date of the RMC and once for that of the ZDA, which it moves by
// different numbers of weeks).
struct Reported {
    std::optional<double> lat, lon, speed;
};

// The program's run on its own thread; however the test ends, the end of the input ends it.
class LiveRun {
  public:
    LiveRun(ReceiverLine& receiver, std::vector<std::string> args, const fs::path& dir)
        : receiver_(receiver), thread_([this, args, dir] {
              result = testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                            {{"GPS", ""}}, 240);
          }) {}
    ~LiveRun() { finish(); }
    LiveRun(const LiveRun&) = delete;
    LiveRun& operator=(const LiveRun&) = delete;
    void finish() {
        if (!thread_.joinable()) return;
        receiver_.send("\x1a");
        thread_.join();
    }
    testing::RunResult result;

  private:
    ReceiverLine& receiver_;
    std::thread thread_;
};

TEST(NmeaOutGpsd, GpsdReportsEveryFixOfTheDrive) {
    testing::ScratchDirectory scratch("nmea-out-gpsd");
    const fs::path dir = scratch.path();
    const auto drive = testing::file_lines(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log");
    ASSERT_GT(drive.size(), 3000u);
    fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir / "DRIVE.LOG");
    ASSERT_EQ(testing::run_program(testing::built_program("orbiline-export"),
                                   {"DRIVE.LOG", "-o", "drive.gpx"}, dir.string())
                  .status,
              0);
    const auto gpx = testing::written_track_points(dir / "drive.gpx");
    ASSERT_GT(gpx.size(), 3000u);

    ReceiverLine receiver;
    ASSERT_FALSE(receiver.device().empty());
    const fs::path link = dir / "ips-nmea";
    LiveRun live(receiver,
                 {"--headless", "--mode", "1", "--com1", receiver.device(), "--menu", "3",
                  "--ellipsoid", "B", "--nmea-out", "pty:" + link.string()},
                 dir);
    const auto give_up = std::chrono::steady_clock::now() + testing::kPatience;
    while (!fs::is_symlink(link) && std::chrono::steady_clock::now() < give_up)
        ::poll(nullptr, 0, 5);
    ASSERT_TRUE(fs::is_symlink(link)) << "the program made no link";

    testing::GpsdDaemon daemon(testing::free_port(), link.string());
    ASSERT_TRUE(daemon.start());
    GpsdConnection connection({"127.0.0.1", daemon.port()});
    testing::Pump pump{connection};
    pump.wait_ms = 2;
    // gpsd has the device open once it lists it as activated
    ASSERT_TRUE(pump.until([&] {
        return !pump.lines.empty() && has_class(pump.lines.back(), "DEVICES") &&
               pump.lines.back().find("\"activated\"") != std::string::npos;
    }));

    std::map<std::string, Reported> reported;
    std::size_t taken = 0;
    const auto take_reports = [&] {
        for (; taken < pump.lines.size(); ++taken) {
            const std::string& line = pump.lines[taken];
            if (!has_class(line, "TPV")) continue;
            const auto time = testing::json_text(line, "time");
            if (!time) continue;
            Reported& r = reported[time_of_day(*time)];
            if (testing::json_number(line, "mode").value_or(0) < 2) continue;
            r.lat = testing::json_number(line, "lat");
            r.lon = testing::json_number(line, "lon");
            if (const auto speed = testing::json_number(line, "speed")) r.speed = speed;
        }
    };
    // Each sentence once gpsd has reported all but the last few: nothing waits long anywhere.
    for (std::size_t i = 0; i < drive.size(); ++i) {
        ASSERT_TRUE(pump.until([&] {
            take_reports();
            return reported.size() + 8 >= i;
        })) << "gpsd stopped reporting at sentence "
            << i;
        receiver.send(drive[i] + "\r\n");
    }
    const std::string last_awaited = time_of_day(gpx[gpx.size() - 2].time);
    ASSERT_TRUE(pump.until([&] {
        take_reports();
        return reported.count(last_awaited) > 0 && reported[last_awaited].lat.has_value();
    }));
    live.finish();  // the end of the input ends the program
    const testing::RunResult& program = live.result;
    ASSERT_EQ(program.status, 0) << program.err;
    EXPECT_NE(program.err.find(" fix cycles written, 0 dropped"), std::string::npos) << program.err;
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link stays after the run";

    // Every time of the drive but the first (before gpsd knows the year) and the last (held)
    EXPECT_GE(reported.size() + 2, drive.size()) << "a time of the drive that gpsd never gave";
    std::size_t without_speed = 0;
    for (std::size_t i = 0; i + 1 < gpx.size(); ++i) {
        const std::string time = time_of_day(gpx[i].time);
        SCOPED_TRACE(time);
        const auto it = reported.find(time);
        ASSERT_TRUE(it != reported.end() && it->second.lat && it->second.lon);
        EXPECT_NEAR(*it->second.lat, gpx[i].latitude_deg, 1e-7);
        EXPECT_NEAR(*it->second.lon, gpx[i].longitude_deg, 1e-7);
        if (!it->second.speed) {
            ++without_speed;
            continue;
        }
        EXPECT_NEAR(*it->second.speed, gpx[i].speed_mps, 0.002);
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_LE(without_speed, 1u) << "only the first fix, whose two dates gpsd splits, may lack it";
}

}  // namespace
}  // namespace orbiline
