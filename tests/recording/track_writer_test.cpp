// The GPX track file: valid after every point, segments and tracks, a comment written over the
// last point, escaped texts, the longitude range, a full disk, and the kinds of file a user may
// name (a file to replace, a link, a pipe).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <pugixml.hpp>
#include <thread>

#include "base/errors.h"
#include "recording/gpx_track.h"
#include "support/files.h"
#include "support/gpx_check.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::gpx_schema_errors;
using testing::read_file;

// Fills in everything the tests look for, so that a point gets its height, time, satellites, both
// dilutions and the speed and course. A test then clears or spoils single fields of the result.
// The clock stays at 12:00 on 2024-06-15 and `second` alone tells points apart in time.
FixReport fix_at(double lat, double lon, int second = 0) {
    FixReport f;
    f.has_position = true;
    f.latitude_deg = lat;
    f.longitude_deg = lon;
    f.has_time = f.has_date = true;
    f.year = 2024;
    f.month = 6;
    f.day = 15;
    f.hour = 12;
    f.minute = 0;
    f.second = second;
    f.dimension = FixDimension::three_d;
    f.has_altitude = true;
    f.altitude_msl_m = 12.5;
    f.has_speed = f.has_course = true;
    f.speed_mps = 3.25;
    f.course_deg = 271.5;
    f.has_satellites_used = true;
    f.satellites_used = 7;
    f.has_hdop = f.has_pdop = true;
    f.hdop = 1.1;
    f.pdop = 1.9;
    return f;
}

// Each search resumes one character after the last match. The texts passed in are chosen so as not
// to match one another: "<trk>" with its bracket finds neither "<trkseg>" nor "<trkpt", and
// "<trkpt" is left open because attributes follow it.
int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class TrackWriter : public ::testing::Test {
  protected:
    // The order of these members matters: `file` is built from `scratch`, and since members are
    // destroyed in reverse, `writer` goes before the directory its file lies in.
    testing::ScratchDirectory scratch{"orbiline-gpx"};
    fs::path file = scratch.path() / "track.gpx";
    GpxTrackWriter writer;
};

TEST_F(TrackWriter, ValidAfterEveryStep) {
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    EXPECT_EQ(gpx_schema_errors(file), "");
    writer.begin_track("drive & back", "first");
    for (int i = 0; i < 3; ++i) {
        writer.add_point(fix_at(35.6 + i * 1e-4, 139.7, i));
        ASSERT_EQ(gpx_schema_errors(file), "") << "after point " << i;
    }
    writer.end_segment();
    writer.add_point(fix_at(35.7, 139.8, 10));
    EXPECT_EQ(gpx_schema_errors(file), "");
    writer.begin_track("second", "other datum");
    writer.add_point(fix_at(35.8, 139.9, 20));
    // Read before finish(), so that the last check can compare the file as it stood after a point
    // with the finished one.
    const std::string text = read_file(file);
    EXPECT_EQ(gpx_schema_errors(file), "");
    // Three points in the first segment, one after end_segment() and one in the second track make
    // 5. The segments are those two and the one begun with the second track, so 3.
    EXPECT_EQ(count_of(text, "<trkpt"), 5);
    EXPECT_EQ(count_of(text, "<trkseg>"), 3);
    EXPECT_EQ(count_of(text, "<trk>"), 2);
    writer.finish();
    EXPECT_EQ(read_file(file), text) << "finish changes nothing in a file written point by point";
}

TEST_F(TrackWriter, GpsbabelReadsPositionsAndTimesBack) {
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(fix_at(35.681239265, 139.764682756, 20));
    writer.add_point(fix_at(-33.5, -70.25, 21));
    writer.finish();
    const auto points = testing::gpsbabel_points(file, true);
    ASSERT_EQ(points.size(), 2u);
    // The expected values are rounded to six decimals, 35.681239265 to 35.681239, so the tolerance
    // of 1e-6 has to cover a difference of about 2.7e-7. The second point has few digits and is
    // held to 1e-9.
    EXPECT_NEAR(points[0].latitude_deg, 35.681239, 1e-6);
    EXPECT_NEAR(points[0].longitude_deg, 139.764683, 1e-6);
    EXPECT_EQ(points[0].time, "2024-06-15T12:00:20Z");
    EXPECT_NEAR(points[1].latitude_deg, -33.5, 1e-9);
    EXPECT_NEAR(points[1].longitude_deg, -70.25, 1e-9);
}

TEST_F(TrackWriter, CommentWrittenOverTheLastPoint) {
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    // No begin_track() comes first: the writer has to open a track and a segment by itself, which
    // the lookup of trk and trkseg below relies on.
    writer.add_point(fix_at(35.6, 139.7, 1));
    writer.end_segment();  // not written yet when the comment comes
    ASSERT_TRUE(writer.rewrite_last_point_desc("bridge"));
    ASSERT_TRUE(writer.rewrite_last_point_desc("bridge\nand a longer second line"));
    EXPECT_EQ(gpx_schema_errors(file), "");
    ASSERT_TRUE(writer.rewrite_last_point_desc("short"));
    EXPECT_EQ(gpx_schema_errors(file), "") << "nothing of the longer text is left";
    // Grown once more before the next point is added, so that this point has to land behind the
    // longer text and not inside it.
    ASSERT_TRUE(writer.rewrite_last_point_desc("bridge\nand a longer second line"));
    writer.add_point(fix_at(35.7, 139.7, 2));
    EXPECT_EQ(gpx_schema_errors(file), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    const auto segments = doc.child("gpx").child("trk").children("trkseg");
    // The segment end asked for before the comments must survive all four rewrites: the second
    // point opens a segment of its own.
    EXPECT_EQ(std::distance(segments.begin(), segments.end()), 2);
    EXPECT_STREQ(doc.child("gpx").child("trk").child("trkseg").child("trkpt").child_value("desc"),
                 "bridge\nand a longer second line");
}

// A later word on the last point's epoch writes the point again with its values, shorter or
// longer, keeping its comment and whatever followed it: the file is valid GPX after each step
// and never shrinks (a kill leaves no old bytes after the closing tags).
TEST_F(TrackWriter, LastPointWrittenAgainWithNewValues) {
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(fix_at(35.6, 139.7, 1));
    writer.add_point(fix_at(35.61, 139.7, 2), "a comment");
    FixReport shorter = fix_at(35.62, 139.71, 2);
    // Drops three elements, while the satellite count below grows from one digit to two. The point
    // gets shorter as a whole, yet not every value in it does.
    shorter.has_course = shorter.has_altitude = shorter.has_pdop = false;
    shorter.satellites_used = 12;
    FixReport longer = fix_at(35.625, 139.715, 2);
    longer.speed_mps = 1234.5;
    std::uintmax_t size = fs::file_size(file);
    // Going short, long and short again covers both growing and shrinking over a point that was
    // itself already written over. `size` moves along, so each round is compared with the one
    // before it.
    for (const FixReport& fix : {shorter, longer, shorter}) {
        ASSERT_TRUE(writer.replace_last_point(fix));
        ASSERT_EQ(gpx_schema_errors(file), "");
        EXPECT_GE(fs::file_size(file), size);
        size = fs::file_size(file);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file.c_str()));
        const auto points = doc.child("gpx").child("trk").child("trkseg").children("trkpt");
        // Still two: the point is replaced, not added beside the old one.
        ASSERT_EQ(std::distance(points.begin(), points.end()), 2);
        const auto last = *std::next(points.begin());
        EXPECT_NEAR(last.attribute("lat").as_double(), fix.latitude_deg, 1e-9);
        // The course may stand in the point itself or in its extensions; either place counts. For
        // the shorter fix it must be gone from both, so no old value may linger.
        EXPECT_EQ(last.child("course") || last.child("extensions").child("orbiline:course"),
                  fix.has_course);
        EXPECT_EQ(last.child("sat").text().as_int(), fix.satellites_used);
        EXPECT_STREQ(last.child_value("desc"), "a comment");
    }
    writer.end_segment();
    // The last point can still be replaced after its segment was ended, and the pending end is
    // kept: the next point makes three in two segments.
    EXPECT_TRUE(writer.replace_last_point(longer));
    writer.add_point(fix_at(35.63, 139.72, 3));
    writer.finish();
    EXPECT_EQ(gpx_schema_errors(file), "");
    const std::string text = read_file(file);
    EXPECT_EQ(count_of(text, "<trkpt"), 3);
    EXPECT_EQ(count_of(text, "<trkseg>"), 2);
    EXPECT_FALSE(writer.replace_last_point(longer)) << "closed";
}

// Where nothing can be written over (a pipe, a file converted in blocks) no point is replaced.
TEST_F(TrackWriter, NoPointReplacedWhereTheFileIsNotWrittenOver) {
    writer.open(file.string(), GpxTrackWriter::Flush::batched, "test");
    // Asked before there is any point. The second check, with a point in place, shows that the
    // refusal does not come from the lack of one.
    EXPECT_FALSE(writer.points_replaceable());
    writer.add_point(fix_at(35.6, 139.7, 1));
    EXPECT_FALSE(writer.replace_last_point(fix_at(35.7, 139.7, 1)));
}

TEST_F(TrackWriter, EveryTextEscaped) {
    // Mixes markup characters, control characters, a tab, an é in UTF-8 and single bytes that are
    // not valid UTF-8. The name read back has lost \x01 and \x1f but kept the tab, the UTF-8 é is
    // untouched, and the lone \xe9 and \xff have become the two-byte forms of é and ÿ.
    const std::string odd = "a&b <c> \"d\" 'e' \x01\x1f tab\t caf\xc3\xa9 \xe9t\xe9 \xff";
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test <&>");
    writer.begin_track(odd, odd);
    writer.add_point(fix_at(35.6, 139.7), odd);
    writer.finish();
    EXPECT_EQ(gpx_schema_errors(file), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str()));
    EXPECT_STREQ(doc.child("gpx").child("trk").child_value("name"),
                 "a&b <c> \"d\" 'e'  tab\t caf\xc3\xa9 \xc3\xa9t\xc3\xa9 \xc3\xbf");
}

TEST_F(TrackWriter, LongitudeWithinRangeAndNoPointBeyondThePole) {
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(fix_at(10, 180.0));
    // With nine decimals this rounds to 180.000000000, so the range must hold for the number as
    // printed. It comes out as -180, as the point before it does.
    writer.add_point(fix_at(10, 179.9999999999));
    // A latitude has no way to wrap, so this point is dropped without an error: four are added and
    // three are counted.
    writer.add_point(fix_at(91, 10));
    writer.add_point(fix_at(10, 1e300));  // finite, however far: a number in range
    writer.finish();
    EXPECT_EQ(gpx_schema_errors(file), "");
    const std::string text = read_file(file);
    EXPECT_EQ(count_of(text, "lon=\"-180.000000000\""), 2);
    EXPECT_EQ(count_of(text, "<trkpt"), 3);
}

TEST_F(TrackWriter, NumberTexts) {
    // This latitude rounds to zero at nine decimals and must be printed without a minus sign.
    FixReport f = fix_at(-0.0000000004, -12.5, 0);
    f.second = 7.25;  // NMEA and gpsd give fractions of a second
    f.altitude_msl_m = -3.04;
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(f);
    writer.finish();
    EXPECT_EQ(gpx_schema_errors(file), "");
    const std::string text = read_file(file);
    // One unbroken piece of text, so it also fixes the order of height and time, the single
    // decimal of the height (-3.04 gives -3.0) and the padded seconds (7.25 gives 07.250).
    EXPECT_NE(text.find("lat=\"0.000000000\" lon=\"-12.500000000\"><ele>-3.0</ele>"
                        "<time>2024-06-15T12:00:07.250Z</time>"),
              std::string::npos)
        << text;
}

// A height field that spells 4E300 is no height: such numbers are left out, not printed.
TEST_F(TrackWriter, NumbersBeyondReasonLeftOut) {
    FixReport f = fix_at(35.6, 139.7);
    f.altitude_msl_m = 4e300;
    f.speed_mps = 1e300;
    f.hdop = -1;
    // The first value past the range: a course of 360 is left out like the absurd ones. With the
    // speed gone too, no extensions element may remain, not even an empty one.
    f.course_deg = 360;
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(f);
    writer.finish();
    EXPECT_EQ(gpx_schema_errors(file), "");
    const std::string text = read_file(file);
    for (const char* tag : {"<ele>", "<hdop>", "<extensions>"})
        EXPECT_EQ(text.find(tag), std::string::npos) << tag;
    // The good value next to the bad ones is still written.
    EXPECT_NE(text.find("<pdop>1.90</pdop>"), std::string::npos);
}

TEST_F(TrackWriter, ReplacesAFileAndWritesThroughALink) {
    const fs::path target = scratch.path() / "target.gpx";
    {
        std::FILE* f = std::fopen(target.c_str(), "w");
        // Old bytes left behind the new track would make the check of the target fail.
        std::fputs(std::string(5000, 'x').c_str(), f);
        std::fclose(f);
    }
    fs::create_symlink(target, file);
    writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
    writer.add_point(fix_at(35.6, 139.7));
    writer.finish();
    // The track must go into the target, with the link still in place and not replaced by a plain
    // file.
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(gpx_schema_errors(target), "");
}

TEST_F(TrackWriter, PipeGetsTheClosingTagsAtTheEnd) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    std::string received;
    // `received` belongs to the reader thread until join() returns; only then is it read here.
    std::thread reader([&] { received = read_file(file); });
    for (;;) {  // until the reader has the pipe open: before, it is a pipe no one reads
        try {
            writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
            break;
        } catch (const ChannelError& e) {
            ASSERT_NE(e.detail().find("a pipe that no one reads"), std::string::npos);
            std::this_thread::yield();
        }
    }
    writer.add_point(fix_at(35.6, 139.7));
    writer.add_point(fix_at(35.7, 139.7));
    // The writer outlives this test body, so finish() itself has to close the pipe: the reader
    // gets its end of file, and join() returns, only after that.
    writer.finish();
    reader.join();
    // What went through a pipe can be read only once, so the checker gets a plain file with the
    // same bytes.
    const fs::path copy = scratch.path() / "copy.gpx";
    std::FILE* f = std::fopen(copy.c_str(), "w");
    std::fputs(received.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(gpx_schema_errors(copy), "");
    EXPECT_EQ(count_of(received, "<trkpt"), 2);
}

// Opened without blocking: a pipe no one reads is an error at once, not a wait for ever.
TEST_F(TrackWriter, PipeThatNoOneReadsIsAnError) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    try {
        writer.open(file.string(), GpxTrackWriter::Flush::every_point, "test");
        FAIL() << "opened";
    } catch (const ChannelError& e) {
        EXPECT_NE(e.detail().find("a pipe that no one reads"), std::string::npos) << e.detail();
    }
    // The failed open must leave the pipe itself where it was.
    EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(TrackWriter, CannotCreateGivesItsNumber) {
    try {
        writer.open((scratch.path() / "no/such/dir.gpx").string(),
                    GpxTrackWriter::Flush::every_point, "test");
        FAIL() << "opened";
    } catch (const ChannelError& e) {
        EXPECT_EQ(e.number(), 76);  // path not found
    }
}

// A disk of 64 KiB: points go in until it is full; the one that did not fit is taken back, the
// file is valid and holds every point written before.
TEST_F(TrackWriter, FullDiskLeavesEveryWholePoint) {
    const fs::path disk = scratch.path() / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here";
    const fs::path on_disk = disk / "track.gpx";
    int number = 0;
    std::size_t written = 0;
    {
        // A writer of its own in an inner block, so that it is destroyed before the file is
        // checked and the disk unmounted.
        GpxTrackWriter w;
        w.open(on_disk.string(), GpxTrackWriter::Flush::every_point, "test");
        try {
            // Only an upper bound: with a comment of 100 characters in each point, 64 KiB cannot
            // hold even 656 of them.
            for (int i = 0; i < 100000; ++i) {
                w.add_point(fix_at(35.6, 139.7, i % 60), std::string(100, 'c'));
                // Reached only when add_point() returned, so after the error it still holds the
                // count without the point that failed.
                written = w.points();
            }
        } catch (const ChannelError& e) {
            number = e.number();
        }
    }
    // `number` starts at 0, so a run in which the disk never filled up fails here.
    EXPECT_EQ(number, 61);
    EXPECT_EQ(gpx_schema_errors(on_disk), "");
    EXPECT_EQ(static_cast<std::size_t>(count_of(read_file(on_disk), "<trkpt")), written);
    // Keeps the test from passing with a file that took hardly any points.
    EXPECT_GT(written, 50u);
    ::umount2(disk.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace orbiline
