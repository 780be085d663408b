// The NMEA this program writes, replayed by this program: fix by fix the sample drive's NMEA
// (orbiline-export --nmea, the writer of --nmea-out) shows the position of the receiver's
// recording in WGS-84 (PROJ's cs2cs on the receiver's Tokyo positions), and its height, speed
// and heading rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "robustness/running_program.h"
#include "sources/nmea.h"
#include "support/cs2cs.h"
#include "support/display_rows.h"
#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

// The rows of a fix the two recordings must share.
struct Rows {
    std::string position, height, speed, heading;
};

Rows rows_of(const Program& p) {
    return {p.screen.read_text(3, 1, 34), p.screen.read_text(5, 60, 6), p.screen.read_text(5, 1, 6),
            p.screen.read_text(3, 66, 3)};
}

// Signed degrees of a receiver position field ("N3540501": 35 40' 50.1"), read here apart from
// the program.
double degrees_of(const std::string& field, std::size_t degree_digits) {
    const double d = std::stod(field.substr(1, degree_digits));
    const double m = std::stod(field.substr(1 + degree_digits, 2));
    const double s = std::stod(field.substr(3 + degree_digits, 3)) / 10;
    const double value = d + m / 60 + s / 3600;
    return field[0] == 'S' || field[0] == 'W' ? -value : value;
}

bool has_position(const std::string& sentence) {
    return sentence.size() >= 62 && sentence[19] != ' ' &&
           (sentence[61] == '3' || sentence[61] == '4');
}

TEST(NmeaRoundTrip, ReplayShowsTheRowsOfTheReceiverRecording) {
    const std::vector<std::string> drive = testing::sample_drive_lines();
    testing::ScratchDirectory dir("nmea-round-trip");
    fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir.path() / "DRIVE.LOG");
    ASSERT_EQ(testing::run_program(testing::built_program("orbiline-export"),
                                   {"--nmea", "DRIVE.LOG", "-o", "drive.nmea"}, dir.path().string())
                  .status,
              0);
    std::vector<LatLon> tokyo;
    for (const std::string& s : drive)
        if (has_position(s))
            tokyo.push_back({degrees_of(s.substr(19, 8), 2), degrees_of(s.substr(27, 9), 3)});
    const std::vector<LatLon> wgs84 = testing::cs2cs_tokyo_to_wgs84(tokyo);
    ASSERT_EQ(wgs84.size(), tokyo.size());
    ASSERT_GT(wgs84.size(), 3000u);

    // The receiver's recording, fix by fix.
    testing::RunningProgram ips;
    std::vector<Rows> expected;
    std::size_t next_position = 0;
    for (const std::string& s : drive) {
        ips.feed(s);
        if (!has_position(s)) {
            expected.push_back({});
            continue;
        }
        Rows rows = rows_of(ips.p);
        const LatLon& w = wgs84[next_position++];
        rows.position = testing::position_row(w.latitude_deg, w.longitude_deg);
        expected.push_back(rows);
    }

    // Its NMEA, epoch by epoch.
    testing::RunningProgram nmea;
    NmeaDecoder decoder;
    FixReport epoch;
    std::size_t fix = 0, compared = 0, headings = 0;
    const auto check = [&] {
        ASSERT_LT(fix, expected.size());
        const Rows& want = expected[fix];
        const std::size_t at = fix++;
        nmea.show_report(epoch);
        if (want.position.empty()) return;  // no position: nothing to compare
        SCOPED_TRACE("fix " + std::to_string(at + 1) + ": " + drive[at]);
        const Rows got = rows_of(nmea.p);
        ++compared;
        EXPECT_EQ(got.position, want.position);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.speed, want.speed);
        if (std::stoi(want.speed) >= 2) {  // slower, the NMEA display keeps the last course
            EXPECT_EQ(got.heading, want.heading);
            ++headings;
        }
    };
    const std::string text = testing::read_file(dir.path() / "drive.nmea");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    ASSERT_GT(lines.size(), drive.size() * 6);
    for (const std::string& line : lines) {
        if (decoder.take_line(line, epoch) == NmeaDecoder::Outcome::epoch_complete) check();
        while (decoder.take_pending(epoch)) check();
        if (::testing::Test::HasFailure()) return;
    }
    if (decoder.finish(epoch)) check();
    EXPECT_EQ(fix, drive.size()) << "one epoch for every sentence";
    EXPECT_EQ(compared, wgs84.size());
    EXPECT_GT(headings, 3000u);
}

}  // namespace
}  // namespace orbiline
