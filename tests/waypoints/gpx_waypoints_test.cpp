// Waypoints from GPX: what odd files give, and positions taken in the receiver's datum so that
// a point saved by another program guides as the same point in WAYPOI.DAT does.
#include "waypoints/gpx_waypoints.h"

#include <gtest/gtest.h>

#include <string>

#include "control/program.h"
#include "control/views.h"
#include "fix/datum.h"
#include "support/cs2cs.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "waypoints/navigation.h"
#include "waypoints/waypoint_file.h"

namespace orbiline {
namespace {

// Built at the first call and then shared by the tests of this program.
const DatumService& datum() {
    static const DatumService service;
    return service;
}

std::string gpx_of(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">" +
           body + "</gpx>";
}

// std::to_string writes six decimals, so 35.6 becomes "35.600000". The inner text goes in as it
// is, so a case that wants markup in a name has to write the escapes itself.
std::string wpt(double lat, double lon, const std::string& inner = "") {
    return "<wpt lat=\"" + std::to_string(lat) + "\" lon=\"" + std::to_string(lon) + "\">" + inner +
           "</wpt>";
}

// One odd document and what reading it must give. The first name is compared just when count is
// above 0.
struct OddCase {
    const char* name;
    std::string gpx;
    int count;
    std::string first_name;
    std::string message;  // a piece of what the user is told; empty: nothing
};

class OddGpx : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddGpx, ClearBehaviour) {
    const OddCase& c = GetParam();
    WaypointTable table;
    // The document is handed over as text, so no file called home.gpx has to exist.
    const std::string messages = read_gpx_waypoints("home.gpx", c.gpx, datum(), table);
    EXPECT_EQ(table.count, c.count);
    // Entries count from 1, and an empty table has no first entry to compare.
    if (c.count > 0) {
        EXPECT_EQ(table.entry(1).name, c.first_name);
    }
    // Without an expected message the reader has to be silent; otherwise a matching piece is
    // enough, and the full text is shown on failure.
    if (c.message.empty())
        EXPECT_EQ(messages, "");
    else
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
}

// The latitudes rise by 0.0001 degree, a step that survives the six decimals of wpt. With n =
// 10000 the last one is 35.9999, still a valid latitude, so points are dropped for their number
// and not for their position.
std::string many_points(int n) {
    std::string body;
    for (int i = 0; i < n; ++i)
        body += wpt(35 + i * 1e-4, 139.7, "<name>P" + std::to_string(i) + "</name>");
    return gpx_of(body);
}

// Names are trimmed and then cut: "  Shinagawa Station  " leaves the 11 characters "Shinagawa S".
// A character outside ASCII becomes one question mark however many bytes it takes, so "東京駅" gives
// three. A point left out takes no entry: in latitudeOut the second point, Y, becomes entry 1,
// while the message counts points as they stand in the file. The case names become part of the
// test names, where googletest takes letters and digits but no blanks.
INSTANTIATE_TEST_SUITE_P(
    Waypoints, OddGpx,
    ::testing::Values(
        OddCase{"markup", gpx_of(wpt(35.6, 139.7, "<name>A&amp;B &lt;1&gt;</name>")), 1, "A&B <1>",
                ""},
        OddCase{"nonAscii", gpx_of(wpt(35.6, 139.7, "<name>東京駅 café</name>")), 1, "??? caf?",
                ""},
        OddCase{"longName", gpx_of(wpt(35.6, 139.7, "<name>  Shinagawa Station  </name>")), 1,
                "Shinagawa S", ""},
        OddCase{"noName", gpx_of(wpt(35.6, 139.7)), 1, "#1", ""},
        OddCase{"latitudeOut",
                gpx_of(wpt(95, 139.7, "<name>X</name>") + wpt(35, 139, "<name>Y</name>")), 1, "Y",
                "point 1 left out"},
        OddCase{"noLongitude", gpx_of("<wpt lat=\"35\"><name>X</name></wpt>"), 0, "",
                "point 1 left out"},
        OddCase{"tenThousand", many_points(10000), 10, "P0", "first ten"},
        OddCase{"none", gpx_of(""), 0, "", "no waypoints"},
        OddCase{"routeOnly",
                gpx_of("<rte><rtept lat=\"35\" lon=\"139\"><name>R1</name></rtept></rte>"), 1, "R1",
                ""},
        OddCase{"broken", "<gpx><wpt lat=\"35\" lon=\"139\">", 0, "", "not a GPX file"},
        OddCase{"notGpx", "<kml></kml>", 0, "", "not a GPX file"},
        OddCase{"empty", "", 0, "", "not a GPX file"}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample's TOKYO waypoint is in the Tokyo datum. Saved by another program it is in WGS-84
// (PROJ's cs2cs converts it here); read back for a receiver on datum B it is the same text.
TEST(GpxWaypointDatum, TokyoReceiverSeesTheSameTexts) {
    // N 35:40:40.8 E 139:46:04.5, which in the receiver's form is N3540408 and E13946045, the last
    // three digits being tenths of a second.
    const LatLon tokyo{35 + 40 / 60.0 + 40.8 / 3600, 139 + 46 / 60.0 + 4.5 / 3600};
    const auto wgs = testing::cs2cs_tokyo_to_wgs84({tokyo});
    ASSERT_EQ(wgs.size(), 1u);
    char body[256];
    // Nine decimals round by at most 0.0000018 seconds of arc, far below the tenth of a second in
    // the texts; wpt with its six decimals would be coarser.
    std::snprintf(body, sizeof body, "<wpt lat=\"%.9f\" lon=\"%.9f\"><name>TOKYO</name></wpt>",
                  wgs[0].latitude_deg, wgs[0].longitude_deg);
    WaypointTable table;
    read_gpx_waypoints("home.gpx", gpx_of(body), datum(), table);
    ASSERT_EQ(table.count, 1);
    Waypoint& w = table.entry(1);
    use_receiver_datum(w, "B");
    EXPECT_EQ(w.latitude_text, "N3540408");
    EXPECT_EQ(w.longitude_text, "E13946045");
    // The same waypoint is switched a second time, so this also checks that the texts for A do not
    // build on those made for B.
    use_receiver_datum(w, "A");
    EXPECT_EQ(w.latitude_text, coordinate_text(wgs[0].latitude_deg, 2, 'N', 'S'));
    // Makes sure the datum matters here: with equal texts in both, the checks above would prove
    // nothing.
    EXPECT_NE(w.longitude_text, "E13946045");
}

TEST(GpxWaypointDatum, CoordinateTexts) {
    // The second argument is the number of degree digits, 2 for latitude and 3 for longitude. In
    // the next case 59.96 seconds round to 60.0, which has to carry through minutes and degrees:
    // 139:59:59.96 becomes 140:00:00.0 and not 139:59:60.0. Zero takes the positive letter.
    EXPECT_EQ(coordinate_text(35 + 40 / 60.0 + 12.3 / 3600, 2, 'N', 'S'), "N3540123");
    EXPECT_EQ(coordinate_text(-(139 + 59 / 60.0 + 59.96 / 3600), 3, 'E', 'W'), "W14000000");
    EXPECT_EQ(coordinate_text(0, 3, 'E', 'W'), "E00000000");
}

// Through the program: --waypoints names a file that is missing, or one that guides.
TEST(GpxWaypointFile, MissingFileLeavesTheTableEmpty) {
    FakeHost host;
    Program p(host);
    p.config.gpx_waypoint_file = "/nonexistent/home.gpx";
    // Pretends that an earlier load left three entries, so the 0 below shows that the failed load
    // cleared them.
    p.waypoints.count = 3;
    ::testing::internal::CaptureStderr();
    load_waypoints(p);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(p.waypoints.count, 0);
    EXPECT_NE(err.find("cannot read /nonexistent/home.gpx"), std::string::npos) << err;
}

TEST(GpxWaypointFile, LoadsInFileOrder) {
    testing::ScratchDirectory dir("orbiline-gpxwpt");
    const auto path = dir.path() / "home.gpx";
    {
        // Closed before load_waypoints runs, since until then the text may still sit in the stdio
        // buffer.
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(
            gpx_of(wpt(35.6, 139.7, "<name>HOME</name>") + wpt(35.7, 139.8, "<name>WORK</name>"))
                .c_str(),
            f);
        std::fclose(f);
    }
    FakeHost host;
    Program p(host);
    p.config.gpx_waypoint_file = path.string();
    load_waypoints(p);
    ASSERT_EQ(p.waypoints.count, 2);
    EXPECT_EQ(p.waypoints.entry(1).name, "HOME");
    EXPECT_EQ(p.waypoints.entry(2).name, "WORK");
    // 35.7 degrees are 35 degrees and 0.7 * 60 = 42 minutes, with no seconds.
    EXPECT_EQ(p.waypoints.entry(2).latitude_text, "N3542000");
}

}  // namespace
}  // namespace orbiline
