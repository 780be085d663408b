/*
 * Writes small WAYPOI.DAT files into a scratch directory, loads them with load_waypoints and
 * compares the whole table with the expected records. The fixture points the program's
 * directory_prefix at that directory, so a test writes its file first and loads it afterwards. The
 * parameterised cases show how text is cut into records of eight items and what becomes of short,
 * quoted, oversized and surplus input. Two further tests cover a file that is not found.
 */
#include "waypoints/waypoint_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/program.h"
#include "control/views.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test's files, removed afterwards.
class WaypointFile : public ::testing::Test {
  protected:
    WaypointFile() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterised tests contain slashes, which would make nested directories:
        // Files/Contents becomes Files_Contents.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("orbiline_waypoints_" + name);
        // An earlier run that was killed may have left its files here, and the missing-file test
        // needs an empty directory.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The trailing slash belongs to the prefix; the last test in this file shows the load
        // failing without it.
        p.config.directory_prefix = dir.string() + "/";
    }
    ~WaypointFile() override { fs::remove_all(dir); }
    void write_file(const std::string& content) {
        // Binary mode keeps each \r\n as given, and the temporary stream is closed at the end of
        // the statement, so the content is on file before a load.
        std::ofstream(dir / "WAYPOI.DAT", std::ios::binary) << content;
    }
    FakeHost host;
    // Takes host, so it has to be declared after it.
    Program p{host};
    fs::path dir;
};

// The default values describe an unused table entry: empty texts and number 0.
struct Record {
    std::string name, latitude, longitude;
    std::int16_t number = 0;
    std::array<std::string, 4> extras{};
};

void expect_entry(const Waypoint& w, const Record& r, int n) {
    SCOPED_TRACE("entry " + std::to_string(n));
    EXPECT_EQ(w.name, r.name);
    EXPECT_EQ(w.latitude_text, r.latitude);
    EXPECT_EQ(w.longitude_text, r.longitude);
    EXPECT_EQ(w.number_item, r.number);
    EXPECT_EQ(w.extra_texts, r.extras);
}

struct FileCase {
    const char* what;
    std::string content;
    std::vector<Record> records;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.what;
}

class Contents : public WaypointFile, public ::testing::WithParamInterface<FileCase> {};

TEST_P(Contents, FillTheTable) {
    write_file(GetParam().content);
    load_waypoints(p);
    const auto& records = GetParam().records;
    // Has to be fatal, because the loop below indexes records by the table's count.
    ASSERT_EQ(p.waypoints.count, static_cast<int>(records.size()));
    // Entries are numbered from 1. Going on to kMax also proves that nothing was left behind past
    // the count.
    for (int n = 1; n <= WaypointTable::kMax; ++n)
        expect_entry(p.waypoints.entry(n), n <= p.waypoints.count ? records[n - 1] : Record{}, n);
    EXPECT_FALSE(p.channel.is_open(4));
}

const Record kTokyo{"A001", "N3540123", "E13945123", 0, {"a", "b", "c", "d"}};
const Record kFuji{"Mt Fuji", "N3521417", "E13843458", 3776, {"top", "", "x y", "z"}};

// One record more than the ten that first_ten_records expects, so P11 has to be dropped.
std::string eleven_records() {
    std::string text;
    for (int n = 1; n <= 11; ++n)
        text += "P" + std::to_string(n) + ",N1,E1," + std::to_string(n) + ",a,b,c,d\r\n";
    return text;
}
std::vector<Record> first_ten_records() {
    std::vector<Record> records;
    for (int n = 1; n <= 10; ++n)
        records.push_back({"P" + std::to_string(n),
                           "N1",
                           "E1",
                           static_cast<std::int16_t>(n),
                           {"a", "b", "c", "d"}});
    return records;
}

// Records are counted by items, not by lines. In UnquotedCommaShiftsTheItems the extra comma makes
// nine items: Tokyo, St and N3540123 fill the texts, E13945123 lands in the number and gives 0, 7
// to c become the extras, and d starts a second record.
INSTANTIATE_TEST_SUITE_P(
    Files, Contents,
    ::testing::Values(
        FileCase{"ThreeRecords",
                 "A001,N3540123,E13945123,0,a,b,c,d\r\n"
                 "Mt Fuji,N3521417,E13843458,3776,top,,x y,z\r\n"
                 "A001,N3540123,E13945123,0,a,b,c,d\r\n",
                 {kTokyo, kFuji, kTokyo}},
        FileCase{"RecordOverTwoLines", "A001,N3540123\r\nE13945123,0,a,b\r\nc,d\r\n", {kTokyo}},
        FileCase{"TwoRecordsOnOneLine",
                 "A001,N3540123,E13945123,0,a,b,c,d,Mt Fuji,N3521417,E13843458,3776,top,,x y,z\r\n",
                 {kTokyo, kFuji}},
        FileCase{"QuotedNameKeepsItsComma",
                 "\"Tokyo, St\",N3540123,E13945123,7,a,b,c,d\r\n",
                 {{"Tokyo, St", "N3540123", "E13945123", 7, {"a", "b", "c", "d"}}}},
        FileCase{"UnquotedCommaShiftsTheItems",
                 "Tokyo, St,N3540123,E13945123,7,a,b,c,d\r\n",
                 {{"Tokyo", "St", "N3540123", 0, {"7", "a", "b", "c"}}, {"d", "", "", 0, {}}}},
        FileCase{"BlanksAroundTheName",
                 "   Mt Fuji   ,N3521417,E13843458, 3776 ,top,,x y,z\r\n",
                 {kFuji}},
        FileCase{"LastRecordWithThreeItems",
                 "A001,N3540123,E13945123,0,a,b,c,d\r\nB,N3541000,E13946000\r\n",
                 {kTokyo, {"B", "N3541000", "E13946000", 0, {}}}},
        FileCase{"LastLineWithoutLineEnd", "A001,N3540123,E13945123,0,a,b,c,d", {kTokyo}},
        FileCase{"NumberBeyond16BitsIsHeldAndReadingGoesOn",
                 "P,N1,E1,99999,a,b,c,d\r\nA001,N3540123,E13945123,0,a,b,c,d\r\n",
                 {{"P", "N1", "E1", 32767, {"a", "b", "c", "d"}}, kTokyo}},
        FileCase{"Empty", "", {}},
        FileCase{"EleventhRecordIgnored", eleven_records(), first_ten_records()}),
    [](const auto& info) { return info.param.what; });

TEST_F(WaypointFile, MissingFileLeavesTheTableEmpty) {
    load_waypoints(p);
    EXPECT_EQ(p.waypoints.count, 0);
    EXPECT_FALSE(p.channel.is_open(4));
    EXPECT_EQ(host.beeps, 0);
}

// The file name is joined directly to the directory's name, so the load looks beside the directory
// and not in it.
TEST_F(WaypointFile, PrefixWithoutSeparatorMissesTheFile) {
    write_file("A001,N3540123,E13945123,0,a,b,c,d\r\n");
    p.config.directory_prefix = dir.string();  // GPS set to the directory without its separator
    load_waypoints(p);
    EXPECT_EQ(p.waypoints.count, 0);
    EXPECT_TRUE(p.waypoints.entry(1).name.empty());
}

}  // namespace
}  // namespace orbiline
