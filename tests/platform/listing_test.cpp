/*
 * Checks the rows directory_listing builds for a scratch directory and how list_directory puts
 * them on a Screen. A listing is the absolute path, then the entries in name order, then the free
 * space. Entries sit in cells of 18 characters, four to a row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/error_of.h"
#include "platform/scratch_dir.h"
#include "platform/channel.h"
#include "platform/file_listing.h"
#include "canvas/screen.h"

namespace orbiline {
namespace {

using testing::error_of;
using testing::ScratchDir;

class Listing : public ::testing::Test {
  protected:
    void add_file(const char* name) { dir_.write(name, "x"); }
    void add_dir(const char* name) { std::filesystem::create_directory(dir_.path() / name); }

    ScratchDir dir_;
};

TEST_F(Listing, ShowsPathCellsAndFreeSpace) {
    for (const char* name : {"WAYPOI.DAT", "a.log", "README", ".profile", "x."}) add_file(name);
    add_dir("sub");
    add_dir("LOGS.OLD");
    std::vector<std::string> rows = directory_listing(dir_.path());
    // Seven entries fill two rows of cells, between the path and the free space.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], std::filesystem::absolute(dir_.path()).string());
    // sorted by name: .profile LOGS.OLD README WAYPOI.DAT | a.log sub x.
    EXPECT_EQ(rows[1],
              ".profile.         "
              "LOGS    .OLD<DIR> "
              "README  .         "
              "WAYPOI  .DAT");
    EXPECT_EQ(rows[2],
              "a       .log      "
              "sub     .   <DIR> "
              "x       .");
    EXPECT_TRUE(std::regex_match(rows[3], std::regex("[0-9]+ Bytes free"))) << rows[3];
}

// A name too long for the 8.3 form is shown whole and takes as many cells as it needs. The
// directory's 23 characters use two, so with A and B the row is full and the log file starts the
// next one.
TEST_F(Listing, ShowsLongNamesWholeAndKeepsTheCells) {
    add_file("A.DAT");
    add_file("receiver-1993-01-15.log");
    add_file("B.DAT");
    add_dir("longdirectoryname");
    std::vector<std::string> rows = directory_listing(dir_.path());
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1],
              "A       .DAT      "
              "B       .DAT      "
              "longdirectoryname <DIR>");
    EXPECT_EQ(rows[2], "receiver-1993-01-15.log");
}

TEST_F(Listing, ShowsUnprintableNamesSafely) {
    add_file("bell\a.txt");
    std::vector<std::string> rows = directory_listing(dir_.path());
    ASSERT_EQ(rows.size(), 3u);
    // The bell character becomes a question mark and still counts as one of the eight places
    // before the dot.
    EXPECT_EQ(rows[1], "bell?   .txt");
}

TEST_F(Listing, AnEmptyDirectoryShowsPathAndFreeSpace) {
    std::vector<std::string> rows = directory_listing(dir_.path());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::filesystem::absolute(dir_.path()).string());
    EXPECT_TRUE(std::regex_match(rows[1], std::regex("[0-9]+ Bytes free"))) << rows[1];
    // A missing directory raises 57 and does not list as an empty one.
    EXPECT_EQ(error_of([&] { directory_listing(dir_.path() / "missing"); }), 57);
}

TEST_F(Listing, PrintsTheCurrentDirectoryFromTheCursor) {
    add_file("WAYPOI.DAT");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    Screen screen;
    screen.set_cursor(3, 1);
    // Caught as a number and checked later, so the old directory is restored first. A failed
    // ASSERT returns at once and would leave the tests that follow in the scratch directory.
    int error = error_of([&] { list_directory(screen); });
    std::filesystem::current_path(before);
    ASSERT_EQ(error, 0);
    const std::string path = std::filesystem::absolute(dir_.path()).string();
    // A longer path would not fit on row 3, and the rows expected below would no longer match.
    if (path.size() > 80) GTEST_SKIP() << "scratch path longer than a row";
    EXPECT_EQ(screen.read_text(3, 1, static_cast<int>(path.size())), path);
    EXPECT_EQ(screen.read_text(4, 1, 18), "WAYPOI  .DAT      ");
    // The amount of free space varies, so any digit will do.
    EXPECT_NE(screen.read_text(5, 1, 10).find_first_of("0123456789"), std::string::npos);
    EXPECT_EQ(screen.cursor_row(), 6);
    EXPECT_EQ(screen.cursor_col(), 1);
}

}  // namespace
}  // namespace orbiline
