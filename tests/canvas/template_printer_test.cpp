/*
 * Tests the template printing of Screen by printing at a set cursor, then reading the characters
 * and the cursor position back. One parameterised suite pairs a template and its items with the
 * exact text expected; another prints a series of item lists on one reused screen and compares
 * each result with a new screen. Single tests cover line ends, wrapping, plain prints on the same
 * row and allocation. For the last, operator new is replaced for the whole test program, and two
 * thread-local variables switch its counting on and hold the count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "canvas/screen.h"

namespace {

// Counts the allocations of this thread while a test asks for it.
thread_local bool counting = false;
// Not cleared when counting stops, so a test sets it to 0 before it turns counting on.
thread_local int allocations = 0;

}  // namespace

// The replacement pair hands malloc'd memory to free; the compiler cannot see they match.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    // Array new is counted as well, because the default operator new[] calls this function.
    if (counting) ++allocations;
    // malloc(0) may return null, which would end in bad_alloc although memory is left, so a
    // request for 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The size is ignored, since free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace orbiline {
namespace {

// format and printed are views that own no text, so they must refer to strings that outlive the
// tests, as the literals below do.
struct PictureCase {
    std::string_view format;
    std::vector<FormatItem> items;
    std::string_view printed;
};

// GoogleTest finds this overload by the argument's namespace and uses it to describe the
// parameter; without it a failure would show the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << '"' << c.format << "\" -> \"" << c.printed << '"';
}

class PrintFormatted : public ::testing::TestWithParam<PictureCase> {};

// Columns count from 1, so a print of width characters from column 1 leaves the cursor at 1 +
// width: "Sat.=4-A" has 8 characters and ends with the cursor at column 9.
TEST_P(PrintFormatted, PrintsExactlyTheTemplateSays) {
    const PictureCase& c = GetParam();
    Screen s;
    s.set_cursor(3, 1);
    s.print_formatted(c.format, std::span<const FormatItem>(c.items), false);
    const int width = static_cast<int>(c.printed.size());
    // Reads two columns more than were expected and wants them blank, which catches a print that
    // runs on past its text.
    EXPECT_EQ(s.read_text(3, 1, width + 2), std::string(c.printed) + "  ");
    EXPECT_EQ(s.cursor_row(), 3);
    EXPECT_EQ(s.cursor_col(), 1 + width) << "the cursor stays after the last character";
}

// Builds items that are all text; the mixed cases below use a braced list directly.
std::vector<FormatItem> texts(std::initializer_list<std::string_view> t) {
    return {t.begin(), t.end()};
}
std::vector<FormatItem> numbers(std::initializer_list<double> n) {
    return {n.begin(), n.end()};
}

INSTANTIATE_TEST_SUITE_P(
    FieldsAndValues, PrintFormatted,
    ::testing::Values(
        // text fields
        PictureCase{"Sat.=!-!", texts({"4", "A"}), "Sat.=4-A"},
        PictureCase{"!", texts({"North"}), "N"}, PictureCase{"!", texts({""}), " "},
        PictureCase{"\\\\", texts({"7"}), "7 "}, PictureCase{"\\\\", texts({"ABC"}), "AB"},
        PictureCase{":\\\\", texts({"05"}), ":05"},
        PictureCase{"\\   \\", texts({"  123"}), "  123"},
        PictureCase{"\\   \\", texts({"-12345"}), "-1234"},
        PictureCase{"Angle=\\ \\", texts({"45"}), "Angle=45 "},
        PictureCase{"Cal.=\\    \\", texts({"TOKYO"}), "Cal.=TOKYO "},
        PictureCase{"GL=\\    \\", texts({"PM95vq"}), "GL=PM95vq"},
        PictureCase{"   \\         \\", texts({"Tokyo Tower"}), "   Tokyo Tower"},
        PictureCase{"A:\\    \\ B:\\    \\ C:\\    \\ D:\\    \\ E:\\    \\",
                    texts({"HOME", "OFFICE", "STATION", "", "Q"}),
                    "A:HOME   B:OFFICE C:STATIO D:       E:Q     "},
        PictureCase{"\\      \\ \\      \\", texts({"35:40:12", "139:45:06"}), "35:40:12 139:45:0"},
        // a backslash without its closing partner is a literal
        PictureCase{"a\\b", texts({}), "a\\b"},
        // number fields
        PictureCase{"###", numbers({12.5}), " 13"}, PictureCase{"###", numbers({-5}), " -5"},
        PictureCase{"###", numbers({1234}), "%1234"}, PictureCase{"###", numbers({-2.5}), " -3"},
        PictureCase{"###", numbers({0.4}), "  0"}, PictureCase{"###", numbers({999.4}), "999"},
        PictureCase{"###", numbers({999.5}), "%1000"}, PictureCase{"###", numbers({-99}), "-99"},
        PictureCase{"###", numbers({-100}), "%-100"}, PictureCase{"##.#", numbers({7.25}), " 7.3"},
        PictureCase{"##.#", numbers({0.04}), " 0.0"}, PictureCase{"##.#", numbers({-0.04}), " 0.0"},
        PictureCase{"##.#", numbers({-0.25}), "-0.3"},
        PictureCase{"##.#", numbers({99.96}), "%100.0"},
        PictureCase{"##.##", numbers({0.5}), " 0.50"}, PictureCase{".##", numbers({0.5}), ".50"},
        PictureCase{"Direction= ###", numbers({359.6}), "Direction= 360"},
        PictureCase{"###.##km/gr", numbers({1.5}), "  1.50km/gr"},
        PictureCase{" ###.## km", numbers({12.125}), "  12.13 km"},
        PictureCase{" ###.## km", numbers({0.005}), "   0.01 km"},
        PictureCase{"SV###", numbers({5}), "SV  5"}, PictureCase{"EV####", numbers({45}), "EV  45"},
        PictureCase{"DR####", numbers({-12}), "DR -12"},
        // a point not followed by # is a literal, and ':' separates fields
        PictureCase{"##.", numbers({5}), " 5."},
        PictureCase{"Position=!##:##:##.#  !###:##:##.#",
                    {"N", 35, 40, 12.34, "E", 139, 45, 6.75},
                    "Position=N35:40:12.3  E139:45: 6.8"},
        // items and the template: stop at the first field without an item, restart while items
        // remain
        PictureCase{"DATE..TIME=\\\\/\\\\/\\\\ (", texts({"93", "01", "15"}),
                    "DATE..TIME=93/01/15 ("},
        PictureCase{"DATE..TIME=\\\\/\\\\/\\\\ (", texts({}), "DATE..TIME="},
        PictureCase{"DATE..TIME=\\\\/\\\\/\\\\ (", texts({"93"}), "DATE..TIME=93/"},
        PictureCase{"Position=!##:##:##.#  !###:##:##.#", {"S", 5}, "Position=S 5:"},
        PictureCase{"###", numbers({1, 2, 3}), "  1  2  3"},
        PictureCase{"SV###", numbers({1, 22}), "SV  1SV 22"},
        PictureCase{"\\      \\ \\      \\", texts({"a", "b", "c"}), "a        b       c        "},
        PictureCase{"km", numbers({5}), "km"}, PictureCase{"", numbers({5}), ""}));

// The first print starts at column 4, so the return to column 1 shows that the new row does not
// keep the starting column.
TEST(PrintFormattedLine, EndLineMovesToColumnOneOfTheNextRow) {
    Screen s;
    s.set_cursor(5, 4);
    s.print_formatted("###", {7}, true);
    EXPECT_EQ(s.read_text(5, 4, 3), "  7");
    EXPECT_EQ(s.cursor_row(), 6);
    EXPECT_EQ(s.cursor_col(), 1);
    s.print_formatted("###", {}, true);
    EXPECT_EQ(s.cursor_row(), 7) << "the line ends even when nothing was printed";
}

// "%1000000000" has 11 characters: 6 fill columns 75 to 80 of row 1 and the other 5 start row 2.
// For 1e300, with its 301 digits, only the first three characters are checked.
TEST(PrintFormattedLine, AValueThatDoesNotFitGrowsTheLineAndWraps) {
    Screen s;
    s.set_cursor(1, 75);
    s.print_formatted("##", {1e9}, false);
    EXPECT_EQ(s.read_text(1, 75, 6) + s.read_text(2, 1, 5), "%1000000000");
    s.set_cursor(3, 1);
    s.print_formatted("#", {1e300}, false);
    EXPECT_EQ(s.read_text(3, 1, 3), "%10");
}

// The three items are used up at the last field, yet the literal " (" after it is still printed.
// The cursor then stands at column 22, where "FRI)" completes the 25 characters.
TEST(PrintFormattedLine, ContinuesTheRowWithPlainPrints) {
    Screen s;
    s.set_cursor(2, 1);
    s.print_formatted("DATE..TIME=\\\\/\\\\/\\\\ (", {"93", "01", "15"}, false);
    s.print("FRI)");
    EXPECT_EQ(s.read_text(2, 1, 25), "DATE..TIME=93/01/15 (FRI)");
}

// The screen and the first item array are built before counting starts, while the two braced lists
// are built inside the counted stretch. The prints take in mixed fields, a number too large for
// its field and a text field filled exactly.
TEST(PrintFormattedLine, PrintsWithoutAllocating) {
    Screen s;
    const FormatItem items[] = {"N", 35.0, 40.0, 12.34, "E", 139.0, 45.0, 6.78};
    allocations = 0;
    counting = true;
    s.set_cursor(3, 1);
    s.print_formatted("Position=!##:##:##.#  !###:##:##.#", items, false);
    s.print_formatted(" ###.## km", {123456.789}, true);
    s.print_formatted("\\      \\", {"ABCDEFGH"}, false);
    // Switched off before the check, so that allocations made by GoogleTest are not counted.
    counting = false;
    EXPECT_EQ(allocations, 0);
}

// Prints at one place, one after the other, each showing what a screen that has printed nothing
// before shows for it: the fields of changed items are formed again, the others kept.
struct RepeatCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* format;
    std::vector<std::vector<FormatItem>> prints;
};

class PrintFormattedAgain : public ::testing::TestWithParam<RepeatCase> {};

// Only width columns are compared, because the reused screen may keep the tail of a longer print.
// After "SV%1234" the shorter "SV  7" covers 5 of the 7 columns and leaves "34" standing.
TEST_P(PrintFormattedAgain, ShowsWhatAFreshPrintShows) {
    Screen s;
    for (const auto& items : GetParam().prints) {
        s.set_cursor(4, 3);
        s.print_formatted(GetParam().format, std::span<const FormatItem>(items), false);
        const int width = s.cursor_col() - 3;
        Screen fresh;
        fresh.set_cursor(4, 3);
        fresh.print_formatted(GetParam().format, std::span<const FormatItem>(items), false);
        // Stops the test when the widths differ, as the texts compared next would then not cover
        // the same columns.
        ASSERT_EQ(fresh.cursor_col() - 3, width);
        EXPECT_EQ(s.read_text(4, 3, width), fresh.read_text(4, 3, width));
    }
}

// The order inside each series matters, since each print follows on the one before. "Rounds"
// changes the number of passes and the width: {1, 20, 300} gives "< 1><20><%300>", and {4} goes
// back to "< 4>". "Kinds" swaps text and number between the same two fields.
INSTANTIATE_TEST_SUITE_P(
    Changes, PrintFormattedAgain,
    ::testing::Values(
        RepeatCase{"Seconds",
                   "Position=!##:##:##.#  !###:##:##.#",
                   {{"N", 35.0, 40.0, 12.3, "E", 139.0, 45.0, 6.7},
                    {"N", 35.0, 40.0, 12.4, "E", 139.0, 45.0, 6.7},
                    {"S", 35.0, 41.0, 0.05, "W", 139.0, 45.0, 59.96}}},
        RepeatCase{"Overflow", "SV###", {{5}, {123}, {1234}, {7}, {-99}, {-100}, {1e7}}},
        RepeatCase{"TextWidths", "[\\  \\]", {{"ab"}, {"abcdef"}, {""}, {"x"}, {12.5}}},
        RepeatCase{"Kinds", "!-###", {{"A", 5}, {5, "A"}, {"B", 6}, {"B", "7"}}},
        RepeatCase{"Rounds", "<##>", {{1, 2, 3}, {1, 20, 3}, {1, 20, 300}, {4}}},
        RepeatCase{"Rounding", "##.#", {{2.25}, {2.35}, {-0.04}, {-0.05}, {0.0}, {-0.0}}},
        RepeatCase{"NoField", "abc", {{1}, {2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
