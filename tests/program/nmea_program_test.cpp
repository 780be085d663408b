// NMEA receivers through the real program: the sample drive as NMEA beside its receiver-sentence
// recording, every real capture (three quarters of the globe), a drive in the fourth with
// waypoints, and a live run on the simulator over a pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "support/display_rows.h"
#include "support/files.h"
#include "support/grey_png.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::read_file;

const fs::path kCaptures = fs::path(ORBILINE_SOURCE_DIR) / "tests/data/nmea";

using testing::position_row;

// The live log in dir (named YYMMDDSS.SSS), or an empty path.
fs::path log_file_in(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name[8] == '.') return entry.path();
    }
    return {};
}

class NmeaRun : public ::testing::Test {
  protected:
    testing::RunResult sim(const std::vector<std::string>& args) {
        return testing::run_program(testing::built_program("orbiline-sim"), args, dir.string());
    }
    testing::RunResult orbiline(const std::vector<std::string>& args) {
        return testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}, {"TZ", "JST-9"}});
    }
    // The 25 text rows at the end of a headless replay of `file`.
    std::vector<std::string> replay(const std::string& file, const std::string& keys = "",
                                    const std::string& png = "out.png") {
        const auto r = orbiline({"--headless", "--mode", "0", "--file", file, "--start", "259,112",
                                 "--plot-mode", "0", "--scale", "1", "--keys", keys, "--text",
                                 "out.txt", "--png", png});
        EXPECT_EQ(r.status, 0) << r.err;
        return lines_of(read_file(dir / "out.txt"));
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    testing::ScratchDirectory scratch{"nmea-run"};
    fs::path dir = scratch.path();
};

// The first `fixes` lines of the receiver recording, and the NMEA lines of the same fixes.
void cut_at(const std::vector<std::string>& ips, const std::vector<std::string>& nmea,
            std::size_t fixes, std::string& ips_text, std::string& nmea_text) {
    ips_text.clear();
    nmea_text.clear();
    for (std::size_t i = 0; i < fixes; ++i) ips_text += ips[i] + "\r\n";
    std::string last_time;
    std::size_t seen = 0;
    for (const std::string& line : nmea) {
        const std::string time = line.substr(7, 6);
        if (line.compare(3, 3, "ZDA") == 0 && time != last_time) {
            last_time = time;
            if (++seen > fixes) break;
        }
        nmea_text += line + "\r\n";
    }
}

double seconds_of_arc(const std::string& row, std::size_t at, std::size_t degree_digits) {
    return std::stod(row.substr(at, degree_digits)) * 3600 +
           std::stod(row.substr(at + degree_digits + 1, 2)) * 60 +
           std::stod(row.substr(at + degree_digits + 4, 4));
}

TEST_F(NmeaRun, SampleDriveShowsTheRowsOfItsReceiverRecording) {
    ASSERT_EQ(sim({"--out", "ips.log"}).status, 0);
    ASSERT_EQ(sim({"--nmea", "--out", "drive.nmea"}).status, 0);
    const auto ips = lines_of(read_file(dir / "ips.log"));
    const auto nmea = lines_of(read_file(dir / "drive.nmea"));
    for (std::size_t fixes : {30u, 600u, 1800u, 3700u}) {
        SCOPED_TRACE(fixes);
        std::string ips_text, nmea_text;
        cut_at(ips, nmea, fixes, ips_text, nmea_text);
        write("IPS.LOG", ips_text);
        write("NMEA.LOG", nmea_text);
        // The receiver sentence shows Japan time at start, F7 its own UTC; NMEA shows UTC.
        const auto a = replay("IPS.LOG", "at:1 F7"), b = replay("NMEA.LOG");
        ASSERT_EQ(a.size(), 25u);
        ASSERT_EQ(b.size(), 25u);
        EXPECT_EQ(b[1].substr(0, 38), a[1].substr(0, 38));  // date and time
        EXPECT_EQ(b[4].substr(0, 6), a[4].substr(0, 6));    // speed
        EXPECT_EQ(b[4].substr(59, 6), a[4].substr(59, 6));  // height
        EXPECT_EQ(b[2].substr(36, 8), a[2].substr(36, 8));  // fix kind and class
        EXPECT_NEAR(std::stoi(b[2].substr(65, 3)), std::stoi(a[2].substr(65, 3)), 1);  // heading
        // The recording is on the Tokyo datum, the NMEA on WGS-84: 11.6" north and west of it.
        EXPECT_NEAR(seconds_of_arc(b[2], 10, 2) - seconds_of_arc(a[2], 10, 2), 11.6, 0.25);
        EXPECT_NEAR(seconds_of_arc(b[2], 23, 3) - seconds_of_arc(a[2], 23, 3), -11.6, 0.25);
    }
}

// The last position gpsd reports for a capture (a TPV of a 2D or 3D fix); false when none.
bool last_fix_of(const std::string& chk, double& lat, double& lon) {
    bool found = false;
    std::istringstream in(chk);
    for (std::string line; std::getline(in, line);) {
        const auto mode = line.find("\"mode\":");
        const auto at = line.find("\"lat\":");
        const auto on = line.find("\"lon\":");
        if (line.find("\"class\":\"TPV\"") == std::string::npos || mode == std::string::npos ||
            at == std::string::npos || on == std::string::npos || line[mode + 7] < '2')
            continue;
        lat = std::stod(line.substr(at + 6));
        lon = std::stod(line.substr(on + 6));
        found = true;
    }
    return found;
}

class Capture : public NmeaRun, public ::testing::WithParamInterface<const char*> {};

// Every capture replays to the screen of its last fix, in whichever quarter of the globe.
TEST_P(Capture, ReplayEndsOnItsLastFix) {
    const std::string name = GetParam();
    fs::copy_file(kCaptures / (name + ".log"), dir / "CAPTURE.LOG");
    const auto rows = replay("CAPTURE.LOG");
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[1].substr(61, 9), "[ E O F ]");
    const auto png = testing::read_grey_png((dir / "out.png").string());
    ASSERT_EQ(png.size(), 200u);
    double lat = 0, lon = 0;
    if (!last_fix_of(read_file(kCaptures / (name + ".log.chk")), lat, lon)) {
        EXPECT_EQ(rows[2].substr(0, 34), std::string(34, ' '));  // never a fix: nothing moved
        EXPECT_EQ(png[112][262], 0) << "a track without a fix";
        return;
    }
    EXPECT_EQ(rows[2].substr(0, 34), position_row(lat, lon));
    EXPECT_EQ(rows[2].substr(46, 11), "Cal.=WGS-84");
    EXPECT_EQ(png[112][262], 255) << "the track has not started";  // the start mark's right edge
}

INSTANTIATE_TEST_SUITE_P(Globe, Capture,
                         ::testing::Values("beidou-bd", "bu353s4", "ch-4711", "com-1289",
                                           "firefly-II", "garmin15x", "garmin25lp",
                                           "gp-320fw-2019-04-07-coldboot", "haicom-305N", "mt3339",
                                           "mtk-3301", "nmea-rtk", "quectel-l76k-nmea",
                                           "quectelLC79D", "sirfstarv-nmea", "skytraq",
                                           "ublox-lea-4h", "ublox-lea-5h", "ublox-neo-m9n-nmea"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A waypoint text ("S1202360"-like) of signed degrees.
std::string waypoint_text(double degrees, char positive, char negative, int degree_digits) {
    const long long t = std::llround(std::abs(degrees) * 36000);
    char text[32];
    std::snprintf(text, sizeof text, "%c%0*lld%02lld%03lld", degrees < 0 ? negative : positive,
                  degree_digits, t / 36000, t / 600 % 60, t % 600);
    return text;
}

// South of the equator and west of Greenwich: a waypoint 1 km north of the end of the drive lies
// straight ahead of a car heading north, one 1 km east lies to its right.
TEST_F(NmeaRun, WaypointsSouthWestAreWhereTheyAre) {
    const double end_lat = -12.0500, end_lon = -77.0400;
    write("lima.route", "-12.0540 -77.0400 150 20 0\n" + std::to_string(end_lat) + " " +
                            std::to_string(end_lon) + " 150 0 30\n");
    ASSERT_EQ(sim({"--route", "lima.route", "--nmea", "--out", "LIMA.LOG"}).status, 0);
    const double km_lat = 1 / 110.6, km_lon = 1 / (111.3 * std::cos(12.05 * M_PI / 180));
    write("WAYPOI.DAT", "\"NORTH\"," + waypoint_text(end_lat + km_lat, 'N', 'S', 2) + "," +
                            waypoint_text(end_lon, 'E', 'W', 3) + ",0,a,b,c,d\r\n\"EAST\"," +
                            waypoint_text(end_lat, 'N', 'S', 2) + "," +
                            waypoint_text(end_lon + km_lon, 'E', 'W', 3) + ",0,a,b,c,d\r\n");
    for (const auto& [letter, direction] : {std::pair{"a", 0}, std::pair{"b", 90}}) {
        SCOPED_TRACE(letter);
        const auto rows = replay("LIMA.LOG", std::string("at:30 F9 at:31 ") + letter);
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rows[2].substr(0, 34), position_row(end_lat, end_lon));
        EXPECT_NEAR(std::stod(rows[14].substr(40, 7)), 1.0, 0.02) << rows[14];
        const int heading = std::stoi(rows[2].substr(65, 3));
        EXPECT_EQ(heading, 0);
        EXPECT_NEAR(std::stoi(rows[18].substr(19, 4)), direction, 1) << rows[18];
    }
}

// The --gpx track of an NMEA replay holds the NMEA fixes themselves, signed.
TEST_F(NmeaRun, GpxTrackOfAnNmeaReplay) {
    write("lima.route", "-12.0540 -77.0400 150 20 0\n-12.0500 -77.0400 150 0 0\n");
    ASSERT_EQ(sim({"--route", "lima.route", "--nmea", "--out", "LIMA.LOG"}).status, 0);
    const auto r = orbiline({"--headless", "--mode", "0", "--file", "LIMA.LOG", "--start",
                             "259,112", "--plot-mode", "0", "--scale", "1", "--gpx", "t.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string gpx = read_file(dir / "t.gpx");
    const auto first = gpx.find("<trkpt lat=\"-12.05");
    ASSERT_NE(first, std::string::npos) << gpx.substr(0, 400);
    EXPECT_NE(gpx.substr(first, 40).find(" lon=\"-77.04"), std::string::npos)
        << gpx.substr(first, 60);
}

// The simulator at ten fixes a second on a pseudo-terminal at 38400 baud; the program live on it
// as an NMEA receiver: nothing is sent to it, the log holds its NMEA lines from the first fix on
// and replays to the same rows.
class Live : public NmeaRun, public ::testing::WithParamInterface<const char*> {};

TEST_P(Live, OnThePseudoTerminal) {
    const std::string link = (dir / "receiver").string();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t simulator = ::fork();
    if (simulator == 0) {
        ::dup2(ready[1], 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 2);
        const std::string program = testing::built_program("orbiline-sim");
        ::execl(program.c_str(), program.c_str(), "--pty", "--link", link.c_str(), "--nmea",
                "--speed", "10", "--no-fix", "3", "--count", "40", "--eof",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);  // the slave's path: the link is there
    const auto r = orbiline({"--headless", "--mode", "1", "--com1", link, "--receiver", "nmea",
                             "--baud", GetParam(), "--menu", "3", "--text", "out.txt"});
    ::kill(simulator, SIGTERM);
    ::waitpid(simulator, nullptr, 0);
    ::close(ready[0]);
    ASSERT_EQ(r.status, 0) << r.err;
    if (std::string(GetParam()) == "auto") {  // a pseudo-terminal takes any speed: the first
        EXPECT_NE(r.err.find("at 4800 baud"), std::string::npos) << r.err;
    }
    const auto live = lines_of(read_file(dir / "out.txt"));
    ASSERT_EQ(live.size(), 25u);
    EXPECT_EQ(live[1].substr(61, 9), "[ E O F ]");
    EXPECT_EQ(live[2].substr(46, 11), "Cal.=WGS-84");
    const fs::path log = log_file_in(dir);
    ASSERT_FALSE(log.empty());
    const auto lines = lines_of(read_file(log));
    ASSERT_GT(lines.size(), 100u);
    for (const auto& line : lines) EXPECT_EQ(line.substr(0, 3), "$GP") << line;
    // exactly as sent: the end of what the simulator writes for the same run
    ASSERT_EQ(sim({"--nmea", "--no-fix", "3", "--count", "40", "--out", "sent.nmea"}).status, 0);
    const std::string sent = read_file(dir / "sent.nmea"), logged = read_file(log);
    ASSERT_LT(logged.size(), sent.size());
    EXPECT_EQ(sent.substr(sent.size() - logged.size()), logged);
    fs::copy_file(log, dir / "REPLAY.LOG");
    const auto again = replay("REPLAY.LOG");
    ASSERT_EQ(again.size(), 25u);
    EXPECT_EQ(again[1].substr(0, 38), live[1].substr(0, 38));
    EXPECT_EQ(again[2].substr(0, 68), live[2].substr(0, 68));
}

INSTANTIATE_TEST_SUITE_P(Baud, Live, ::testing::Values("38400", "auto"),
                         [](const auto& info) { return std::string(info.param); });

using testing::nmea_sentence;

// A file may mix receiver sentences, NMEA epochs, comments and junk; each receiver sentence and
// each epoch is one fix, and the end of the input completes the last epoch.
TEST_F(NmeaRun, MixedFileCountsFixes) {
    const auto drive = lines_of(read_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log"));
    std::string text = "# a capture, with a receiver sentence first\r\n" + drive[200] + "\r\n";
    text += "junk between\r\n";
    text +=
        nmea_sentence("GPGGA,120000.00,3540.0000,N,13945.0000,E,1,08,0.9,40.0,M,0.0,M,,") + "\r\n";
    text +=
        nmea_sentence("GPRMC,120000.00,A,3540.0000,N,13945.0000,E,10.0,90.0,010324,,,A") + "\r\n";
    text += "#" +
            nmea_sentence("GPGGA,120001.00,0000.0000,S,00000.0000,W,1,08,0.9,40.0,M,0.0,M,,") +
            "\r\n";
    text +=
        nmea_sentence("GPGGA,120001.00,3540.0100,N,13945.0100,E,1,08,0.9,41.0,M,0.0,M,,") + "\r\n";
    text +=
        nmea_sentence("GPRMC,120001.00,A,3540.0100,N,13945.0100,E,10.0,90.0,010324,,,A") + "\r\n";
    write("MIXED.LOG", text);
    // F7 (the machine's local time, Japan's here) pressed after fix 2 shows on fix 3, the last;
    // after fix 3 it shows not, and the NMEA fix shows UTC
    for (const auto& [keys, row] :
         {std::pair{"at:2 F7", "DATE..TIME=24/03/01 (FRI) 21:00:01 JST"},
          std::pair{"at:3 F7", "DATE..TIME=24/03/01 (FRI) 12:00:01 UTC"}}) {
        const auto rows = replay("MIXED.LOG", keys);
        ASSERT_EQ(rows.size(), 25u);
        EXPECT_EQ(rows[1].substr(0, 38), row) << keys;
        EXPECT_EQ(rows[2].substr(0, 34), "Position=N35:40: 0.6  E139:45: 0.6");
        EXPECT_EQ(rows[4].substr(59, 5), "   41");
    }
}

// The test is an NMEA receiver on a pseudo-terminal: the program asks no ellipsoid, sends it
// nothing, and logs its lines from the first fix on.
TEST_F(NmeaRun, NmeaReceiverIsSentNothing) {
    int master = -1, slave = -1;
    char name[256];
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
    const pid_t child = testing::start_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "1", "--com1", name, "--menu", "3", "--receiver", "nmea"},
        dir.string(), {{"GPS", ""}});
    std::string sent;
    for (int i = 0; i < 8; ++i) {
        const std::string time = "12000" + std::to_string(i) + ".00";
        sent +=
            nmea_sentence("GPGGA," + time + ",3540.0000,S,13945.0000,W,1,08,0.9,40.0,M,0.0,M,,") +
            "\r\n" +
            nmea_sentence("GPRMC," + time + ",A,3540.0000,S,13945.0000,W,0.0,,010324,,,A") + "\r\n";
    }
    ASSERT_EQ(::write(master, sent.data(), sent.size()), ssize_t(sent.size()));
    std::string log;
    for (int tries = 0; tries < 500 && lines_of(log).size() < 13; ++tries) {
        log = read_file(log_file_in(dir));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_GE(lines_of(log).size(), 13u);
    EXPECT_EQ(sent.substr(sent.size() - log.size()), log);
    char command[64] = {};
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_LE(::read(master, command, sizeof command - 1), 0) << command;
    ::close(master);
    ::close(slave);
}

// What the file holds once `done` says it is complete, read again and again until then (or
// until a long while has passed, which fails the test).
std::string file_once(const fs::path& file, const std::function<bool(const std::string&)>& done) {
    std::string text;
    for (int tries = 0; tries < 2000; ++tries) {
        text = fs::exists(file) ? read_file(file) : "";
        if (done(text)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A receiver on a pseudo-terminal that sends one cycle and pauses: the fix is on the screen and
// in the GPX before anything more comes. Its lines reach the log as they were received, from
// the first line of the first fix's cycle on: a sentence right after a bare CR keeps its '$',
// a NUL inside a line stays.
TEST_F(NmeaRun, LiveFixAtOnceWhenTheReceiverPauses) {
    int master = -1, slave = -1;
    char name[256];
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
    const pid_t child =
        testing::start_program(testing::built_program("orbiline"),
                               {"--headless", "--mode", "1", "--com1", name, "--menu", "3",
                                "--receiver", "nmea", "--gpx", "t.gpx"},
                               dir.string(), {{"GPS", ""}});
    const auto cycle = [](int second, std::string& sent) {
        const std::string time = "12000" + std::to_string(second) + ".00";
        std::string gsv = testing::nmea_sentence("GPGSV,1,1,01,05,40,083,46");
        gsv.insert(10, 1, '\0');  // the checksum holds: 0 changes no XOR
        const std::string lines =
            testing::nmea_sentence("GPGGA," + time +
                                   ",3540.0000,N,13945.0000,E,1,08,0.9,40.0,M,0.0,M,,") +
            "\r" +
            testing::nmea_sentence("GPRMC," + time +
                                   ",A,3540.0000,N,13945.0000,E,12.5,45.0,010324,,,A") +
            "\r\n" + gsv + "\r\n";
        sent += lines;
        return lines;
    };
    // The port is open once the log is there.
    for (int tries = 0; tries < 2000 && log_file_in(dir).empty(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string sent;
    for (int second = 0; second < 2; ++second) {
        SCOPED_TRACE(second);
        const std::string lines = cycle(second, sent);
        ASSERT_EQ(::write(master, lines.data(), lines.size()), ssize_t(lines.size()));
        const std::string time = "T12:00:0" + std::to_string(second) + "Z";
        const std::string gpx = file_once(dir / "t.gpx", [&](const std::string& text) {
            return text.find(time) != std::string::npos;
        });
        EXPECT_NE(gpx.find(time), std::string::npos) << gpx;
    }
    const std::string log = file_once(
        log_file_in(dir), [&](const std::string& text) { return text.size() >= sent.size(); });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(master);
    ::close(slave);
    // Every line as received, each ended as the log ends lines.
    std::string expected = sent;
    for (auto at = expected.find("\r$"); at != std::string::npos; at = expected.find("\r$", at))
        expected.insert(at + 1, "\n");
    EXPECT_EQ(log, expected);
    const std::string gpx = read_file(dir / "t.gpx");
    EXPECT_EQ(count_of(gpx, "<trkpt"), 2u) << gpx;
    EXPECT_EQ(count_of(gpx, "<orbiline:course>45.0</orbiline:course>"), 2u) << gpx;
}

// With --baud auto the speed is found first, and then a pause shows the cycle at once as well.
TEST_F(NmeaRun, LiveFixAtOnceAfterTheSpeedIsFound) {
    int master = -1, slave = -1;
    char name[256];
    termios raw{};
    ::cfmakeraw(&raw);
    ASSERT_EQ(::openpty(&master, &slave, name, &raw, nullptr), 0);
    const pid_t child =
        testing::start_program(testing::built_program("orbiline"),
                               {"--headless", "--mode", "1", "--com1", name, "--menu", "3",
                                "--receiver", "nmea", "--baud", "auto", "--gpx", "t.gpx"},
                               dir.string(), {{"GPS", ""}});
    const auto cycle = [](const std::string& time) {
        return testing::nmea_sentence("GPGGA," + time +
                                      ",3540.0000,N,13945.0000,E,1,08,0.9,40.0,M,0.0,M,,") +
               "\r\n" +
               testing::nmea_sentence("GPRMC," + time +
                                      ",A,3540.0000,N,13945.0000,E,12.5,45.0,010324,,,A") +
               "\r\n";
    };
    // The first cycle again and again until the speed is found (the log is made then).
    const std::string first = cycle("120000.00");
    for (int tries = 0; tries < 300 && log_file_in(dir).empty(); ++tries) {
        ASSERT_EQ(::write(master, first.data(), first.size()), ssize_t(first.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const std::string next = cycle("120001.00");
    ASSERT_EQ(::write(master, next.data(), next.size()), ssize_t(next.size()));
    const std::string gpx = file_once(dir / "t.gpx", [](const std::string& text) {
        return text.find("T12:00:01Z") != std::string::npos;
    });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(master);
    ::close(slave);
    EXPECT_NE(gpx.find("T12:00:01Z"), std::string::npos) << gpx;
    EXPECT_EQ(count_of(gpx, "T12:00:01Z"), 1u);
}

}  // namespace
}  // namespace orbiline
