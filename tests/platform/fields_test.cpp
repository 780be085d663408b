/*
 * Checks how Channel turns the bytes of a file into records of eight items. The parameterised
 * tests write the bytes to a scratch file, open it as channel 4 and read records until at_end,
 * then compare the texts and the number with those expected. The tests at the end call read_fields
 * directly, because they look at the error it raises or at what the items hold after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/error_of.h"
#include "platform/scratch_dir.h"
#include "platform/channel.h"
#include "base/errors.h"

namespace orbiline {
namespace {

using testing::error_of;
using testing::ScratchDir;
using Kind = Channel::FieldKind;
using Item = Channel::FieldItem;

// The eight items of a waypoint record: name, latitude, longitude, a number, four more texts.
constexpr std::array<Kind, 8> kRecord = {Kind::Text, Kind::Text, Kind::Text, Kind::Int16,
                                         Kind::Text, Kind::Text, Kind::Text, Kind::Text};

struct Record {
    std::array<std::string, 7> texts;  // the items other than the number, in order
    std::int16_t number;
};

// Item 3 is the number, so its text is skipped and items 4 to 7 move down to texts[3] to texts[6].
Record record_of(const std::array<Item, 8>& items) {
    return {{items[0].text, items[1].text, items[2].text, items[4].text, items[5].text,
             items[6].text, items[7].text},
            items[3].number};
}

// The bytes must hold whole records: a short one raises inside read_fields and the exception
// leaves through the caller. The channel is declared after the directory, so it is destroyed
// first.
std::vector<Record> records_of(const std::string& bytes) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(4, dir.write("WAYPOI.DAT", bytes));
    std::vector<Record> out;
    // at_end has to be true right after the last record, with its line end or a 0x1a mark still
    // behind it, or one more read would start and run past the end.
    while (!ch.at_end(4)) {
        // Fresh items for each record, so a value left unset cannot pass for one read earlier.
        std::array<Item, 8> items;
        ch.read_fields(4, kRecord, items);
        out.push_back(record_of(items));
    }
    return out;
}

const Record kTypical{{"A001", "N3540123", "E13945123", "a", "b", "c", "d"}, 0};

struct FieldCase {
    // Also the test's name in gtest, so it must be unique and made of letters, digits and
    // underscores.
    const char* what;
    std::string bytes;
    std::vector<Record> records;
};

class Items : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Items, ReadAsTheWaypointFileSays) {
    std::vector<Record> got = records_of(GetParam().bytes);
    // Stops here on a different count, since the loop indexes the expected records with got's
    // range.
    ASSERT_EQ(got.size(), GetParam().records.size());
    for (std::size_t r = 0; r < got.size(); ++r) {
        EXPECT_EQ(got[r].texts, GetParam().records[r].texts) << "record " << r;
        EXPECT_EQ(got[r].number, GetParam().records[r].number) << "record " << r;
    }
}

// Items are counted across line ends, not per line. In unquoted_comma_splits, Tokyo and Tower
// become two items, so 5 lands in the fourth place and is read as the number. In
// number_ends_at_blank, the blank ends 12 and 34 becomes the next text, which makes eight items
// out of seven comma-separated parts.
INSTANTIATE_TEST_SUITE_P(
    Records, Items,
    ::testing::Values(
        FieldCase{"typical", "A001,N3540123,E13945123,0,a,b,c,d\r\n", {kTypical}},
        FieldCase{"over_three_lines", "A001,N3540123\r\nE13945123,0\r\na,b,c,d\r\n", {kTypical}},
        FieldCase{"two_on_one_line",
                  "A001,N3540123,E13945123,0,a,b,c,d,A001,N3540123,E13945123,0,a,b,c,d\r\n",
                  {kTypical, kTypical}},
        FieldCase{"last_line_without_end", "A001,N3540123,E13945123,0,a,b,c,d", {kTypical}},
        FieldCase{
            "end_mark_after_record", "A001,N3540123,E13945123,0,a,b,c,d\r\n\x1a junk", {kTypical}},
        FieldCase{"blanks_around_items",
                  "  Mt  Fuji   ,  N3540123 ,E13945123,  7  ,a,b ,c,d\r\n",
                  {{{"Mt  Fuji", "N3540123", "E13945123", "a", "b", "c", "d"}, 7}}},
        FieldCase{"quoted_comma",
                  "\"Tokyo, Tower\",N3540123,E13945123,0,a,b,c,d\r\n",
                  {{{"Tokyo, Tower", "N3540123", "E13945123", "a", "b", "c", "d"}, 0}}},
        FieldCase{"unquoted_comma_splits",
                  "Tokyo, Tower,N3540123,5,0,a,b,c\r\n",
                  {{{"Tokyo", "Tower", "N3540123", "0", "a", "b", "c"}, 5}}},
        FieldCase{"quoted_keeps_blanks_and_line_ends",
                  "\" two\r\nlines \"  ,N3540123,E13945123,0,a,b,c,d\r\n",
                  {{{" two\r\nlines ", "N3540123", "E13945123", "a", "b", "c", "d"}, 0}}},
        FieldCase{"quote_then_line_end",
                  "\"A\"\r\nN3540123,E13945123,0,a,b,c,d\r\n",
                  {{{"A", "N3540123", "E13945123", "a", "b", "c", "d"}, 0}}},
        FieldCase{"text_right_after_quote_is_next_item",
                  "\"A\"N3540123,E13945123,0,a,b,c,d\r\n",
                  {{{"A", "N3540123", "E13945123", "a", "b", "c", "d"}, 0}}},
        FieldCase{"lf_ends_items",
                  "A001,N3540123,E13945123,0\na,b,c,d\nA001,N3540123,E13945123,0,a,b,c,d\n",
                  {kTypical, kTypical}},
        FieldCase{"empty_items", ",,,,,,,\r\n", {{{"", "", "", "", "", "", ""}, 0}}},
        FieldCase{"number_ends_at_blank",
                  "A,B,C,12 34,e,f,g\r\n",
                  {{{"A", "B", "C", "34", "e", "f", "g"}, 12}}},
        FieldCase{"number_ends_at_line_end",
                  "A,B,C,-5\r\ne,f,g,h\r\n",
                  {{{"A", "B", "C", "e", "f", "g", "h"}, -5}}}),
    [](const auto& info) { return std::string(info.param.what); });

struct NumberCase {
    const char* text;
    std::int16_t value;
};

class NumberItems : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberItems, TakeTheNearestIntegerHeldInSixteenBits) {
    std::vector<Record> got = records_of(std::string("A,B,C,") + GetParam().text + ",e,f,g,h\r\n");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].number, GetParam().value) << GetParam().text;
    // Even text that is no number, such as abc, must be consumed up to its comma, or the rest
    // would turn up here.
    EXPECT_EQ(got[0].texts[3], "e") << "the item after the number";
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Values outside the range stop at its
// ends, so 99999 gives 32767, and text without a number gives 0.
INSTANTIATE_TEST_SUITE_P(Values, NumberItems,
                         ::testing::Values(NumberCase{"42", 42}, NumberCase{"2.5", 2},
                                           NumberCase{"3.5", 4}, NumberCase{"-1.5", -2},
                                           NumberCase{"abc", 0}, NumberCase{"", 0},
                                           NumberCase{"99999", 32767}, NumberCase{"-99999", -32768},
                                           NumberCase{"1E3", 1000}));

TEST(ShortRecord, RaisesPastTheEndAndKeepsWhatWasRead) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(
        4, dir.write("WAYPOI.DAT", "A001,N3540123,E13945123,0,a,b,c,d\r\nB002,N35,E139\r\n"));
    std::array<Item, 8> items;
    ch.read_fields(4, kRecord, items);
    ASSERT_FALSE(ch.at_end(4));
    // Stale values tell an item that was cleared from one that was never touched.
    items.fill(Item{"stale", 9});
    // The second record has three items, so the fourth one meets the end of the file and raises
    // 62.
    EXPECT_EQ(error_of([&] { ch.read_fields(4, kRecord, items); }), 62);
    EXPECT_EQ(items[0].text, "B002");
    EXPECT_EQ(items[1].text, "N35");
    EXPECT_EQ(items[2].text, "E139");
    EXPECT_EQ(items[3].text, "");
    EXPECT_EQ(items[3].number, 0) << "the item that found the end is left empty";
    EXPECT_TRUE(ch.at_end(4));
}

TEST(ShortRecord, AnOpenQuoteRunsToTheEnd) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(4, dir.write("WAYPOI.DAT", "\"never closed, at all\r\n"));
    std::array<Item, 8> items;
    EXPECT_EQ(error_of([&] { ch.read_fields(4, kRecord, items); }), 62);
    // Inside an open quote neither the comma nor the line end closes the item, so it takes the
    // rest of the file.
    EXPECT_EQ(items[0].text, "never closed, at all\r\n");
}

TEST(Items, NeedRoomForEveryKind) {
    ScratchDir dir;
    Channel ch;
    ch.open_input(4, dir.write("WAYPOI.DAT", "a,b\r\n"));
    std::array<Item, 1> items;
    // Eight kinds against room for one item must raise, not write past the array.
    EXPECT_THROW(ch.read_fields(4, kRecord, items), ChannelError);
}

}  // namespace
}  // namespace orbiline
