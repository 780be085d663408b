// The programs on a machine without one of the libraries they load by name (builds of them in
// which that library's soname does not exist): a run that needs the library names it and its
// Debian package once and ends with status 4, whether it needs it at start (the window, --gpx,
// --gpsd) or first meets it in its input (gpsd lines, a Tokyo-datum log for orbiline-export);
// a run that does not need it goes on as usual. Nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = ORBILINE_SOURCE_DIR;
const std::string kDrive = (kSource / "samples/drive.log").string();
const std::string kGpsdJson = (kSource / "tests/data/gpsd-json/skytraq.json").string();
const std::string kNmea = (kSource / "tests/data/nmea/beidou-bd.log").string();

std::vector<std::string> replay(const std::string& file, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless", "--mode",      "0", "--file",  file, "--start",
                                  "259,112",    "--plot-mode", "0", "--scale", "2",  "--keys",
                                  "e"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct MissingCase {
    const char* name;
    std::string program;  // in build/without/
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int status;
    std::string what, package;  // the library named; empty when the run does not need it
};

std::vector<MissingCase> cases() {
    const std::vector<std::string> gpsd{"--headless", "--gpsd",  "127.0.0.1:9", "--menu", "3",
                                        "--start",    "259,112", "--plot-mode", "0",      "--scale",
                                        "2",          "--keys",  "wait:200 F10"};
    std::vector<MissingCase> c{
        {"ProjForGpx",
         "orbiline-without-proj",
         replay(kDrive, {"--gpx", "out.gpx"}),
         {},
         4,
         "PROJ",
         "libproj25"},
        {"ProjNotNeeded", "orbiline-without-proj", replay(kDrive), {}, 0, "", ""},
        {"GpsForGpsdLines", "orbiline-without-gps", replay(kGpsdJson), {}, 4, "libgps", "libgps28"},
        {"GpsForTheDaemon", "orbiline-without-gps", gpsd, {}, 4, "libgps", "libgps28"},
        {"GpsNotNeeded", "orbiline-without-gps", replay(kDrive), {}, 0, "", ""},
        {"ExportProjForTokyo",
         "orbiline-export-without-proj",
         {kDrive, "-o", "out.gpx"},
         {},
         4,
         "PROJ",
         "libproj25"},
        {"ExportProjNotForWgs84",
         "orbiline-export-without-proj",
         {kNmea, "-o", "out.gpx"},
         {},
         0,
         "",
         ""},
        {"ExportGpsForGpsdLines",
         "orbiline-export-without-gps",
         {kGpsdJson, "-o", "out.gpx"},
         {},
         4,
         "libgps",
         "libgps28"},
    };
#ifdef ORBILINE_TEST_WINDOW
    c.push_back({"SdlForTheWindow",
                 "orbiline-without-sdl",
                 {"--mode", "0", "--file", kDrive, "--keys", "e"},
                 {{"SDL_VIDEODRIVER", "dummy"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                 4,
                 "SDL2",
                 "libsdl2-2.0-0"});
    c.push_back({"SdlNotHeadless", "orbiline-without-sdl", replay(kDrive), {}, 0, "", ""});
#endif
    return c;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class MissingLibraryRun : public ::testing::TestWithParam<MissingCase> {
  protected:
    testing::ScratchDirectory scratch{"orbiline-missing"};
};

TEST_P(MissingLibraryRun, NamesTheLibraryOnceAndItsPackage) {
    const MissingCase& c = GetParam();
    std::map<std::string, std::string> env{{"GPS", ""}, {"ASP", ""}, {"SPD", ""}};
    env.insert(c.env.begin(), c.env.end());
    const auto r = testing::run_program(testing::built_program("without/" + c.program), c.args,
                                        scratch.path().string(), env);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.what.empty()) {
        EXPECT_EQ(count_of(r.err, "cannot load"), 0u) << r.err;
        return;
    }
    const std::string program = c.program.substr(0, c.program.find("-without-"));
    const std::string message = program + ": cannot load " + c.what + " (";
    EXPECT_EQ(count_of(r.err, message), 1u) << r.err;
    EXPECT_EQ(count_of(r.err, "cannot load"), 1u) << r.err;
    EXPECT_EQ(count_of(r.err, "install the Debian package " + c.package + "\n"), 1u) << r.err;
    EXPECT_EQ(count_of(r.err, "internal error"), 0u) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Libraries, MissingLibraryRun, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
