// Line prompts: editing, soft-key texts, the strict number check and "Redo from start".
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "control/program.h"
#include "platform/case_name.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

using Kind = Keyboard::NumberKind;

// Program takes a reference to the host, so host must be declared first: it is then built before p
// and destroyed after it.
struct PromptTest : ::testing::Test {
    FakeHost host;
    Program p{host};

    // Every key the test queued has been read, and no more.
    bool all_keys_read() const { return host.keys.empty() && !p.keyboard.has_key(); }
};

// ---- numbers ----

struct NumbersCase {
    const char* name;
    const char* typed;  // '\n' is Enter; every line but the last is refused
    // One kind for each item expected on the line; a line with more or fewer items is refused.
    std::vector<Kind> kinds;
    std::vector<double> numbers;
};

// GoogleTest finds this overload by argument type and uses it to show a failing parameter by its
// name.
void PrintTo(const NumbersCase& c, std::ostream* os) {
    *os << c.name;
}

const NumbersCase kNumbersCases[] = {
    {"plain_integer", "12\n", {Kind::Int16}, {12}},
    {"half_rounds_down_to_even", "2.5\n", {Kind::Int16}, {2}},
    {"half_rounds_up_to_even", "3.5\n", {Kind::Int16}, {4}},
    {"negative_half_to_even", "-2.5\n", {Kind::Int16}, {-2}},
    {"blanks_around", "   7   \n", {Kind::Int16}, {7}},
    {"plus_sign", "+4\n", {Kind::Int16}, {4}},
    {"exponent", "1.5E1\n", {Kind::Real}, {15}},
    {"d_exponent", "1d2\n", {Kind::Real}, {100}},
    {"negative_exponent", "-1e-2\n", {Kind::Real}, {-0.01}},
    {"point_first", ".5\n", {Kind::Real}, {0.5}},
    {"point_last", "5.\n", {Kind::Real}, {5}},
    {"underflow_is_zero", "1e-400\n", {Kind::Real}, {0}},
    {"empty_integer_is_zero", "\n", {Kind::Int16}, {0}},
    {"empty_real_is_zero", "\n", {Kind::Real}, {0}},
    {"letters_refused", "abc\n7\n", {Kind::Int16}, {7}},
    {"trailing_letters_refused", "12abc\n3\n", {Kind::Int16}, {3}},
    {"blank_inside_refused", "1 2\n3\n", {Kind::Int16}, {3}},
    {"bare_sign_refused", "+\n3\n", {Kind::Real}, {3}},
    {"bare_point_refused", ".\n3\n", {Kind::Real}, {3}},
    {"two_points_refused", "1.2.3\n3\n", {Kind::Real}, {3}},
    {"exponent_without_digits_refused", "1e\n3\n", {Kind::Real}, {3}},
    {"hex_refused", "&H10\n3\n", {Kind::Int16}, {3}},
    {"quoted_number_refused", "\"5\"\n3\n", {Kind::Int16}, {3}},
    {"beyond_16_bits_refused", "40000\n5\n", {Kind::Int16}, {5}},
    {"rounds_past_16_bits_refused", "32767.5\n5\n", {Kind::Int16}, {5}},
    {"lowest_16_bit_value", "-32768.5\n", {Kind::Int16}, {-32768}},
    {"highest_16_bit_value", "32767.4\n", {Kind::Int16}, {32767}},
    {"beyond_32_bit_real_refused", "1e39\n2\n", {Kind::Real}, {2}},
    {"pair", " 10 , -20 \n", {Kind::Int16, Kind::Int16}, {10, -20}},
    {"single_number_for_pair_refused", "100\n100,50\n", {Kind::Int16, Kind::Int16}, {100, 50}},
    {"three_numbers_for_pair_refused", "1,2,3\n4,5\n", {Kind::Int16, Kind::Int16}, {4, 5}},
    {"empty_line_for_pair_refused", "\n6,7\n", {Kind::Int16, Kind::Int16}, {6, 7}},
    {"empty_item_in_pair_refused", "1,\n8,9\n", {Kind::Int16, Kind::Int16}, {8, 9}},
    {"one_bad_item_refuses_the_line", "abc,1\n2,3\n", {Kind::Int16, Kind::Int16}, {2, 3}},
    {"several_refusals", "x\n\n1,2,3\n9,8\n", {Kind::Int16, Kind::Int16}, {9, 8}},
    {"mixed_kinds", "2.5,0.25\n", {Kind::Int16, Kind::Real}, {2, 0.25}},
};

struct NumbersTest : PromptTest, ::testing::WithParamInterface<NumbersCase> {};

// The refused lines and the good one are queued together. The prompt has to ask again by itself
// until it reaches the last line, and the final check shows that it stopped there with no key left
// over.
TEST_P(NumbersTest, ReadsTheLastAcceptableLine) {
    const NumbersCase& c = GetParam();
    host.type(c.typed);
    const auto answers = p.keyboard.prompt_numbers("N =", c.kinds);
    // A wrong count must stop the test here, because the loop uses the index of answers to read
    // c.numbers.
    ASSERT_EQ(answers.size(), c.numbers.size());
    for (std::size_t i = 0; i < answers.size(); ++i)
        EXPECT_DOUBLE_EQ(answers[i].number, c.numbers[i]);
    EXPECT_TRUE(all_keys_read());
}

INSTANTIATE_TEST_SUITE_P(Cases, NumbersTest, ::testing::ValuesIn(kNumbersCases),
                         orbiline::testing::CaseName());

// One refusal takes two rows: the prompt with the refused answer stays on row 3, the message goes
// to row 4, and the prompt comes again on row 5. Enter then leaves the cursor at the start of row
// 6.
TEST_F(PromptTest, RefusedAnswerShowsRedoFromStartAndAsksAgainBelow) {
    p.screen.set_cursor(3, 1);
    host.type("abc\n5\n");
    EXPECT_EQ(p.keyboard.prompt_number("N =", Kind::Int16), 5);
    EXPECT_EQ(p.screen.read_text(3, 1, 16), "N =abc          ");
    EXPECT_EQ(p.screen.read_text(4, 1, 16), "Redo from start ");
    EXPECT_EQ(p.screen.read_text(5, 1, 16), "N =5            ");
    EXPECT_EQ(p.screen.cursor_row(), 6);
    EXPECT_EQ(p.screen.cursor_col(), 1);
}

// After refusing "abc" the prompt asks again and finds no more keys. It has to end the run with
// ProgramEnd, as waiting for a key would hang the test.
TEST_F(PromptTest, RefusalsWithoutAnAnswerEndTheHeadlessRun) {
    host.type("abc\n");
    EXPECT_THROW(p.keyboard.prompt_number("N =", Kind::Int16), ProgramEnd);
}

// No key is queued on the host; the answer comes from the key script. The check on now_ms shows
// that the scripted wait really passed before the answer was taken.
TEST_F(PromptTest, PromptWaitsForAScriptedAnswer) {
    p.script = KeyScript::parse("wait:500 \"7\" Enter");
    EXPECT_EQ(p.keyboard.prompt_number("N =", Kind::Int16), 7);
    EXPECT_GE(host.now_ms, 500);
}

// ---- texts ----

struct TextCase {
    const char* name;
    const char* typed;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// Quotes protect commas and blanks, and blanks outside them are trimmed. A line that is not
// exactly one item is refused like a bad number: "a,b" makes two items, so the prompt asks again
// and takes "c".
const TextCase kTextCases[] = {
    {"blanks_trimmed", "  hello world  \n", "hello world"},
    {"quotes_hold_commas", "\"a, b\"\n", "a, b"},
    {"quotes_keep_blanks", "  \"  padded \"  \n", "  padded "},
    {"unclosed_quote_runs_to_the_end", "\"open, quote\n", "open, quote"},
    {"comma_makes_two_items", "a,b\nc\n", "c"},
    {"text_after_closing_quote_refused", "\"ab\"cd\nok\n", "ok"},
    {"empty_answer", "\n", ""},
    {"one_letter", "z\n", "z"},
};

struct TextTest : PromptTest, ::testing::WithParamInterface<TextCase> {};

TEST_P(TextTest, ReadsTheItem) {
    host.type(GetParam().typed);
    EXPECT_EQ(p.keyboard.prompt_text("T ="), GetParam().text);
    EXPECT_TRUE(all_keys_read());
}

INSTANTIATE_TEST_SUITE_P(Cases, TextTest, ::testing::ValuesIn(kTextCases),
                         orbiline::testing::CaseName());

// Despite its name, prompt_numbers also reads text items. The kind at each position decides
// whether the answer is found in number or in text.
TEST_F(PromptTest, TextItemsNextToNumbers) {
    host.type("5, \"x, y\" ,  last \n");
    const Kind kinds[] = {Kind::Int16, Kind::Text, Kind::Text};
    const auto answers = p.keyboard.prompt_numbers("?", kinds);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].number, 5);
    EXPECT_EQ(answers[1].text, "x, y");
    EXPECT_EQ(answers[2].text, "last");
}

// ---- line editing ----

std::vector<Key> keys_of(std::string_view text) {
    std::vector<Key> keys;
    // Enter reaches the prompt as a carriage return, so the '\n' used in the tables is turned into
    // '\r'. Backspace and Esc go through as ordinary characters.
    for (char c : text) keys.push_back(Key::character(c == '\n' ? '\r' : c));
    return keys;
}

// The left operand is taken by value, so appending to it changes a copy and lets the tables chain
// several key lists.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct EditCase {
    const char* name;
    std::vector<Key> keys;
    const char* line;
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

// The Esc case is built from two strings because a hex escape takes in all hex digits after it: in
// "\x1bde" the letters d and e would become part of the escape.
const EditCase kEditCases[] = {
    {"plain", keys_of("abc\n"), "abc"},
    {"blanks_kept", keys_of("  a b  \n"), "  a b  "},
    {"backspace_removes_last", keys_of("abc\b\n"), "ab"},
    {"backspace_on_empty_line", keys_of("\b\bx\n"), "x"},
    {"esc_clears_the_line", keys_of("abc\x1b") + keys_of("de\n"), "de"},
    {"control_characters_ignored", keys_of("a\x01\tb\n"), "ab"},
    {"arrows_ignored", keys_of("a") + std::vector<Key>{Key::special(kScanUp)} + keys_of("b\n"),
     "ab"},
    {"function_key_without_soft_text_ignored",
     keys_of("a") + std::vector<Key>{Key::function(4), Key::function(11)} + keys_of("b\n"), "ab"},
};

struct EditTest : PromptTest, ::testing::WithParamInterface<EditCase> {};

// prompt_line gives back the raw line, so blanks at both ends survive here, unlike in prompt_text.
TEST_P(EditTest, ReturnsTheEditedLine) {
    for (const Key& k : GetParam().keys) host.press(k);
    EXPECT_EQ(p.keyboard.prompt_line("> "), GetParam().line);
    EXPECT_TRUE(all_keys_read());
}

INSTANTIATE_TEST_SUITE_P(Cases, EditTest, ::testing::ValuesIn(kEditCases),
                         orbiline::testing::CaseName());

TEST_F(PromptTest, BackspaceAndEscRubOutTheirEcho) {
    p.screen.set_cursor(5, 1);
    // Backspace takes the c off the screen as well as out of the line, and d is then echoed in its
    // column.
    host.type("abc\bd\n");
    EXPECT_EQ(p.keyboard.prompt_line("Name? "), "abd");
    EXPECT_EQ(p.screen.read_text(5, 1, 12), "Name? abd   ");
    EXPECT_EQ(p.screen.cursor_row(), 6);
    EXPECT_EQ(p.screen.cursor_col(), 1);

    // The second prompt starts on row 6, where the first Enter left the cursor. Esc must blank all
    // nine echoed characters, or the tail of "long text" would still show behind "xy".
    host.type("long text\x1bxy\n");
    EXPECT_EQ(p.keyboard.prompt_line("Name? "), "xy");
    EXPECT_EQ(p.screen.read_text(6, 1, 16), "Name? xy        ");
}

// The prompt fills columns 70 to 74, which leaves six columns for typing. Of the ten digits the
// last four are refused with a beep, and none of them may wrap to row 2.
TEST_F(PromptTest, LineStopsAtColumn80WithABeep) {
    p.screen.set_cursor(1, 70);
    host.type("0123456789\n");
    EXPECT_EQ(p.keyboard.prompt_line("Name="), "012345");  // columns 75 to 80
    EXPECT_EQ(p.screen.read_text(1, 70, 11), "Name=012345");
    EXPECT_EQ(p.screen.read_text(2, 1, 10), std::string(10, ' '));
    EXPECT_EQ(p.screen.cursor_row(), 2);
    EXPECT_EQ(p.screen.cursor_col(), 1);
    EXPECT_EQ(host.beeps, 4);  // one for each character that did not fit
    EXPECT_TRUE(p.keyboard.last_line_cut());
}

// The line has room for 0 to 6, so 7, 8 and 9 beep. Two backspaces take off 6 and 5, x and y fill
// the places again, and z gives the fourth beep. The bar in column 13 shows that nothing was
// written or blanked past the limit.
TEST_F(PromptTest, LineStopsAtItsLastColumn) {
    p.screen.set_cursor(2, 13);
    p.screen.print("|");
    p.screen.set_cursor(2, 1);
    host.type("0123456789\b\bxyz\n");  // columns 6 to 12 take seven characters
    EXPECT_EQ(p.keyboard.prompt_line("Name=", 12), "01234xy");
    EXPECT_EQ(p.screen.read_text(2, 1, 13), "Name=01234xy|");
    EXPECT_EQ(host.beeps, 4);
}

// The digits 0 to 5 fill the row up to column 80. Backspace must then remove the 5 in that last
// column, so that X can take its place.
TEST_F(PromptTest, FullLineOnTheLastRowCanBeEdited) {
    p.screen.set_cursor(25, 70);
    host.type("0123456789\bX\n");
    EXPECT_EQ(p.keyboard.prompt_line("Name="), "01234X");
    // The row is worked out from the cursor, because ending a line on row 25 can scroll the text
    // up.
    const int row = p.screen.cursor_row() - 1;
    EXPECT_EQ(p.screen.read_text(row, 70, 11), "Name=01234X");
    EXPECT_EQ(p.screen.cursor_col(), 1);
}

// Where the window would show the prompt cursor at each presentation.
struct CursorHost : FakeHost {
    void present(const Screen& screen) override {
        // Presentations made while no input is being read are left out, and the set folds repeated
        // ones at the same cell into one entry.
        if (screen.input_cursor()) cells.insert({screen.cursor_row(), screen.cursor_col()});
        // The base version still has to run, so that the fake host goes on doing its own work for
        // a presentation.
        FakeHost::present(screen);
    }
    std::set<std::pair<int, int>> cells;
};

TEST(PromptCursor, StandsAtTheInputPositionWhileTheLineIsRead) {
    CursorHost host;
    Program p{host};
    p.screen.set_cursor(4, 1);
    // The keys arrive at different times so that the screen is presented between them. "Name="
    // fills columns 1 to 5, so the cursor is seen in column 6, then 7 after a and 8 after b.
    host.type_after(10, "a");
    host.type_after(20, "b");
    host.type_after(30, "\r");
    EXPECT_EQ(p.keyboard.prompt_line("Name="), "ab");
    const std::set<std::pair<int, int>> cells{{4, 6}, {4, 7}, {4, 8}};
    EXPECT_EQ(host.cells, cells);
    EXPECT_FALSE(p.screen.input_cursor());
}

// The 28 columns read are 9 blanks before the prompt, its 17 characters and 2 blanks after it. A
// question mark or other addition by the prompt would show up there.
TEST_F(PromptTest, PromptPrintedUnchangedAtTheCursor) {
    p.screen.set_cursor(3, 10);
    host.type("\n");
    p.keyboard.prompt_line("Operation MODE = ");
    EXPECT_EQ(p.screen.read_text(3, 1, 28), "         Operation MODE =   ");
}

// ---- soft-key texts ----

struct SoftCase {
    const char* name;
    const char* soft;  // the text of F1
    // The keys pressed at the prompt, among them F1, which stands for the soft text.
    std::vector<Key> keys;
    const char* line;
};

void PrintTo(const SoftCase& c, std::ostream* os) {
    *os << c.name;
}

// The carriage return inside a soft text ends the line just as Enter does; without one the prompt
// reads on. Editing characters work too: in "ab\bc\r" the b is rubbed out and the line is "ac".
const SoftCase kSoftCases[] = {
    {"ends_the_line", "1\r", {Key::function(1)}, "1"},
    {"menu_label", "F3:C  \r", {Key::function(1)}, "F3:C  "},
    {"without_return_keeps_reading", "ab", std::vector<Key>{Key::function(1)} + keys_of("c\n"),
     "abc"},
    {"after_typed_text", "9\r", keys_of("12") + std::vector<Key>{Key::function(1)}, "129"},
    {"edits_like_typing", "ab\bc\r", {Key::function(1)}, "ac"},
};

struct SoftKeyTest : PromptTest, ::testing::WithParamInterface<SoftCase> {};

TEST_P(SoftKeyTest, TypesAsIfByHand) {
    p.key_events.set_soft_key(1, GetParam().soft);
    for (const Key& k : GetParam().keys) host.press(k);
    EXPECT_EQ(p.keyboard.prompt_line(""), GetParam().line);
    EXPECT_TRUE(all_keys_read());
}

INSTANTIATE_TEST_SUITE_P(Cases, SoftKeyTest, ::testing::ValuesIn(kSoftCases),
                         orbiline::testing::CaseName());

TEST_F(PromptTest, SoftKeyAnswersANumericPrompt) {
    p.key_events.set_soft_key(1, "1\r");
    host.press(Key::function(1));
    EXPECT_EQ(p.keyboard.prompt_number("Plot mode (0,1)  =", Kind::Int16), 1);
}

// The 2 behind the carriage return must not wait for the next prompt, which would otherwise return
// "2x".
TEST_F(PromptTest, TextAfterTheReturnOfASoftKeyIsDropped) {
    p.key_events.set_soft_key(1, "1\r2");
    host.press(Key::function(1));
    EXPECT_EQ(p.keyboard.prompt_line(""), "1");
    host.type("x\n");
    EXPECT_EQ(p.keyboard.prompt_line(""), "x");
}

// Arming F2 puts its handler before its soft text: if "2\r" were typed, the prompt would return
// "2". The prompt does not run the handler either. The key press is kept until check() is called,
// which runs it once.
TEST_F(PromptTest, ArmedKeyAtAPromptTypesNothingAndRunsAtTheNextCheck) {
    int runs = 0;
    p.key_events.set_soft_key(2, "2\r");
    p.key_events.on_key(2, [&] { ++runs; });
    p.key_events.arm(2);
    host.press(Key::function(2));
    host.type("7\n");
    EXPECT_EQ(p.keyboard.prompt_line(""), "7");
    EXPECT_EQ(runs, 0);
    p.key_events.check();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace orbiline
