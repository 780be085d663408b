// The key script: its grammar and when its keys are handed over.
#include "platform/keyscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/case_name.h"

namespace orbiline {
namespace {

using Step = KeyScript::Step;

// These helpers build the expected steps. Steps are compared whole, so members a kind does not use
// must equal what the parser leaves there: 0 for the number of a key press, a default key for at
// and wait.
Step press(const Key& key) {
    return {Step::Press, key, 0};
}
Step ch(char c) {
    return press(Key::character(c));
}
Step fkey(int n) {
    return press(Key::function(n));
}
Step at(std::int64_t n) {
    return {Step::AtSentence, {}, n};
}
Step wait(std::int64_t ms) {
    return {Step::WaitMs, {}, ms};
}

struct GoodCase {
    const char* name;
    // The script once C++ has removed its own escapes, so two backslashes here are one in the
    // script.
    const char* script;
    std::vector<Step> steps;
};

void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

// Inside quotes a backslash escapes just a quote or another backslash; before G or x it stands for
// itself, so a path needs no doubling. A quoted text becomes one press per character, and an empty
// one gives no step.
const GoodCase kGoodCases[] = {
    {"empty", "", {}},
    {"only_blanks", " \t\n ", {}},
    {"function_keys", "F1 F10", {fkey(1), fkey(10)}},
    {"names_in_any_case", "f3 ENTER backspace Esc", {fkey(3), ch('\r'), ch('\b'), ch('\x1b')}},
    {"text", "\"ab\"", {ch('a'), ch('b')}},
    {"text_with_blank", "\"a b\"", {ch('a'), ch(' '), ch('b')}},
    {"escaped_quote_and_backslash",
     "\"a\\\"b\\\\c\"",
     {ch('a'), ch('"'), ch('b'), ch('\\'), ch('c')}},
    {"other_backslash_is_itself",
     "\"C:\\GPS\\x\"",
     {ch('C'), ch(':'), ch('\\'), ch('G'), ch('P'), ch('S'), ch('\\'), ch('x')}},
    {"empty_text", "\"\" F2", {fkey(2)}},
    {"timing", "at:3 F8 wait:250 e", {at(3), fkey(8), wait(250), ch('e')}},
    {"timing_in_any_case", "AT:0 WAIT:0", {at(0), wait(0)}},
    {"single_characters", "Q 3 \\", {ch('Q'), ch('3'), ch('\\')}},
    {"line_ends_separate", "F1\n\t F2\r\n", {fkey(1), fkey(2)}},
    {"text_then_enter", "\"10\" Enter", {ch('1'), ch('0'), ch('\r')}},
};

struct GoodScriptTest : ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodScriptTest, Steps) {
    EXPECT_EQ(KeyScript::parse(GetParam().script).steps(), GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoodScriptTest, ::testing::ValuesIn(kGoodCases),
                         orbiline::testing::CaseName());

struct BadCase {
    const char* name;
    const char* script;
    // The text the error must name, exactly as it stands in the script, with its opening quote.
    const char* token;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

// A bad word ends at the next blank, so the Enter after "ab"cd is not part of the token. An
// unclosed quote runs to the end of the script, blanks included. Function keys go from F1 to F10
// without leading zeros, and numbers must be whole, not negative and small enough to hold.
const BadCase kBadCases[] = {
    {"unknown_word", "F1 hello F2", "hello"},
    {"f11", "F11", "F11"},
    {"f0", "F0", "F0"},
    {"leading_zero", "F01", "F01"},
    {"misspelt_name", "Enterr", "Enterr"},
    {"at_without_number", "at: F1", "at:"},
    {"at_with_word", "at:x", "at:x"},
    {"at_negative", "at:-1", "at:-1"},
    {"at_too_large", "at:99999999999999999999", "at:99999999999999999999"},
    {"wait_with_fraction", "wait:1.5", "wait:1.5"},
    {"unterminated_quote", "F1 \"abc def", "\"abc def"},
    {"escaped_last_quote", "\"abc\\\"", "\"abc\\\""},
    {"word_glued_to_text", "\"ab\"cd Enter", "\"ab\"cd"},
};

struct BadScriptTest : ::testing::TestWithParam<BadCase> {};

TEST_P(BadScriptTest, NamesTheBadToken) {
    try {
        KeyScript::parse(GetParam().script);
        // Without this a script that parses would pass the test, since the checks sit in the catch
        // block.
        FAIL() << "no error";
    } catch (const KeyScriptError& e) {
        EXPECT_EQ(e.token(), GetParam().token);
        EXPECT_EQ(std::string(e.what()), std::string("bad key script token: ") + GetParam().token);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadScriptTest, ::testing::ValuesIn(kBadCases),
                         orbiline::testing::CaseName());

// ---- delivery ----

struct Call {
    std::int64_t sentences;
    std::int64_t now_ms;
    const char* delivered;  // the characters handed over by this call
};

struct DeliveryCase {
    const char* name;
    const char* script;
    std::vector<Call> calls;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) {
    *os << c.name;
}

// A wait counts from the call that reached it. In the first case, b is handed over at 6000, so c
// is due at 6100 and not yet at 6099. The call at 5000 has handled one sentence, the mark needs
// two, and the time spent there does not count. In waits_add_up the second wait starts when the
// first ends, so y comes at 20.
const DeliveryCase kDeliveryCases[] = {
    {"wait_after_a_mark_counts_from_its_keys",
     "a at:2 b wait:100 c",
     {{0, 1000, "a"}, {1, 5000, ""}, {2, 6000, "b"}, {2, 6099, ""}, {2, 6100, "c"}}},
    {"wait_right_after_a_mark_counts_from_it",
     "at:1 wait:100 c",
     {{0, 0, ""}, {1, 5000, ""}, {1, 5099, ""}, {1, 5100, "c"}}},
    {"sentence_mark_already_passed", "at:3 x", {{7, 0, "x"}}},
    {"leading_wait_counts_from_the_first_call",
     "wait:50 x",
     {{0, 1000, ""}, {0, 1049, ""}, {0, 1050, "x"}}},
    {"waits_add_up", "wait:10 wait:10 y", {{0, 0, ""}, {0, 10, ""}, {0, 20, "y"}}},
    {"all_before_the_first_mark_at_once", "a b \"cd\" at:1", {{0, 0, "abcd"}}},
};

struct DeliveryTest : ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryTest, KeysArriveWhenDue) {
    // One script serves all the calls of a case, because it keeps its place and the start of a
    // wait between them.
    KeyScript script = KeyScript::parse(GetParam().script);
    for (const Call& call : GetParam().calls) {
        // Emptied for each call, so a key handed over twice or too early shows at the call that
        // did it. Only the character is recorded, so these scripts use character keys alone.
        std::string delivered;
        script.deliver_due(call.sentences, call.now_ms,
                           [&](const Key& k) { delivered.push_back(k.ch); });
        EXPECT_EQ(delivered, call.delivered) << "at " << call.now_ms << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeliveryTest, ::testing::ValuesIn(kDeliveryCases),
                         orbiline::testing::CaseName());

// Stalled means that nothing but more sentences can move the script on. With a still due it is not
// stalled; once a is gone, the mark at 2 stalls it at 1 but not at 2. A finished script is
// exhausted, not stalled.
TEST(KeyScriptState, StalledOnlyBeforeAnUnreachedSentenceMark) {
    KeyScript script = KeyScript::parse("a at:2 b");
    const auto ignore = [](const Key&) {};
    EXPECT_FALSE(script.stalled(0));  // a is due
    script.deliver_due(0, 0, ignore);
    EXPECT_TRUE(script.stalled(1));
    EXPECT_FALSE(script.stalled(2));
    script.deliver_due(2, 0, ignore);
    EXPECT_TRUE(script.exhausted());
    EXPECT_FALSE(script.stalled(2));
    EXPECT_TRUE(KeyScript().exhausted());
}

}  // namespace
}  // namespace orbiline
