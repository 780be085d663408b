/*
 * Works out what the tests should expect by searching gpsd's JSON lines as plain text, without
 * calling the decoder under test. expected_fixes walks a stream in order and joins each TPV with
 * the SKY values gathered so far. last_words then reduces that list to one fix per time, and
 * expect_one_point_per_epoch holds a GPX file against the result. The searches rely on gpsd's
 * compact layout, with no space around colons and the class first in each object.
 */
#include "sources/gpsd_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>

namespace orbiline::testing {

namespace {

// Gives the offset just past the colon: for "mode" in {"mode":3} the key is found at 1 and is 7
// long, so the result is 8. The quotes in the key keep "alt" from matching "altMSL". The first
// match wins, even inside a nested object.
std::optional<std::size_t> value_start(std::string_view object, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\":";
    const auto at = object.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    return at + key.size();
}

std::vector<ExpectedSatellite> satellites_of(std::string_view sky) {
    std::vector<ExpectedSatellite> satellites;
    // PRN has to be the first key of an entry. Each entry runs to the next marker; for the last
    // one the length is larger than what remains, and substr stops at the end of the line.
    const std::string_view marker = "{\"PRN\":";
    for (auto at = sky.find(marker); at != std::string_view::npos;) {
        const auto next = sky.find(marker, at + 1);
        const std::string_view entry = sky.substr(at, next - at);
        ExpectedSatellite seen;
        seen.prn = static_cast<int>(*json_number(entry, "PRN"));
        seen.elevation_deg = json_number(entry, "el");
        seen.azimuth_deg = json_number(entry, "az");
        seen.snr_dbhz = json_number(entry, "ss");
        // gpsd 3.22 writes 0.0 for what later versions leave out
        if (seen.snr_dbhz == 0.0) seen.snr_dbhz.reset();
        // Both must be zero: elevation 0 with azimuth 90 is a satellite on the horizon and stays.
        // An empty optional does not equal 0.0.
        if (seen.elevation_deg == 0.0 && seen.azimuth_deg == 0.0) {
            seen.elevation_deg.reset();
            seen.azimuth_deg.reset();
        }
        seen.used = entry.find("\"used\":true") != std::string_view::npos;
        const auto same = std::find_if(satellites.begin(), satellites.end(),
                                       [&](const auto& s) { return s.prn == seen.prn; });
        if (same == satellites.end()) {
            satellites.push_back(seen);
        } else {
            // Only the strength and the used flag are merged; elevation and azimuth stay those of
            // the first entry. Strengths 20, 35 and 0 for one PRN give 35, as the 0 has been
            // emptied above.
            if (seen.snr_dbhz && (!same->snr_dbhz || *seen.snr_dbhz > *same->snr_dbhz))
                same->snr_dbhz = seen.snr_dbhz;
            same->used = same->used || seen.used;
        }
        at = next;
    }
    return satellites;
}

}  // namespace

std::optional<double> json_number(std::string_view object, std::string_view name) {
    const auto start = value_start(object, name);
    if (!start) return std::nullopt;
    // strtod needs a terminated string, which a view does not promise, hence the copy. It stops at
    // the first character that is not part of the number, so the text after the value does no
    // harm.
    const std::string text(object.substr(*start, 32));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    return value;
}

// Takes the characters up to the next quote as they stand; escapes are not decoded. A value that
// is not a string gives nothing.
std::optional<std::string> json_text(std::string_view object, std::string_view name) {
    const auto start = value_start(object, name);
    if (!start || object.substr(*start, 1) != "\"") return std::nullopt;
    const auto close = object.find('"', *start + 1);
    return std::string(object.substr(*start + 1, close - *start - 1));
}

// Gives one entry per TPV, several for the same time included. Other lines, such as the NMEA
// sentences in a .chk, match neither prefix and are passed over.
std::vector<ExpectedFix> expected_fixes(const std::filesystem::path& chk) {
    std::vector<ExpectedFix> fixes;
    ExpectedFix sky;
    for (const std::string& line : file_lines(chk)) {
        if (line.starts_with("{\"class\":\"SKY\"")) {  // each SKY tells what it has
            // A SKY without the list keeps the earlier satellites, while an empty list clears
            // them. Each DOP is likewise kept until a new value comes.
            if (line.find("\"satellites\":") != std::string::npos)
                sky.satellites = satellites_of(line);
            if (const auto hdop = json_number(line, "hdop")) sky.hdop = hdop;
            if (const auto pdop = json_number(line, "pdop")) sky.pdop = pdop;
        }
        if (!line.starts_with("{\"class\":\"TPV\"")) continue;
        ExpectedFix fix = sky;
        fix.mode = static_cast<int>(json_number(line, "mode").value_or(0));
        fix.time = json_text(line, "time");
        fix.latitude_deg = json_number(line, "lat");
        fix.longitude_deg = json_number(line, "lon");
        fix.altitude_msl_m = json_number(line, "altMSL");
        fix.speed_mps = json_number(line, "speed");
        fix.course_deg = json_number(line, "track");
        fixes.push_back(fix);
    }
    return fixes;
}

// A later TPV replaces an earlier one of the same time, but one without a position or below mode 2
// is skipped and so cannot displace a good fix.
std::map<std::string, ExpectedFix> last_words(const std::vector<ExpectedFix>& tpvs) {
    std::map<std::string, ExpectedFix> epochs;
    for (const ExpectedFix& tpv : tpvs) {
        if (!tpv.time || !tpv.latitude_deg || !tpv.longitude_deg || tpv.mode < 2) continue;
        std::string time = *tpv.time;
        // The keys are compared as text with the GPX times, so whole seconds lose their fraction:
        // 22:37:45.000Z becomes 22:37:45Z, while 45.250Z stays.
        if (time.ends_with(".000Z")) time = time.substr(0, time.size() - 5) + "Z";
        epochs[time] = tpv;
    }
    return epochs;
}

void expect_one_point_per_epoch(const std::filesystem::path& gpx,
                                const std::map<std::string, ExpectedFix>& epochs) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(gpx.c_str())) << gpx;
    std::map<std::string, int> seen;
    for (auto trk : doc.child("gpx").children("trk"))
        for (auto seg : trk.children("trkseg"))
            for (auto point : seg.children("trkpt")) {
                const std::string time = point.child_value("time");
                if (time.empty()) continue;  // a TPV without a time: an epoch of its own
                SCOPED_TRACE(time);
                ++seen[time];
                const auto it = epochs.find(time);
                // Ends the whole function, not just this point, because the iterator is
                // dereferenced next.
                ASSERT_NE(it, epochs.end());
                const ExpectedFix& e = it->second;
                // Latitude and longitude can be read unchecked, since last_words keeps only fixes
                // that have both.
                EXPECT_NEAR(point.attribute("lat").as_double(), *e.latitude_deg, 1e-9);
                EXPECT_NEAR(point.attribute("lon").as_double(), *e.longitude_deg, 1e-9);
                const auto motion = point.child("extensions");
                // A missing element counts as empty, so this demands the element exactly when gpsd
                // gave a speed.
                EXPECT_EQ(motion.child("orbiline:speed").empty(), !e.speed_mps);
                if (e.speed_mps) {
                    EXPECT_NEAR(motion.child("orbiline:speed").text().as_double(), *e.speed_mps,
                                5e-4);
                }
                EXPECT_EQ(motion.child("orbiline:course").empty(), !e.course_deg);
                if (e.course_deg) {
                    EXPECT_NEAR(motion.child("orbiline:course").text().as_double(), *e.course_deg,
                                0.0501);
                }
                // A height in a 2D fix is not expected in the GPX, even if the TPV carried altMSL.
                const bool height = e.mode == 3 && e.altitude_msl_m;
                EXPECT_EQ(point.child("ele").empty(), !height);
                if (height) {
                    EXPECT_NEAR(point.child("ele").text().as_double(), *e.altitude_msl_m, 0.0501);
                }
                const auto used = std::count_if(e.satellites.begin(), e.satellites.end(),
                                                [](const ExpectedSatellite& s) { return s.used; });
                if (!e.satellites.empty()) {
                    EXPECT_EQ(point.child("sat").text().as_int(), used);
                }
            }
    for (const auto& [time, count] : seen) EXPECT_EQ(count, 1) << time;
    // Every time seen was found in epochs, so equal sizes mean that no epoch is missing.
    EXPECT_EQ(seen.size(), epochs.size());
}

std::string iso_time(const FixReport& fix) {
    char text[40];
    // The seconds take six characters with the point and three decimals, so 5.25 is written
    // 05.250, as gpsd writes it.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", fix.year, fix.month,
                  fix.day, fix.hour, fix.minute, fix.second);
    return text;
}

// Carriage returns are dropped, empty lines are kept, and a file that cannot be opened gives an
// empty list.
std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::filesystem::path test_data(const std::string& name) {
    return std::filesystem::path(ORBILINE_SOURCE_DIR) / "tests" / "data" / name;
}

}  // namespace orbiline::testing
