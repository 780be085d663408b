// --nmea-out and orbiline-export --nmea through the real programs: the sample drive's NMEA is
// what gpsd's own decoder and gpsbabel read, fix by fix the same as the GPX; the three time
// modes of the receiver give the same UTC; a reader of a FIFO that stops for a while during a
// live run loses whole cycles only, counted, while the display and the log go on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::read_file;

bool checksum_ok(const std::string& s) {
    const std::size_t star = s.find('*');
    if (s.size() < 4 || s[0] != '$' || star == std::string::npos || star + 3 != s.size())
        return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
    return std::stoul(s.substr(star + 1), nullptr, 16) == sum;
}

// A track point of a GPX file: position, time of day, speed.
struct Point {
    double lat = 0, lon = 0;
    std::string time_of_day;  // hh:mm:ss
    double speed_mps = -1;
};

std::vector<Point> gpx_points(const fs::path& gpx) {
    std::vector<Point> points;
    for (const testing::TrackPoint& t : testing::written_track_points(gpx)) {
        Point p;
        p.lat = t.latitude_deg;
        p.lon = t.longitude_deg;
        if (t.time.size() >= 19) p.time_of_day = t.time.substr(11, 8);
        p.speed_mps = t.speed_mps;
        points.push_back(p);
    }
    return points;
}

std::optional<double> json_number(const std::string& line, const std::string& name) {
    const auto at = line.find("\"" + name + "\":");
    if (at == std::string::npos) return std::nullopt;
    return std::stod(line.substr(at + name.size() + 3));
}

// The TPVs of gpsd's JSON that have a position, as points.
std::vector<Point> tpv_points(const std::string& json) {
    std::vector<Point> points;
    for (const std::string& line : lines_of(json)) {
        if (line.find("\"class\":\"TPV\"") == std::string::npos) continue;
        const auto lat = json_number(line, "lat"), lon = json_number(line, "lon");
        const auto mode = json_number(line, "mode");
        if (!lat || !lon || !mode || *mode < 2) continue;
        Point p;
        p.lat = *lat;
        p.lon = *lon;
        const auto t = line.find("\"time\":\"");
        if (t != std::string::npos) p.time_of_day = line.substr(t + 19, 8);
        p.speed_mps = json_number(line, "speed").value_or(-1);
        // gpsd moves the two-digit year of RMC and the four-digit one of ZDA by different
        // numbers of weeks: it reports a 1996 fix twice, once for each date
        if (!points.empty() && points.back().time_of_day == p.time_of_day) {
            EXPECT_EQ(points.back().lat, p.lat) << line;
            EXPECT_EQ(points.back().lon, p.lon) << line;
            if (p.speed_mps >= 0) points.back().speed_mps = p.speed_mps;  // after the RMC
            continue;
        }
        points.push_back(p);
    }
    return points;
}

class NmeaOutRun : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir / "DRIVE.LOG");
    }
    testing::RunResult run(const std::string& program, const std::vector<std::string>& args) {
        return testing::run_program(testing::built_program(program), args, dir.string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    }
    testing::RunResult shell(const std::string& command) {
        return testing::run_program("/bin/sh", {"-c", command}, dir.string());
    }
    testing::RunResult replay(const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--headless", "--mode",  "0",       "--file",
                                         "DRIVE.LOG",  "--start", "259,112", "--plot-mode",
                                         "0",          "--scale", "2"};
        args.insert(args.end(), more.begin(), more.end());
        return run("orbiline", args);
    }
    testing::ScratchDirectory scratch{"nmea-out-run"};
    fs::path dir = scratch.path();
};

// The same points in the same order; speeds where both have one. Returns the number of points
// whose speed got lacks.
std::size_t expect_same_points(const std::vector<Point>& got, const std::vector<Point>& gpx,
                               double degrees, double mps) {
    EXPECT_EQ(got.size(), gpx.size());
    std::size_t without_speed = 0;
    for (std::size_t i = 0; i < std::min(got.size(), gpx.size()); ++i) {
        SCOPED_TRACE(gpx[i].time_of_day);
        EXPECT_EQ(got[i].time_of_day, gpx[i].time_of_day);
        EXPECT_NEAR(got[i].lat, gpx[i].lat, degrees);
        EXPECT_NEAR(got[i].lon, gpx[i].lon, degrees);
        if (got[i].speed_mps < 0) ++without_speed;
        if (gpx[i].speed_mps >= 0 && got[i].speed_mps >= 0) {
            EXPECT_NEAR(got[i].speed_mps, gpx[i].speed_mps, mps);
        }
        if (::testing::Test::HasFailure()) break;
    }
    return without_speed;
}

// The sample drive through --nmea-out: every line well formed; orbiline-export --nmea writes
// the same bytes; gpsd's decoder reads every fix of the GPX, to 1e-7 degrees, at its time of day
// (it moves a date of 1996 by weeks of 1024) and speed, with no complaint but about that date.
TEST_F(NmeaOutRun, SampleDriveIsReadByGpsdecodeAsTheGpxHasIt) {
    const auto r = replay({"--nmea-out", "drive.nmea", "--gpx", "drive.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("--nmea-out: 3757 of 3757 fix cycles written, 0 dropped"),
              std::string::npos)
        << r.err;
    const std::string nmea = read_file(dir / "drive.nmea");
    for (const std::string& line : lines_of(nmea)) ASSERT_TRUE(checksum_ok(line)) << line;
    ASSERT_EQ(run("orbiline-export", {"--nmea", "DRIVE.LOG", "-o", "export.nmea"}).status, 0);
    EXPECT_EQ(read_file(dir / "export.nmea"), nmea);

    const auto decoded = shell("gpsdecode -D 2 -j < drive.nmea");
    ASSERT_EQ(decoded.status, 0);
    static const std::regex about_the_date(
        "gpsdecode:WARN: (WARNING: WKRO bug.*|ZDA year less than clock year.*|date .* more than "
        "a year in the future!|NMEA0183: can't use GGA time until after ZDA or RMC has supplied "
        "a year.)");
    for (const std::string& line : lines_of(decoded.err))
        EXPECT_TRUE(std::regex_match(line, about_the_date)) << line;
    const auto gpx = gpx_points(dir / "drive.gpx");
    ASSERT_GT(gpx.size(), 3700u);
    // Only the first fix, a 2-D one whose RMC date gpsd moved apart from its ZDA date, may come
    // without a speed.
    EXPECT_LE(expect_same_points(tpv_points(decoded.out), gpx, 1e-7, 0.002), 1u);
}

// gpsbabel reads the file as NMEA: the same points at their times.
TEST_F(NmeaOutRun, GpsbabelReadsIt) {
    ASSERT_EQ(replay({"--nmea-out", "drive.nmea", "--gpx", "drive.gpx"}).status, 0);
    const auto r = shell("gpsbabel -i nmea -f drive.nmea -o gpx -F babel.gpx");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto gpx = gpx_points(dir / "drive.gpx");
    const auto babel = gpx_points(dir / "babel.gpx");
    for (Point& p : gpx) p.speed_mps = -1;
    expect_same_points(babel, gpx, 1e-6, 0);
}

// Standard output takes the cycles with --headless; a window's run cannot have it.
TEST_F(NmeaOutRun, StandardOutputWithHeadless) {
    const auto r = replay({"--nmea-out", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(run("orbiline-export", {"--nmea", "DRIVE.LOG"}).out, r.out);
    EXPECT_GT(r.out.size(), 1000000u);
    const auto windowed =
        run("orbiline", {"--mode", "0", "--file", "DRIVE.LOG", "--nmea-out", "-"});
    EXPECT_EQ(windowed.status, 2);
    EXPECT_NE(windowed.err.find("--headless"), std::string::npos) << windowed.err;
}

// A file that cannot take every cycle (the file-size limit, as a full disk): the display goes
// on, the file holds whole cycles only, the run ends with status 1 and says so.
TEST_F(NmeaOutRun, AFullFileKeepsWholeCycles) {
    const auto r = shell("ulimit -f 100 && " + testing::built_program("orbiline") +
                         " --headless --mode 0 --file DRIVE.LOG --start 259,112 --plot-mode 0 "
                         "--scale 2 --nmea-out drive.nmea --text out.txt");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("dropped (File too large)"), std::string::npos) << r.err;
    const std::string nmea = read_file(dir / "drive.nmea");
    ASSERT_GT(nmea.size(), 50000u);
    ASSERT_LE(nmea.size(), 102400u);
    EXPECT_EQ(nmea.substr(nmea.size() - 2), "\r\n");
    const auto lines = lines_of(nmea);
    for (const std::string& line : lines) ASSERT_TRUE(checksum_ok(line)) << line;
    EXPECT_TRUE(lines.back().starts_with("$GPZDA")) << "the last cycle is whole";
    EXPECT_NE(read_file(dir / "out.txt").find("[ E O F ]"), std::string::npos);
}

// One journey in the receiver's three time modes: the same NMEA, UTC in every one.
TEST_F(NmeaOutRun, EveryTimeModeGivesTheSameUtc) {
    std::string first;
    for (const char* mode : {"utc", "gps", "local"}) {
        SCOPED_TRACE(mode);
        const std::string log = std::string(mode) + ".log";
        ASSERT_EQ(run("orbiline-sim", {"--time-mode", mode, "--start", "2016-12-31T23:59:00",
                                       "--count", "120", "--out", log})
                      .status,
                  0);
        ASSERT_EQ(run("orbiline-export", {"--nmea", log, "-o", log + ".nmea"}).status, 0);
        const std::string nmea = read_file(dir / (log + ".nmea"));
        ASSERT_NE(nmea.find("$GPZDA,235959.00,31,12,2016"), std::string::npos);
        ASSERT_NE(nmea.find("$GPZDA,000000.00,01,01,2017"), std::string::npos);
        if (first.empty()) first = nmea;
        EXPECT_EQ(nmea, first);
    }
}

// The end of a FIFO a test reads: what has come so far, and whether the writer has closed it.
class FifoReader {
  public:
    explicit FifoReader(const fs::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
    ~FifoReader() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Reads what is there, waiting up to wait_ms for something; false once the writer has gone.
    bool read_some(int wait_ms) {
        pollfd p{fd_, POLLIN, 0};
        ::poll(&p, 1, wait_ms);
        char block[4096];
        const ssize_t n = ::read(fd_, block, sizeof block);
        if (n > 0) text.append(block, static_cast<std::size_t>(n));
        if (n > 0) opened = true;
        return n != 0 || !opened;
    }
    std::string text;
    bool opened = false;

  private:
    int fd_;
};

std::size_t lines_in(const fs::path& path) {
    const std::string text = read_file(path);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The live log the run made in dir (YYMMDDSS.SSS), or an empty path.
fs::path log_in(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name[8] == '.') return entry.path();
    }
    return {};
}

// Live from the simulator at ten sentences a second; the FIFO's reader takes twenty cycles,
// stops while the log grows by a hundred sentences (ten seconds of the receiver), then reads to
// the end. The display, the log and the GPX never wait for it; it gets whole cycles only, and
// the program counts the rest as dropped.
TEST_F(NmeaOutRun, AReaderThatStopsLosesWholeCyclesWhileTheLogGoesOn) {
    const fs::path fifo = dir / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    ASSERT_TRUE(reader.ok());
    ASSERT_GT(::fcntl(reader.fd(), F_SETPIPE_SZ, 4096), 0);  // full after a few cycles
    const std::string link = (dir / "receiver").string();
    constexpr int kSentences = 160;
    const pid_t simulator =
        testing::start_program(testing::built_program("orbiline-sim"),
                               {"--pty", "--link", link, "--speed", "10", "--count",
                                std::to_string(kSentences), "--eof", "--wait-command"},
                               dir.string());
    while (!fs::exists(link)) ::poll(nullptr, 0, 5);  // the simulator makes its line
    testing::RunResult program;
    std::thread live([&] {
        program =
            run("orbiline", {"--headless", "--mode", "1", "--com1", link, "--menu", "3",
                             "--ellipsoid", "B", "--nmea-out", fifo.string(), "--gpx", "live.gpx"});
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const auto patient = [&] { return std::chrono::steady_clock::now() < give_up; };
    const auto cycles = [&] {
        std::size_t n = 0;
        for (auto at = reader.text.find("$GPZDA"); at != std::string::npos;
             at = reader.text.find("$GPZDA", at + 1))
            ++n;
        return n;
    };
    while (cycles() < 20 && patient()) reader.read_some(100);
    const fs::path log = log_in(dir);
    const std::size_t log_before = log.empty() ? 0 : lines_in(log);
    // stopped: the log goes on by a hundred sentences meanwhile
    while (!log.empty() && lines_in(log) < log_before + 100 && patient()) ::poll(nullptr, 0, 10);
    const std::size_t log_after = log.empty() ? 0 : lines_in(log);
    while (reader.read_some(100) && patient()) {
    }
    live.join();
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    ASSERT_EQ(program.status, 0) << program.err;
    ASSERT_FALSE(log.empty());
    EXPECT_GE(log_after, log_before + 100);

    const auto lines = lines_of(reader.text);
    ASSERT_EQ(reader.text.substr(reader.text.size() - 2), "\r\n");
    for (const std::string& line : lines) ASSERT_TRUE(checksum_ok(line)) << line;
    std::string kinds;  // every cycle whole: GGA RMC GSA GSV GSV VTG ZDA
    std::size_t received = 0;
    for (const std::string& line : lines) {
        kinds += line.substr(3, 3);
        if (line.starts_with("$GPZDA")) {
            EXPECT_TRUE(std::regex_match(kinds, std::regex("GGARMCGSA(GSV)*VTGZDA"))) << kinds;
            kinds.clear();
            ++received;
        }
    }
    EXPECT_EQ(kinds, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        program.err, m, std::regex(R"((\d+) of (\d+) fix cycles written, (\d+) dropped)")))
        << program.err;
    EXPECT_EQ(std::stoul(m[2]), static_cast<unsigned long>(kSentences));
    EXPECT_EQ(std::stoul(m[1]), received);
    EXPECT_EQ(std::stoul(m[3]), kSentences - received);
    EXPECT_GT(kSentences - received, 60u) << "the reader's stop cost cycles";
    EXPECT_EQ(lines_in(log), static_cast<std::size_t>(kSentences) - 20)
        << "the log holds every sentence from the first fix on";
    EXPECT_EQ(testing::written_track_points(dir / "live.gpx").size(), lines_in(log))
        << "the GPX holds every fix";
}

}  // namespace
}  // namespace orbiline
