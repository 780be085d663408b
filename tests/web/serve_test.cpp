// --serve from the command line: GET /fix against gpsd's own reading of real captures, the
// --serve-keys rule, the address and its QR code on a terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/files.h"
#include "support/run_binary.h"
#include "web_fixture.h"
#include "ws_client.h"

namespace orbiline::testing {
namespace {

namespace fs = std::filesystem;
const fs::path kNmea = fs::path(ORBILINE_SOURCE_DIR) / "tests/data/nmea";

// The last TPV with a position that gpsd gave for the capture (its regression file).
nlohmann::json last_gpsd_fix(const std::string& capture) {
    // The .chk name is added to the full capture name: bu353s4.log is read from bu353s4.log.chk.
    std::ifstream chk(kNmea / (capture + ".chk"));
    nlohmann::json last;
    for (std::string line; std::getline(chk, line);) {
        // The file holds other reports as well. The prefix test needs "class" to be the first
        // member and skips them before any parsing.
        if (!line.starts_with("{\"class\":\"TPV\"")) continue;
        const auto tpv = nlohmann::json::parse(line);
        // A TPV lacking lat or time is passed over, so an earlier complete one survives a receiver
        // that loses its fix at the end.
        if (tpv.contains("lat") && tpv.contains("time")) last = tpv;
    }
    return last;
}

std::string key_of(const Served& s) {
    // Takes everything after "key=", so the key has to be the last part of the URL.
    return s.url().substr(s.url().find("key=") + 4);
}

// Reads frames until the viewer's screen shows the end of the input.
void wait_for_end(WsViewer& v) {
    // The screen is checked before each read: if the end is already showing, another frame may not
    // come and a read would wait for it.
    for (;;) {
        const std::string p = v.pixels();
        // The mark is nine characters long and starts at row 2, column 62.
        if (canvas_text({p.begin(), p.end()}, 2, 62, 9) == "[ E O F ]") return;
        ASSERT_TRUE(v.read());
    }
}

class FixOfCapture : public ::testing::TestWithParam<std::string> {};

// At the end of a replay /fix is the capture's last fix as gpsd reads it.
TEST_P(FixOfCapture, IsGpsdsLastFix) {
    ScratchDirectory dir("web-fix");
    // The fixed name lets one argument list serve each capture, and the working directory is the
    // scratch one.
    fs::copy_file(kNmea / GetParam(), dir.path() / "capture.log");
    // With --start the replay runs at once; without it the program stops at its start-position
    // question and no end would come.
    Served s({"--mode", "0", "--file", "capture.log", "--start", "259,112", "--plot-mode", "0",
              "--scale", "2"},
             dir.path().string(), (dir.path() / "state").string());
    WsViewer v(s.port());
    // /fix is asked for only after the end is on the screen, since earlier it would give a fix
    // from the middle of the capture.
    wait_for_end(v);
    std::string body;
    ASSERT_EQ(http_get(s.port(), "/fix", &body), "HTTP/1.1 200 OK");
    const auto fix = nlohmann::json::parse(body);
    const auto gpsd = last_gpsd_fix(GetParam());
    ASSERT_FALSE(gpsd.is_null());
    // 1e-8 of a degree of latitude is about a millimetre, so this allows for rounding in the text
    // and for little else.
    EXPECT_NEAR(fix["lat"].get<double>(), gpsd["lat"].get<double>(), 1e-8) << body;
    EXPECT_NEAR(fix["lon"].get<double>(), gpsd["lon"].get<double>(), 1e-8) << body;
    // The height is compared with altMSL, the one above mean sea level, not with the height above
    // the ellipsoid.
    EXPECT_NEAR(fix["height"].get<double>(), gpsd["altMSL"].get<double>(), 1e-6) << body;
    // Nineteen characters reach from the year to the whole seconds (YYYY-MM-DDTHH:MM:SS), so the
    // two may write fractions differently.
    EXPECT_EQ(fix["time"].get<std::string>().substr(0, 19),
              gpsd["time"].get<std::string>().substr(0, 19));
    // gpsd leaves speed out of a TPV when it has none, and then there is nothing to compare.
    if (gpsd.contains("speed")) {
        EXPECT_NEAR(fix["speed"].get<double>(), gpsd["speed"].get<double>(), 0.01);
    }
    EXPECT_EQ(fix["fix"], gpsd["mode"] == 3 ? "3d" : "2d");
    EXPECT_GE(fix["satellites_in_view"].get<int>(), fix["satellites_used"].get<int>());
    // The first viewer joined without the key and only watches; ending the program takes a viewer
    // that holds it.
    WsViewer keys(s.port(), key_of(s));
    keys.send("cE");
    EXPECT_EQ(s.wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Captures, FixOfCapture,
                         ::testing::Values("bu353s4.log", "garmin15x.log", "mt3339.log"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so bu353s4.log becomes bu353s4 and a hyphen would be
                             // dropped.
                             std::string name = info.param.substr(0, info.param.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// A receiver sentence on the Tokyo datum is given in WGS-84, as its GPX point is.
TEST(FixOfReceiver, TokyoDatumInWgs84) {
    ScratchDirectory dir("web-fix-ips");
    fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir.path() / "drive.log");
    Served s({"--mode", "0", "--file", "drive.log", "--start", "259,112", "--plot-mode", "0",
              "--scale", "2", "--gpx", "track.gpx"},
             dir.path().string(), (dir.path() / "state").string());
    WsViewer v(s.port());
    wait_for_end(v);
    std::string body;
    http_get(s.port(), "/fix", &body);
    const auto fix = nlohmann::json::parse(body);
    const std::string gpx = read_file(dir.path() / "track.gpx");
    // The search runs from the end of the track, because the last point is the one that matches
    // the fix held at the end of the input.
    const auto at = gpx.rfind("<trkpt lat=\"");
    ASSERT_NE(at, std::string::npos);
    // 12 is the length of the text searched for, so the number starts there, and stod stops at the
    // closing quote. The longitude is looked for from the same point onward, with 5 for its own
    // prefix.
    const double lat = std::stod(gpx.substr(at + 12));
    const double lon = std::stod(gpx.substr(gpx.find("lon=\"", at) + 5));
    // The datums lie hundreds of metres apart around Tokyo, while 1e-6 of a degree is about 0.1 m,
    // so a position left unconverted on one side fails here.
    EXPECT_NEAR(fix["lat"].get<double>(), lat, 1e-6) << body;
    EXPECT_NEAR(fix["lon"].get<double>(), lon, 1e-6) << body;
    WsViewer keys(s.port(), key_of(s));
    keys.send("cE");
    EXPECT_EQ(s.wait(), 0);
}

// --serve-keys: on loopback every viewer's keys count; elsewhere it is refused before anything
// listens.
TEST(ServeKeys, OnlyOnLoopback) {
    ScratchDirectory dir("web-serve-keys");
    fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir.path() / "drive.log");
    const std::vector<std::string> args{
        "--headless",  "--mode", "0",       "--file", "drive.log", "--start", "259,112",
        "--plot-mode", "0",      "--scale", "2",      "--pace",    "5"};
    const std::map<std::string, std::string> env{{"XDG_STATE_HOME", (dir.path() / "st").string()}};
    // These are the IPv4 and IPv6 forms of "every interface"; port 0 asks for any free port.
    for (const char* where : {"0.0.0.0:0", "[::]:0"}) {
        auto all = args;
        all.insert(all.end(), {"--serve", where, "--serve-keys"});
        const RunResult r = run_program(built_program("orbiline"), all, dir.path().string(), env);
        EXPECT_EQ(r.status, 2) << where;
        EXPECT_NE(r.err.find("only allowed on a loopback address"), std::string::npos) << r.err;
    }
    // Without --serve the option is an error too, with the same status 2.
    const RunResult no_serve =
        run_program(built_program("orbiline"), {"--headless", "--serve-keys"}, ".", env);
    EXPECT_EQ(no_serve.status, 2);

    Served s({"--mode", "0", "--file", "drive.log", "--start", "259,112", "--plot-mode", "0",
              "--scale", "2", "--pace", "5", "--serve-keys"},
             dir.path().string(), (dir.path() / "state").string());
    // No key is passed, so whatever this viewer's keys do is owed to --serve-keys alone.
    WsViewer bare(s.port());
    ASSERT_TRUE(bare.read());
    // Position 1 means that "keys" comes straight after the opening brace of the hello message.
    EXPECT_EQ(bare.hello().find("\"keys\":true"), 1u) << bare.hello();
    // The program ending with status 0 is the proof that the key was obeyed.
    bare.send("F10");
    EXPECT_EQ(s.wait(), 0);
}

// On a terminal the address comes with its QR code; the port in use is named and refused.
TEST(ServeStart, QrCodeOnATerminalAndAPortInUse) {
    ScratchDirectory dir("web-start");
    int master = -1;
    // The child gets a pseudo-terminal as its standard streams; through a pipe it would not see a
    // terminal. What it prints is read from master.
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("XDG_STATE_HOME", (dir.path() / "st").c_str(), 1);
        // Held in a variable so that the pointers given to execl stay valid during the call.
        const std::string program = built_program("orbiline");
        ::execl(program.c_str(), program.c_str(), "--headless", "--mode", "0", "--file", "none",
                "--serve", "127.0.0.1:0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    char block[4096];
    // Seven full blocks in a row are the top edge of a QR finder pattern. The whole text is
    // searched each time, so a run split between two reads is still found, and the search comes
    // before the read so that nothing blocks once it is there.
    for (ssize_t n; seen.find("\u2588\u2588\u2588\u2588\u2588\u2588\u2588") == std::string::npos &&
                    (n = ::read(master, block, sizeof block)) > 0;)
        seen.append(block, static_cast<std::size_t>(n));
    EXPECT_NE(seen.find("orbiline: serving http://127.0.0.1:"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\u2588\u2588\u2588\u2588\u2588\u2588\u2588"), std::string::npos);
    const auto at = seen.find("127.0.0.1:") + 10;
    const std::string port = seen.substr(at, seen.find('/', at) - at);
    // a second program on the same port
    const RunResult second =
        run_program(built_program("orbiline"), {"--headless", "--serve", "127.0.0.1:" + port}, ".",
                    {{"XDG_STATE_HOME", (dir.path() / "st").string()}});
    // The first program is still running at this point and holds the port; it is stopped only
    // after these checks.
    EXPECT_EQ(second.status, 2);
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1 port " + port), std::string::npos)
        << second.err;
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(master);
}

}  // namespace
}  // namespace orbiline::testing
