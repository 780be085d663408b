// The program's GPX step: lost fixes end segments, a datum letter the program cannot convert
// gets a track that says so, a comment finds the point of its fix, and a full disk ends the
// program as the log's full disk does.
#include "recording/gpx_recording.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <pugixml.hpp>

#include "control/program.h"
#include "support/fake_host.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

class GpxRecordingTest : public ::testing::Test {
  protected:
    GpxRecordingTest() {
        p.recovery.in_force = true;
        p.config.input_file_name = "DRIVE.LOG";
    }
    void fix(testing::SentenceParts parts) {
        p.current_line = testing::make_sentence(parts);
        read_receiver_sentence(p);
        record_gpx_fix(p);
    }
    pugi::xml_node gpx() {
        EXPECT_TRUE(doc.load_file(file.c_str()));
        return doc.child("gpx");
    }
    testing::ScratchDirectory scratch{"orbiline-gpxrec"};
    fs::path file = scratch.path() / "t.gpx";
    FakeHost host;
    Program p{host};
    pugi::xml_document doc;
};

TEST_F(GpxRecordingTest, LostFixEndsTheSegmentAndOtherDatumsSaySo) {
    open_gpx_track(p, file.string());
    testing::SentenceParts parts;
    fix(parts);
    parts.dimension = "0";
    fix(parts);  // lost
    parts.dimension = "4";
    fix(parts);
    parts.datum = "K";
    fix(parts);
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    const auto tracks = gpx().children("trk");
    std::vector<std::string> descs;
    std::vector<int> segments;
    for (auto t : tracks) {
        descs.push_back(t.child_value("desc"));
        segments.push_back(static_cast<int>(
            std::distance(t.children("trkseg").begin(), t.children("trkseg").end())));
        EXPECT_STREQ(t.child_value("name"), "DRIVE.LOG");
    }
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(descs[0], "");
    EXPECT_NE(descs[1].find("datum \"K\""), std::string::npos) << descs[1];
    EXPECT_EQ(segments, (std::vector<int>{2, 1}));
}

// A comment typed while the sentence of the last point is the current line goes into that
// point; one typed at a newer sentence whose point is not written yet goes into the next.
TEST_F(GpxRecordingTest, CommentFindsThePointOfItsFix) {
    open_gpx_track(p, file.string());
    testing::SentenceParts parts;
    parts.date_time = "9601153123000";
    fix(parts);
    note_gpx_comment(p, "at the first");
    parts.date_time = "9601153123001";
    p.current_line = testing::make_sentence(parts);  // read, its update not done yet
    note_gpx_comment(p, "at the second");
    read_receiver_sentence(p);
    record_gpx_fix(p);
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    std::vector<std::string> descs;
    for (auto pt : gpx().child("trk").child("trkseg").children("trkpt"))
        descs.push_back(pt.child_value("desc"));
    EXPECT_EQ(descs, (std::vector<std::string>{"at the first", "at the second"}));
}

TEST_F(GpxRecordingTest, FullDiskEndsWithStatus3) {
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";
    file = disk / "t.gpx";
    open_gpx_track(p, file.string());
    int status = -1;
    std::string message;
    try {
        for (int i = 0; i < 100000; ++i) fix({});
    } catch (const ProgramEnd& end) {
        status = end.status;
        message = end.message;
    }
    EXPECT_EQ(status, 3);
    EXPECT_NE(message.find("disk full while writing the GPX track"), std::string::npos) << message;
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace orbiline
