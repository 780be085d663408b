// Checks of GPX files with other people's tools: the GPX 1.1 schema through xmllint, and
// gpsbabel reading the file back as rows of numbers.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace orbiline::testing {

// Empty when xmllint finds the file valid against tests/data/gpx-1.1.xsd, else its words.
std::string gpx_schema_errors(const std::filesystem::path& file);

struct BabelPoint {
    double latitude_deg = 0, longitude_deg = 0;
    std::string time;  // "YYYY-MM-DDTHH:MM:SSZ", empty without a time
    std::string name;
};
// The track points (tracks true) or waypoints of the file as gpsbabel reads them.
std::vector<BabelPoint> gpsbabel_points(const std::filesystem::path& file, bool tracks);

// A track point of a GPX file this program wrote, read as text.
struct TrackPoint {
    double latitude_deg = 0, longitude_deg = 0;
    std::string time;       // as written, empty without a time
    double speed_mps = -1;  // below 0: none
};
std::vector<TrackPoint> written_track_points(const std::filesystem::path& file);

}  // namespace orbiline::testing
