/*
 * Tests the two steps that take a receiver line apart: deciding whether a line is a receiver
 * sentence at all, and cutting it into numbered fields by character position. The first is checked
 * with a table of lines, the second with one full-length line and two short ones.
 */
#include "control/sentence.h"

#include <gtest/gtest.h>

#include <string>

namespace orbiline {
namespace {

struct AcceptCase {
    const char* line;
    bool accepted;
};

class Acceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(Acceptance, FollowsTheSentenceTest) {
    EXPECT_EQ(is_receiver_sentence(GetParam().line), GetParam().accepted) << GetParam().line;
}

// The results agree with reading the two characters after "SONY" as a number and accepting any but
// zero: " 1", "-1" and "7 " pass, "00", "AB" and blanks fail.
INSTANTIATE_TEST_SUITE_P(Lines, Acceptance,
                         ::testing::Values(AcceptCase{"SONY01abc", true},
                                           AcceptCase{"SONY00abc", false},
                                           AcceptCase{"sony01abc", false},
                                           AcceptCase{"SONY 1", true}, AcceptCase{"SONY-1", true},
                                           AcceptCase{"SONY7 x", true}, AcceptCase{"SONYAB", false},
                                           AcceptCase{"SONY  ", false}, AcceptCase{"SONY", false},
                                           AcceptCase{"SON", false}, AcceptCase{"SONY12", true},
                                           AcceptCase{"", false}));

TEST(CutFields, CutsByPositionAndLeavesTheRest) {
    std::string line = "SONY01";
    // Neighbouring characters differ and the pattern repeats only after 90, so a field cut one
    // column off does not match.
    for (int i = 7; i <= 120; ++i) line += static_cast<char>('!' + (i % 90));
    SentenceFields f;
    cut_fields(line, f);
    EXPECT_EQ(f[0], "SONY01");
    // substr counts from 0, so this field covers characters 7 to 19 of the line.
    EXPECT_EQ(f[1], line.substr(6, 13));
    EXPECT_EQ(f[7], line.substr(47, 13));
    EXPECT_EQ(f[11], line.substr(63, 5));
    EXPECT_EQ(f[18], line.substr(98, 5));
    EXPECT_EQ(f[22], line.substr(107, 1));
}

TEST(CutFields, ShortLineGivesShortAndEmptyFields) {
    SentenceFields f;
    cut_fields("SONY12", f);
    EXPECT_EQ(f[0], "SONY12");
    for (int k = 1; k < SentenceFields::kCount; ++k) EXPECT_TRUE(f[k].empty()) << k;
    // Cuts into the same fields again. Only 8 of the 13 characters of field 1 are there, so it is
    // short and the next is empty.
    cut_fields("SONY0196021233", f);
    EXPECT_EQ(f[1], "96021233");
    EXPECT_TRUE(f[2].empty());
}

}  // namespace
}  // namespace orbiline
