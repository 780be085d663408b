// The program with GPX files, run as its users run it: a replay recorded with --gpx and F2
// comments, a track file that cannot be made, and --waypoints with a broken file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

class GpxRun : public ::testing::Test {
  protected:
    testing::RunResult orbiline(std::vector<std::string> extra) {
        std::vector<std::string> args{"--headless", "--mode",  "0",           "--file", "drive.log",
                                      "--start",    "259,112", "--plot-mode", "0",      "--scale",
                                      "2",          "--text",  "out.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    }
    void SetUp() override {
        fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log", dir / "drive.log");
    }
    testing::ScratchDirectory scratch{"orbiline-gpxrun"};
    const fs::path& dir = scratch.path();
};

// The comment file holds the sentence each comment was typed at; the track point of that
// sentence's fix holds the comment.
TEST_F(GpxRun, CommentsGoIntoThePointOfTheirFix) {
    const auto r = orbiline({"--gpx", "track.gpx", "--keys",
                             "at:1500 F2 wait:50 \"bridge & <x>\" Enter at:1600 F2 wait:50 "
                             "\"second\" Enter at:3757 e"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "track.gpx"), "");
    std::string comments;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string()[0] == 'C') comments = testing::read_file(entry);
    ASSERT_FALSE(comments.empty());
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "track.gpx").c_str()));
    std::vector<std::pair<std::string, std::string>> described;  // time, desc
    for (auto p : doc.child("gpx").child("trk").child("trkseg").children("trkpt"))
        if (*p.child_value("desc"))
            described.emplace_back(p.child_value("time"), p.child_value("desc"));
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[0].second, "bridge & <x>");
    EXPECT_EQ(described[1].second, "second");
    // The sentence in the comment file: its time is the point's.
    const std::string hhmmss = comments.substr(13, 6);
    EXPECT_EQ(described[0].first.substr(11, 8),
              hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2));
}

// Bytes that are not well-formed UTF-8 in the replay file's name, which names the track: each
// text of the file is valid UTF-8 and the file valid GPX.
TEST_F(GpxRun, ATrackNameOfMalformedUtf8IsValidText) {
    const std::string name =
        "a\xED\xA0\x80"
        "b\xEF\xBF\xBF\xC0\xAF\xE0\x80\xAF\xF4\x90\x80\x80\xF5\xFF\xC3.log";
    fs::copy_file(dir / "drive.log", dir / name);
    auto r = testing::run_program(
        testing::built_program("orbiline"),
        {"--headless", "--mode", "0", "--file", name, "--start", "259,112", "--plot-mode", "0",
         "--scale", "2", "--gpx", "track.gpx", "--keys", "at:20 e"},
        dir.string(), {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "track.gpx"), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "track.gpx").c_str()));
    // each byte that is not part of a character read as Latin-1, U+FFFF as U+FFFD
    EXPECT_EQ(std::string(doc.child("gpx").child("trk").child_value("name")),
              "a\u00ED\u00A0\u0080b\uFFFD\u00C0\u00AF\u00E0\u0080\u00AF\u00F4\u0090\u0080"
              "\u0080\u00F5\u00FF\u00C3.log");
}

TEST_F(GpxRun, TrackFileThatCannotBeMadeEndsWithStatus2) {
    const auto r = orbiline({"--gpx", "no/such/dir/track.gpx", "--keys", "e"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--gpx: cannot write no/such/dir/track.gpx"), std::string::npos) << r.err;
}

TEST_F(GpxRun, BrokenWaypointFileGivesAnEmptyTableAndTheRunGoesOn) {
    {
        std::ofstream out(dir / "home.gpx");
        out << "<gpx><wpt lat=\"35\"";
    }
    const auto r = orbiline({"--waypoints", "home.gpx", "--keys", "at:10 F9 at:3757 e"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("home.gpx: not a GPX file"), std::string::npos) << r.err;
    const std::string screen = testing::read_file(dir / "out.txt");
    EXPECT_NE(screen.find("A:       B:"), std::string::npos) << screen;
}

}  // namespace
}  // namespace orbiline
