// The committed samples are what the simulator makes today, and the program reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "control/program.h"
#include "control/views.h"
#include "fix/angle_text.h"
#include "sim/faults.h"
#include "sim/receiver.h"
#include "sim/route.h"
#include "sim/waypoints.h"
#include "support/fake_host.h"

namespace orbiline::sim {
namespace {

// Ends with a slash because file names are joined on with nothing in between.
const std::string kSamples = std::string(ORBILINE_SOURCE_DIR) + "/samples/";

std::string read_all(const std::string& path) {
    // Binary mode keeps the CR LF line ends, so the comparisons below are byte for byte. A file
    // that cannot be opened gives an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Regenerate with tools/sim/make-samples when this fails after a change to the simulator.
TEST(Samples, DriveLogIsTheDefaultDrive) {
    // The start time, the seed and the 20 seconds without a fix must match those the sample was
    // made with, or every comparison fails. The lead-in given to drive() is the same 20.
    Receiver receiver({825550200, 1, 20}, drive(default_route(), 20));
    std::string expected;
    for (size_t i = 0; i < receiver.length(); ++i)
        expected += stream_bytes({}, receiver.epoch(i), i);
    const std::string log = read_all(kSamples + "drive.log");
    ASSERT_FALSE(log.empty());
    // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two logs of more than
    // 3300 epochs.
    EXPECT_TRUE(log == expected) << "samples/drive.log is stale: run tools/sim/make-samples";
    EXPECT_GT(receiver.length(), 3300u);
}

TEST(Samples, WaypointFileIsTheRoutesAndLoads) {
    EXPECT_EQ(read_all(kSamples + "WAYPOI.DAT"), waypoint_file(default_route()))
        << "samples/WAYPOI.DAT is stale: run tools/sim/make-samples";
    FakeHost host;
    Program p(host);
    // Set before loading, so that the program looks in the samples directory.
    p.config.directory_prefix = kSamples;
    load_waypoints(p);
    // Stops here on a short load, before any entry is read.
    ASSERT_EQ(p.waypoints.count, kWaypoints);
    EXPECT_EQ(p.waypoints.entry(1).name, "TOKYO");
    EXPECT_EQ(p.waypoints.entry(3).name, "ODAIBA");
}

// Every waypoint lies on the drive, in the datum the drive reports (Tokyo).
TEST(Samples, WaypointsLieOnTheDrive) {
    const std::vector<MotionSample> journey = drive(default_route(), 20);
    std::istringstream file(waypoint_file(default_route()));
    int checked = 0;
    for (std::string line; std::getline(file, line);) {
        // Adding 1 steps over the comma, so each text starts at its N or E. If the mark is
        // missing, npos + 1 wraps to 0 and the start of the line is taken, which leaves the angle
        // check below to refuse it.
        const size_t lat_at = line.find(",N") + 1, lon_at = line.find(",E") + 1;
        const std::string lat = line.substr(lat_at, 8), lon = line.substr(lon_at, 9);
        double wlat = 0, wlon = 0;
        ASSERT_TRUE(signed_degrees(read_angle_text(lat, 2), 'N', 'S', wlat)) << line;
        ASSERT_TRUE(signed_degrees(read_angle_text(lon, 3), 'E', 'W', wlon)) << line;
        double nearest = 1e9;
        for (const MotionSample& s : journey) {
            const Geodetic t = wgs84_to_tokyo(s.position);
            // Both heights are set to 0 and only east and north are used below, so a difference in
            // height does not count as distance.
            const Vec3 d =
                ecef_to_enu(geodetic_to_ecef({wlat, wlon, 0}), {t.lat_deg, t.lon_deg, 0});
            nearest = std::min(nearest, std::hypot(d.x, d.y));
        }
        EXPECT_LT(nearest, 5) << line;
        ++checked;
    }
    // Without this an empty file would pass, since the loop would check nothing.
    EXPECT_EQ(checked, kWaypoints);
}

}  // namespace
}  // namespace orbiline::sim
