// What a capture's .chk says gpsd reported, read field by field from its TPV and SKY lines: the
// oracle the gpsd decoder is checked against. Plain text search, apart from libgps.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fix/fix_report.h"

namespace orbiline::testing {

std::optional<double> json_number(std::string_view object, std::string_view name);
std::optional<std::string> json_text(std::string_view object, std::string_view name);

struct ExpectedSatellite {
    int prn = 0;
    std::optional<double> elevation_deg, azimuth_deg, snr_dbhz;
    bool used = false;
};

struct ExpectedFix {
    int mode = 0;
    std::optional<std::string> time;
    std::optional<double> latitude_deg, longitude_deg, altitude_msl_m, speed_mps, course_deg;
    // The latest SKY with satellites before this TPV, one entry per satellite, strongest signal;
    // the latest DOPs any SKY gave.
    std::vector<ExpectedSatellite> satellites;
    std::optional<double> hdop, pdop;
};

// Every TPV of a .chk (or of a gpsd JSON stream), in order.
std::vector<ExpectedFix> expected_fixes(const std::filesystem::path& chk);

// gpsd's last word on each epoch of a TPV stream, by its time as GPX writes it
// (2020-07-11T22:37:45Z, 2020-07-11T22:37:45.200Z): the epoch's last TPV with a position. Epochs
// without a position are left out.
std::map<std::string, ExpectedFix> last_words(const std::vector<ExpectedFix>& tpvs);

// The track of a GPX file holds one point per epoch, each with the values of gpsd's last word on
// it (position, height, speed, course, the SKY's satellites used), and no other point with a
// time.
void expect_one_point_per_epoch(const std::filesystem::path& gpx,
                                const std::map<std::string, ExpectedFix>& epochs);

// The report's time as gpsd writes it: 2020-07-11T22:37:45.250Z
std::string iso_time(const FixReport& fix);

// The lines of a file without their line ends.
std::vector<std::string> file_lines(const std::filesystem::path& path);

// tests/data/NAME
std::filesystem::path test_data(const std::string& name);

}  // namespace orbiline::testing
