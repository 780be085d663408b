// gpsd's own report of a capture (a .chk file): the TPV and SKY objects it printed between the
// sentences. Only the few fields the tests compare are read, by a reader that knows just enough
// JSON for gpsd's one-object-per-line output.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orbiline::testing {

struct GpsdSatellite {
    int prn = 0;
    std::optional<double> elevation, azimuth, snr;
    bool used = false;
};

// The last TPV of one time.
struct GpsdFix {
    std::string date;  // "2020-07-11", "" for a TPV without a time
    int mode = 0;      // 1 no fix, 2 2D, 3 3D
    std::optional<double> latitude, longitude, altitude_msl, speed, track;
};

// By time of day, "hh:mm:ss.mmm"; a TPV without a time by that of the sentence before it.
std::map<std::string, GpsdFix> read_gpsd_fixes(const std::filesystem::path& chk);
// The satellites of a SKY line that lists them.
std::optional<std::vector<GpsdSatellite>> sky_satellites(const std::string& line);
// The time of day of an input sentence that has one, as "hh:mm:ss.mmm"; "" for the others.
std::string sentence_time(const std::string& line);

}  // namespace orbiline::testing
