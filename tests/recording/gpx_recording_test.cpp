// The program's GPX step: lost fixes end segments, a datum letter the program cannot convert
// gets a track that says so, a comment finds the point of its fix, and a full disk ends the
// program as the log's full disk does: the step leaves it to the recovery.
#include "recording/gpx_recording.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <pugixml.hpp>

#include "base/errors.h"
#include "support/files.h"
#include "support/gpx_check.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

class GpxRecordingTest : public ::testing::Test {
  protected:
    void open() { open_gpx_track(g, datum, file.string()); }
    // The line read, its fix update not done yet.
    void read(testing::SentenceParts parts) { line = testing::make_sentence(parts); }
    void record() {
        cut_fields(line, fields);
        record_gpx_fix(g, fields, *datum, {line, "DRIVE.LOG"});
    }
    void fix(testing::SentenceParts parts) {
        read(parts);
        record();
    }
    pugi::xml_node gpx() {
        EXPECT_TRUE(doc.load_file(file.c_str()));
        return doc.child("gpx");
    }
    testing::ScratchDirectory scratch{"orbiline-gpxrec"};
    fs::path file = scratch.path() / "t.gpx";
    GpxRecording g;
    std::unique_ptr<DatumService> datum;
    std::string line;
    SentenceFields fields;
    pugi::xml_document doc;
};

TEST_F(GpxRecordingTest, LostFixEndsTheSegmentAndOtherDatumsSaySo) {
    open();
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
    open();
    testing::SentenceParts parts;
    parts.date_time = "9601153123000";
    fix(parts);
    note_gpx_comment(g, "at the first", line);
    parts.date_time = "9601153123001";
    read(parts);
    note_gpx_comment(g, "at the second", line);
    record();
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    std::vector<std::string> descs;
    for (auto pt : gpx().child("trk").child("trkseg").children("trkpt"))
        descs.push_back(pt.child_value("desc"));
    EXPECT_EQ(descs, (std::vector<std::string>{"at the first", "at the second"}));
}

TEST_F(GpxRecordingTest, FullDiskIsLeftToTheRecovery) {
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";
    file = disk / "t.gpx";
    open();
    int number = 0;
    try {
        for (int i = 0; i < 100000; ++i) fix({});
    } catch (const ChannelError& e) {
        number = e.number();
    }
    EXPECT_EQ(number, 61);
    EXPECT_FALSE(g.failed);  // the track is not given up: the program ends
    EXPECT_EQ(testing::gpx_schema_errors(file), "");
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace orbiline
