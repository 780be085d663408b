// Every real capture exported to GPX by orbiline-export, point by point against gpsd's report
// of the same capture: each fix gpsd reports is one track point, once, at its position, with its
// own cycle's speed and the course the receiver sent for it (none when it sent none).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sources/gpsd_report.h"
#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

const fs::path kCaptures = fs::path(ORBILINE_SOURCE_DIR) / "tests/data/nmea";

struct Point {
    double latitude = 0, longitude = 0;
    std::string time;  // "hh:mm:ss.mmm", empty without one
    std::optional<double> speed, course;
};

std::optional<double> number_of(const pugi::xml_node& node) {
    if (!node) return std::nullopt;
    return std::stod(node.child_value());
}

// "2020-07-11T22:37:45Z" or "...45.250Z" as "22:37:45.000" or "22:37:45.250".
std::string time_of_day(const std::string& xsd) {
    if (xsd.size() < 20) return {};
    std::string time = xsd.substr(11, 8);
    const std::size_t point = xsd.find('.', 19);
    std::string fraction = point == std::string::npos ? "" : xsd.substr(point + 1, 3);
    if (!fraction.empty() && fraction.back() == 'Z') fraction.pop_back();
    fraction.resize(3, '0');
    return time + "." + fraction;
}

std::vector<Point> track_points(const fs::path& gpx) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(gpx.c_str())) << gpx;
    std::vector<Point> points;
    for (const auto& trk : doc.child("gpx").children("trk")) {
        for (const auto& seg : trk.children("trkseg")) {
            for (const auto& pt : seg.children("trkpt")) {
                Point p;
                p.latitude = pt.attribute("lat").as_double();
                p.longitude = pt.attribute("lon").as_double();
                if (pt.child("time")) p.time = time_of_day(pt.child_value("time"));
                const auto ext = pt.child("extensions");
                p.speed = number_of(ext.child("orbiline:speed"));
                p.course = number_of(ext.child("orbiline:course"));
                points.push_back(p);
            }
        }
    }
    return points;
}

// The times of gpsd's fixes (a TPV of mode 2 or 3 with a position) in the order it reports
// them, each once.
std::vector<std::string> gpsd_fix_times(const fs::path& chk,
                                        const std::map<std::string, testing::GpsdFix>& fixes) {
    std::vector<std::string> times;
    std::set<std::string> seen;
    std::istringstream in(testing::read_file(chk));
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find("\"time\":\"");
        if (line.find("\"class\":\"TPV\"") == std::string::npos || at == std::string::npos)
            continue;
        const std::string time = line.substr(at + 8 + 11, 12);
        const auto fix = fixes.find(time);
        if (fix == fixes.end() || fix->second.mode < 2 || !fix->second.latitude) continue;
        if (seen.insert(time).second) times.push_back(time);
    }
    return times;
}

struct Capture {
    const char* name;
    bool epochs_unreported;  // gpsd prints no fix of some epochs (see the decoder's test)
};

void PrintTo(const Capture& capture, std::ostream* out) {
    *out << capture.name;
}

class NmeaGpxCaptures : public ::testing::TestWithParam<Capture> {};

TEST_P(NmeaGpxCaptures, EveryFixOnceWithItsOwnSpeedAndCourse) {
    const std::string name = GetParam().name;
    testing::ScratchDirectory scratch{"nmea-gpx"};
    const fs::path gpx = scratch.path() / "out.gpx";
    const auto r = testing::run_program(
        testing::built_program("orbiline-export"),
        {(kCaptures / (name + ".log")).string(), "-o", gpx.string()}, scratch.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path chk = kCaptures / (name + ".log.chk");
    const auto gpsd = testing::read_gpsd_fixes(chk);
    const std::vector<std::string> expected = gpsd_fix_times(chk, gpsd);
    const std::vector<Point> points = track_points(gpx);
    std::set<std::string> shown;
    std::size_t next = 0;  // the gpsd fix the next point is
    for (const Point& point : points) {
        // Without a date a point has no time: it is the next of gpsd's fixes, where gpsd
        // reports every epoch.
        std::string time = point.time;
        if (time.empty() && GetParam().epochs_unreported) continue;
        if (time.empty() && next < expected.size()) time = expected[next];
        SCOPED_TRACE(time);
        EXPECT_TRUE(shown.insert(time).second) << "a second point for one time";
        const auto found = gpsd.find(time);
        if (found == gpsd.end() || found->second.mode < 2) {
            // The last epoch, cut short by the end of the capture, gpsd never reports.
            const bool last = &point == &points.back();
            EXPECT_TRUE(GetParam().epochs_unreported || last) << "a point gpsd has no fix for";
            continue;
        }
        while (next < expected.size() && expected[next] != time) ++next;
        ++next;
        const testing::GpsdFix& fix = found->second;
        EXPECT_NEAR(point.latitude, *fix.latitude, 1e-8);
        EXPECT_NEAR(point.longitude, *fix.longitude, 1e-8);
        if (fix.date.empty()) continue;  // gpsd's TPV of a cycle not yet over: position only
        EXPECT_EQ(point.course.has_value(), fix.track.has_value()) << "course";
        if (point.course && fix.track) {
            EXPECT_NEAR(*point.course, *fix.track, 0.051);
        }
        if (point.speed && fix.speed) {
            EXPECT_NEAR(*point.speed, *fix.speed, 0.0015);
        }
    }
    for (const std::string& time : expected) {
        EXPECT_TRUE(shown.count(time) != 0 || GetParam().epochs_unreported)
            << "gpsd's fix at " << time << " has no point";
    }
    EXPECT_FALSE(points.empty() && !expected.empty());
}

const Capture kAll[] = {
    {"beidou-bd", false},
    {"bu353s4", false},
    {"ch-4711", true},
    {"com-1289", false},
    {"firefly-II", false},
    {"garmin15x", false},
    {"garmin25lp", false},
    {"gp-320fw-2019-04-07-coldboot", true},
    {"haicom-305N", false},
    {"mt3339", false},
    {"mtk-3301", false},
    {"nmea-rtk", false},
    {"quectel-l76k-nmea", false},
    {"quectelLC79D", false},
    {"sirfstarv-nmea", false},
    {"skytraq", false},
    {"ublox-lea-4h", false},
    {"ublox-lea-5h", true},
    {"ublox-neo-m9n-nmea", false},
};

std::string capture_name(const ::testing::TestParamInfo<Capture>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Receivers, NmeaGpxCaptures, ::testing::ValuesIn(kAll), capture_name);

}  // namespace
}  // namespace orbiline
