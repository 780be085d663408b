// F4, F8 and F9 from a key script on the sample drive: whatever the order, one view at a time,
// a view key pressed while another view is shown is dropped when that view closes, and F4 at a
// prompt is typed into the answer instead of opening the receiver page.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

struct ViewCase {
    const char* name;
    const char* keys;
    const char* view;           // the view shown at the end
    const char* row2_has = "";  // and what row 2 shows then
};

const fs::path kSource = ORBILINE_SOURCE_DIR;
// The view shown, told by its top row (row 5 from column 8).
std::string view_of(const std::string& row5) {
    const std::string area = row5.substr(7, 50);
    if (area.starts_with("Fix 3D             Datum Tokyo, shown in WGS-84")) return "receiver";
    if (area.starts_with("  Satellite Position")) return "sky";
    if (area.starts_with("  WayPoint Information")) return "waypoints";
    return area.find('?') != std::string::npos ? "track" : "unknown: " + area;
}

std::string row(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line;
    for (int k = 0; k < n; ++k) std::getline(in, line);
    return line;
}

class ViewKeys : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewKeys, ShowOneViewAtATime) {
    testing::ScratchDirectory scratch{"view-keys"};
    const fs::path dir = scratch.path();
    fs::copy_file(kSource / "samples/drive.log", dir / "DRIVE.LOG");
    fs::copy_file(kSource / "samples/WAYPOI.DAT", dir / "WAYPOI.DAT");
    const auto r = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", "DRIVE.LOG", "--start", "259,112", "--plot-mode",
         "0", "--scale", "1", "--keys", GetParam().keys, "--text", "out.txt"},
        dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = testing::read_file(dir / "out.txt");
    EXPECT_EQ(view_of(row(text, 5)), GetParam().view);
    EXPECT_NE(row(text, 2).find(GetParam().row2_has), std::string::npos) << row(text, 2);
}

const ViewCase kCases[] = {
    {"receiver", "at:100 F4", "receiver"},
    {"others_wait_and_are_dropped", "at:100 F4 at:110 F8 at:120 F9 at:130 F4", "track"},
    {"receiver_then_sky", "at:100 F4 at:110 F4 at:120 F8", "sky"},
    {"sky_then_receiver", "at:100 F8 at:110 F4 at:120 F8 at:130 F4", "receiver"},
    {"waypoints_then_receiver", "at:100 F9 at:110 F4 at:120 F9 at:130 F4", "receiver"},
    {"receiver_then_waypoints", "at:100 F4 at:110 F9 at:120 F4 at:130 F9", "waypoints"},
    {"held_by_f1", "at:100 F1 at:110 F4", "track"},
    {"held_then_released", "at:100 F1 at:110 F4 at:120 F1", "receiver"},
    // a replay has no soft-key text for F4: it types nothing into the scale
    {"at_a_prompt", "at:100 F3 wait:20 F4 \"2\" Enter", "track", "  2.00km/gr"},
};

INSTANTIATE_TEST_SUITE_P(Drive, ViewKeys, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
