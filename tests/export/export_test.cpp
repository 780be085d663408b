// orbiline-export as a user runs it: the sample drive to GPX that the schema, gpsbabel and
// PROJ's cs2cs agree with; a log's comments as waypoints and point descriptions; several
// files; standard output; WAYPOI.DAT; files that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "support/cs2cs.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

const fs::path kSamples = fs::path(ORBILINE_SOURCE_DIR) / "samples";

std::vector<std::string> lines_of(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(file));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The Tokyo-datum position of a sentence line as its characters spell it, when it has one.
bool raw_position(const std::string& line, LatLon& p) {
    if (line.size() < 63 || line[19] != 'N' || line[27] != 'E' || line[61] == '0') return false;
    const auto num = [&](std::size_t at, std::size_t n) { return std::stod(line.substr(at, n)); };
    p.latitude_deg = num(20, 2) + num(22, 2) / 60 + num(24, 3) / 36000;
    p.longitude_deg = num(28, 3) + num(31, 2) / 60 + num(33, 3) / 36000;
    return true;
}

// "YYMMDD?HHMMSS" of a UTC-mode sentence as xsd:dateTime.
std::string utc_of(const std::string& line) {
    const std::string f = line.substr(6, 13);
    return "19" + f.substr(0, 2) + "-" + f.substr(2, 2) + "-" + f.substr(4, 2) + "T" +
           f.substr(7, 2) + ":" + f.substr(9, 2) + ":" + f.substr(11, 2) + "Z";
}

class Export : public ::testing::Test {
  protected:
    testing::RunResult run(const std::vector<std::string>& args) {
        return testing::run_program(testing::built_program("orbiline-export"), args, dir.string());
    }
    testing::ScratchDirectory scratch{"orbiline-export"};
    const fs::path& dir = scratch.path();
};

TEST_F(Export, SampleDriveAgreesWithGpsbabelAndCs2cs) {
    const auto r = run({(kSamples / "drive.log").string(), "-o", "drive.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "drive.gpx"), "");
    std::vector<LatLon> tokyo;
    std::vector<std::string> times;
    for (const std::string& line : lines_of(kSamples / "drive.log")) {
        LatLon p;
        if (!raw_position(line, p)) continue;
        tokyo.push_back(p);
        times.push_back(utc_of(line));
    }
    ASSERT_GT(tokyo.size(), 3000u);
    const std::vector<LatLon> expected = testing::cs2cs_tokyo_to_wgs84(tokyo);
    const auto points = testing::gpsbabel_points(dir / "drive.gpx", true);
    ASSERT_EQ(points.size(), tokyo.size());
    ASSERT_EQ(expected.size(), tokyo.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_NEAR(points[i].latitude_deg, expected[i].latitude_deg, 1e-6) << i;
        ASSERT_NEAR(points[i].longitude_deg, expected[i].longitude_deg, 1e-6) << i;
        ASSERT_EQ(points[i].time, times[i]) << i;
    }
    // The exact digits, beyond gpsbabel's six decimals.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "drive.gpx").c_str()));
    const auto first = doc.child("gpx").child("trk").child("trkseg").child("trkpt");
    EXPECT_NEAR(first.attribute("lat").as_double(), expected[0].latitude_deg, 1e-9);
    EXPECT_NEAR(first.attribute("lon").as_double(), expected[0].longitude_deg, 1e-9);
    EXPECT_STREQ(doc.child("gpx").child("trk").child_value("name"), "drive.log");
}

// A live run's log and comment file: C for the first character of the name.
TEST_F(Export, CommentsBecomeWaypointsAheadOfTheTrack) {
    const std::vector<std::string> log = lines_of(kSamples / "drive.log");
    {
        std::ofstream out(dir / "96022833.500", std::ios::binary);
        for (const std::string& line : log) out << line << "\r\n";
        std::ofstream comments(dir / "C6022833.500", std::ios::binary);
        comments << log[1000] << "\r\nbridge & <tunnel>\r\n" << log[2000] << "\r\nrest\r\n";
        comments << log[5] << "\r\nbefore the fix\r\n";
    }
    const auto r = run({"96022833.500", "-o", "out.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "out.gpx"), "");
    const auto waypoints = testing::gpsbabel_points(dir / "out.gpx", false);
    ASSERT_EQ(waypoints.size(), 2u);  // the comment before the fix has no position
    EXPECT_EQ(waypoints[0].name, "bridge & <tunnel>");
    EXPECT_EQ(waypoints[0].time, utc_of(log[1000]));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "out.gpx").c_str()));
    int described = 0;
    std::string first_desc;
    for (auto point : doc.child("gpx").child("trk").child("trkseg").children("trkpt"))
        if (*point.child_value("desc")) {
            if (++described == 1) first_desc = point.child_value("desc");
        }
    EXPECT_EQ(described, 3);  // the early comment goes to the first point
    EXPECT_EQ(first_desc, "before the fix");
}

TEST_F(Export, OneTrackPerFileToStandardOutput) {
    fs::copy_file(kSamples / "drive.log", dir / "a.log");
    fs::copy_file(kSamples / "drive.log", dir / "b.log");
    const auto r = run({"a.log", "b.log"});
    ASSERT_EQ(r.status, 0) << r.err;
    {
        std::ofstream out(dir / "stdout.gpx", std::ios::binary);
        out << r.out;
    }
    EXPECT_EQ(testing::gpx_schema_errors(dir / "stdout.gpx"), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(r.out.c_str()));
    std::vector<std::string> names;
    for (auto trk : doc.child("gpx").children("trk")) names.push_back(trk.child_value("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"a.log", "b.log"}));
}

TEST_F(Export, WaypointFileInWgs84) {
    const auto r = run({"--waypoints", (kSamples / "WAYPOI.DAT").string(), "-o", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    {
        std::ofstream out(dir / "w.gpx", std::ios::binary);
        out << r.out;
    }
    EXPECT_EQ(testing::gpx_schema_errors(dir / "w.gpx"), "");
    const auto points = testing::gpsbabel_points(dir / "w.gpx", false);
    ASSERT_EQ(points.size(), 5u);
    EXPECT_EQ(points[0].name, "TOKYO");
    const auto expected = testing::cs2cs_tokyo_to_wgs84(
        {{35 + 40 / 60.0 + 40.8 / 3600, 139 + 46 / 60.0 + 4.5 / 3600}});
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_NEAR(points[0].latitude_deg, expected[0].latitude_deg, 1e-6);
    EXPECT_NEAR(points[0].longitude_deg, expected[0].longitude_deg, 1e-6);
}

// gpsd's own report of a capture (its .chk): time -> position of every fix with a time.
std::map<std::string, LatLon> gpsd_fixes(const fs::path& chk) {
    const std::regex mode("\"mode\":([0-9])"), time("\"time\":\"([^\"]+?)(\\.000)?Z\""),
        lat("\"lat\":([-0-9.]+)"), lon("\"lon\":([-0-9.]+)");
    std::map<std::string, LatLon> fixes;
    for (const std::string& line : lines_of(chk)) {
        std::smatch m, t, a, o;
        if (line.find("\"class\":\"TPV\"") == std::string::npos ||
            !std::regex_search(line, m, mode) || std::stoi(m[1]) < 2 ||
            !std::regex_search(line, t, time) || !std::regex_search(line, a, lat) ||
            !std::regex_search(line, o, lon))
            continue;
        fixes[t[1].str() + "Z"] = {std::stod(a[1]), std::stod(o[1])};
    }
    return fixes;
}

class NmeaCapture : public Export, public ::testing::WithParamInterface<const char*> {};

// Real receivers' NMEA: every fix gpsd reports becomes a point at the same place and time.
TEST_P(NmeaCapture, AgreesWithGpsd) {
    const fs::path capture = fs::path(ORBILINE_SOURCE_DIR) / "tests/data/nmea" / GetParam();
    const auto r = run({capture.string(), "-o", "nmea.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "nmea.gpx"), "");
    const auto expected = gpsd_fixes(capture.string() + ".chk");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "nmea.gpx").c_str()));
    std::size_t points = 0;
    for (auto seg : doc.child("gpx").child("trk").children("trkseg"))
        for (auto p : seg.children("trkpt")) {
            ++points;
            const auto it = expected.find(p.child_value("time"));
            ASSERT_NE(it, expected.end()) << p.child_value("time");
            EXPECT_NEAR(p.attribute("lat").as_double(), it->second.latitude_deg, 1e-8);
            EXPECT_NEAR(p.attribute("lon").as_double(), it->second.longitude_deg, 1e-8);
        }
    EXPECT_EQ(points, expected.size());
}

INSTANTIATE_TEST_SUITE_P(Export, NmeaCapture,
                         ::testing::Values("bu353s4.log", "ublox-neo-m9n-nmea.log", "mt3339.log"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// What a real gpsd 3.22 sent: every TPV with a position becomes a point at its place and time.
TEST_F(Export, GpsdStreamsGiveTheirOwnFixes) {
    for (const char* name :
         {"ublox-neo-m9n-nmea.json", "quectel-l76k-nmea.json", "nmea-rtk.json"}) {
        SCOPED_TRACE(name);
        const fs::path stream = fs::path(ORBILINE_SOURCE_DIR) / "tests/data/gpsd-json" / name;
        const auto r = run({stream.string(), "-o", "gpsd.gpx"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(testing::gpx_schema_errors(dir / "gpsd.gpx"), "");
        const auto expected = gpsd_fixes(stream);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((dir / "gpsd.gpx").c_str()));
        std::set<std::string> times;
        for (auto seg : doc.child("gpx").child("trk").children("trkseg"))
            for (auto p : seg.children("trkpt")) {
                if (!*p.child_value("time")) continue;  // a TPV without a time: no <time>
                times.insert(p.child_value("time"));
                const auto it = expected.find(p.child_value("time"));
                ASSERT_NE(it, expected.end()) << p.child_value("time");
                EXPECT_NEAR(p.attribute("lat").as_double(), it->second.latitude_deg, 1e-8);
                EXPECT_NEAR(p.attribute("lon").as_double(), it->second.longitude_deg, 1e-8);
            }
        EXPECT_EQ(times.size(), expected.size());
    }
}

// A recording without a position (a receiver still searching, a file of other lines) gives a
// valid GPX with an empty track, status 0, and says so; a file with fixes beside it says nothing.
TEST_F(Export, FileWithoutFixSaysSoAndGivesAnEmptyTrack) {
    {
        std::ofstream out(dir / "search.nmea");
        out << "$GPRMC,,V,,,,,,,,,,N*53\r\n$GPGGA,,,,,,0,00,99.99,,,,,,*48\r\nnot a sentence\r\n";
    }
    const auto r = run({"search.nmea", (kSamples / "drive.log").string(), "-o", "out.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("search.nmea: no fix"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("drive.log"), std::string::npos) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "out.gpx"), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "out.gpx").c_str()));
    const auto first = doc.child("gpx").child("trk");
    EXPECT_STREQ(first.child_value("name"), "search.nmea");
    EXPECT_FALSE(first.child("trkseg").child("trkpt"));
}

TEST_F(Export, UnreadableFileEndsWithStatus2AndLeavesTheOutput) {
    {
        std::ofstream out(dir / "keep.gpx");
        out << "mine";
    }
    fs::create_directories(dir / "folder");
    for (const char* bad : {"missing.log", "folder"}) {
        const auto r = run({(kSamples / "drive.log").string(), bad, "-o", "keep.gpx"});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find(std::string("cannot read ") + bad), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(dir / "keep.gpx"), "mine");
    EXPECT_EQ(run({}).status, 2);
}

// Comments whose bytes are not well-formed UTF-8 still give a valid GPX file.
TEST_F(Export, MalformedCommentsGiveValidText) {
    const std::vector<std::string> log = lines_of(kSamples / "drive.log");
    {
        std::ofstream out(dir / "96022833.500", std::ios::binary);
        for (const std::string& line : log) out << line << "\r\n";
        std::ofstream comments(dir / "C6022833.500", std::ios::binary);
        comments << log[1000] << "\r\n\xEF\xBF\xBF\xED\xA0\x80\xF4\x90\x80\x80\r\n"
                 << log[2000] << "\r\n\xC0\xAF\xE0\x80\xAF\xF8\xFF\r\n";
    }
    const auto r = run({"96022833.500", "-o", "out.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "out.gpx"), "");
    EXPECT_EQ(testing::gpsbabel_points(dir / "out.gpx", false).size(), 2u);
}

// The output named like an input, by any name, is refused before anything is written: the
// recording, its comments and the waypoint file are as they were.
TEST_F(Export, AnOutputThatIsAnInputIsRefused) {
    fs::copy_file(kSamples / "drive.log", dir / "96022833.500");
    fs::copy_file(kSamples / "WAYPOI.DAT", dir / "WAYPOI.DAT");
    std::ofstream(dir / "C6022833.500") << "comments\r\n";
    fs::create_symlink("96022833.500", dir / "link.log");
    const std::string log = read_file(dir / "96022833.500");
    const std::string waypoints = read_file(dir / "WAYPOI.DAT");
    for (const char* output :
         {"96022833.500", "./96022833.500", "link.log", "C6022833.500", "WAYPOI.DAT"}) {
        const auto r = run({"96022833.500", "--waypoints", "WAYPOI.DAT", "-o", output});
        EXPECT_EQ(r.status, 2) << output;
        EXPECT_NE(r.err.find("is the same file as the input"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(dir / "96022833.500"), log);
    EXPECT_EQ(read_file(dir / "C6022833.500"), "comments\r\n");
    EXPECT_EQ(read_file(dir / "WAYPOI.DAT"), waypoints);
}

// A line far longer than memory allows between two sentences is skipped as the program skips
// it, and the input is read in the memory of one line: the sentences around it are points.
TEST_F(Export, ALineLongerThanMemoryIsSkipped) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under a data limit";
#endif
    const std::vector<std::string> log = lines_of(kSamples / "drive.log");
    {
        std::ofstream out(dir / "long.log", std::ios::binary);
        out << log[1000] << "\r\n";
        const std::string block(1 << 20, 'S');
        for (int i = 0; i < 80; ++i) out << block;
        out << "\r\n"
            << log[1001] << "\r\n"
            << std::string(70000, 'S') << "\r\n"
            << log[1002] << "\r\n";
    }
    const auto r =
        testing::run_program("/usr/bin/prlimit",
                             {"--data=40000000", "--", testing::built_program("orbiline-export"),
                              "long.log", "-o", "long.gpx"},
                             dir.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "long.gpx"), "");
    const auto points = testing::gpsbabel_points(dir / "long.gpx", true);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].time, utc_of(log[1002]));
}

// A waypoint's name reaches the terminal as the screen shows it: escape sequences and other
// characters that cannot be printed are "?".
TEST_F(Export, AWaypointNameIsShownPrintable) {
    std::ofstream(dir / "WAYPOI.DAT", std::ios::binary)
        << "\"\x1b]0;owned\x07\x1b[2J\xff\",N9900000,E13946045,0,a,b,c,d\r\n";
    const auto r = run({"--waypoints", "WAYPOI.DAT", "-o", "w.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("waypoint \"?]0;owned??[2J?\" left out"), std::string::npos) << r.err;
    for (char c : r.err) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    const auto missing = run({"\x1b]0;owned\x07.log", "-o", "w.gpx"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("cannot read ?]0;owned?.log"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace orbiline
