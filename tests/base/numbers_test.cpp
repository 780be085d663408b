/*
 * Checks the number helpers: reading a number from text, rounding and narrowing to 16 bits, and
 * writing a float or double as text. Many tests walk a table of inputs and expected results and
 * print the input on failure, so the bad row can be found; the reading cases run as a
 * parameterised suite, one test each. EXPECT_DOUBLE_EQ, which allows a few units in the last
 * place, is used only for parsed values.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/errors.h"

namespace orbiline {
namespace {

struct ValueCase {
    std::string_view text;
    double expected;
};

class NumericValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(NumericValue, ReadsTheNumberTheTextSpells) {
    const ValueCase& c = GetParam();
    EXPECT_DOUBLE_EQ(numeric_value(c.text), c.expected) << "text: \"" << c.text << "\"";
}

// A text without a number reads as 0, the same as "0" itself, so the result alone cannot tell them
// apart. &17 is octal even without the O and gives 8 + 7 = 15, while &18 stops at the 8, which is
// no octal digit, and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValue,
    ::testing::Values(
        // plain numbers and signs
        ValueCase{"0", 0}, ValueCase{"123", 123}, ValueCase{"-45", -45}, ValueCase{"+7", 7},
        ValueCase{"3.25", 3.25}, ValueCase{".5", 0.5}, ValueCase{"-.75", -0.75},
        ValueCase{"12.", 12},
        // blanks, tabs and line feeds are ignored anywhere, even inside the digits
        ValueCase{"  42", 42}, ValueCase{"1 2 3", 123}, ValueCase{"\t-\n3 . 5", -3.5},
        ValueCase{"0035", 35}, ValueCase{"  0.00125", 0.00125},
        // exponents with E or D, either case, with and without sign
        ValueCase{"1E3", 1000}, ValueCase{"2.5e-2", 0.025}, ValueCase{"1D2", 100},
        ValueCase{"4d+1", 40}, ValueCase{"1 E 2", 100}, ValueCase{"3E", 3}, ValueCase{"3E-", 3},
        ValueCase{"7Ex", 7},
        // reading stops at the first character that cannot continue the number
        ValueCase{"12AB", 12}, ValueCase{"1.2.3", 1.2}, ValueCase{"5-3", 5}, ValueCase{"-1-", -1},
        ValueCase{"3,5", 3},
        // hexadecimal and octal
        ValueCase{"&H1F", 31}, ValueCase{"&hff", 255}, ValueCase{"&O17", 15}, ValueCase{"&17", 15},
        ValueCase{"&18", 1}, ValueCase{"&H", 0}, ValueCase{"&HG", 0}, ValueCase{" & H 1 0", 16},
        // texts that spell no number
        ValueCase{"", 0}, ValueCase{"   ", 0}, ValueCase{"ABC", 0}, ValueCase{"-", 0},
        ValueCase{".", 0}, ValueCase{"+.", 0}, ValueCase{"E5", 0}, ValueCase{"--5", 0},
        ValueCase{"*****", 0}));

TEST(NumericValueLimits, LongDigitRunsKeepTheirScale) {
    // These 61 digits do not fit a 64-bit integer, so digits beyond the precision still have to
    // count towards the power of ten. In the fraction below, 50 zeros put the 25 at 25e-52, which
    // is 2.5e-51.
    const std::string many_digits = "1" + std::string(60, '0');
    EXPECT_DOUBLE_EQ(numeric_value(many_digits), 1e60);
    const std::string many_fraction = "0." + std::string(50, '0') + "25";
    EXPECT_DOUBLE_EQ(numeric_value(many_fraction), 2.5e-51);
    EXPECT_DOUBLE_EQ(numeric_value("3.14159265358979323846264338327950288"), 3.141592653589793);
}

TEST(NumericValueLimits, HugeAndTinyExponentsStayFiniteAndNeverThrow) {
    EXPECT_EQ(numeric_value("1E999999999999"), std::numeric_limits<double>::max());
    EXPECT_EQ(numeric_value("-1E400"), -std::numeric_limits<double>::max());
    EXPECT_EQ(numeric_value("1E-999999999"), 0.0);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit has to be read to show that "-0"
    // gives a plain zero.
    EXPECT_FALSE(std::signbit(numeric_value("-0")));
}

TEST(NumericValueLimits, ReadsOnlyWithinTheGivenView) {
    // The views end before the array does: reading on to the terminator would give 12345 for the
    // first and 45 for the empty one.
    const char text[] = "12345";
    EXPECT_DOUBLE_EQ(numeric_value(std::string_view(text, 2)), 12);
    EXPECT_DOUBLE_EQ(numeric_value(std::string_view(text + 3, 0)), 0);
}

struct RoundCase {
    double value;
    double nearest;
};

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // 32767.5 goes to the even 32768, which shows that this function does not narrow to 16 bits.
    // For -0.5 either sign of zero passes.
    const RoundCase cases[] = {{0.5, 0},      {1.5, 2},   {2.5, 2},     {-0.5, 0},
                               {-1.5, -2},    {-2.5, -2}, {2.4999, 2},  {2.5001, 3},
                               {-2.5001, -3}, {7, 7},     {1e17, 1e17}, {32767.5, 32768}};
    for (const RoundCase& c : cases) {
        EXPECT_EQ(round_half_even(c.value), c.nearest) << c.value;
    }
}

TEST(ToInt16, TakesTheNearestAndRejectsOverflow) {
    EXPECT_EQ(to_int16(2.5), 2);
    EXPECT_EQ(to_int16(-3.5), -4);
    EXPECT_EQ(to_int16(32767.4), 32767);
    // The range is judged after rounding: -32768.5 goes to the even -32768 and fits, whereas
    // 32767.5 in the loop below goes to 32768 and overflows.
    EXPECT_EQ(to_int16(-32768.5), -32768);
    for (double bad : {32767.5, -32768.6, 1e10, std::nan("")}) {
        // A try block instead of EXPECT_THROW, because the number in the error is checked too;
        // ADD_FAILURE lets the remaining values run.
        try {
            to_int16(bad);
            ADD_FAILURE() << "no overflow for " << bad;
        } catch (const ChannelError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    }
}

TEST(ToInt16Saturated, HoldsOutOfRangeValuesAtTheLimits) {
    // Where to_int16 throws, this one holds: 32767.5 rounds to 32768 and is kept at 32767, and
    // NaN, which has no nearest integer, gives 0.
    const RoundCase cases[] = {{1e9, 32767},
                               {-1e9, -32768},
                               {32767.5, 32767},
                               {12.5, 12},
                               {-12.5, -12},
                               {std::numeric_limits<double>::infinity(), 32767},
                               {-std::numeric_limits<double>::infinity(), -32768},
                               {std::nan(""), 0}};
    for (const RoundCase& c : cases) {
        EXPECT_EQ(to_int16_saturated(c.value), c.nearest) << c.value;
    }
}

TEST(WholePart, IsTheLargestIntegerNotAbove) {
    EXPECT_EQ(whole_part(2.7), 2);
    // Dropping the fraction would give -2 here; the floor is -3.
    EXPECT_EQ(whole_part(-2.2), -3);
    EXPECT_EQ(whole_part(-3), -3);
    EXPECT_EQ(whole_part(0.999), 0);
}

struct FloatTextCase {
    float value;
    std::string_view text;
};

TEST(PlainNumberTextFloat, SevenSignificantDigitsWithoutTrailingZeros) {
    // A blank stands where a minus sign would, and the zero before the point is dropped. Eight
    // digits before the point bring the exponent form: 9999999 stays plain, while 12345678 is
    // rounded to seven digits as 1.234568E+07.
    const FloatTextCase cases[] = {{100, " 100"},
                                   {1075, " 1075"},
                                   {1127.5f, " 1127.5"},
                                   {0, " 0"},
                                   {-0.0f, " 0"},
                                   {-12.25f, "-12.25"},
                                   {1234567, " 1234567"},
                                   {0.1f, " .1"},
                                   {-0.5f, "-.5"},
                                   {1.0f / 3, " .3333333"},
                                   {2.0f / 3, " .6666667"},
                                   {123456.7f, " 123456.7"},
                                   {9999999.f, " 9999999"},
                                   {1e7f, " 1E+07"},
                                   {12345678.f, " 1.234568E+07"},
                                   {0.0001f, " .0001"},
                                   {1.5e-8f, " 1.5E-08"},
                                   {45296.11f, " 45296.11"}};
    for (const FloatTextCase& c : cases) {
        EXPECT_EQ(plain_number_text(c.value), c.text) << c.value;
    }
}

TEST(PlainNumberTextFloat, SpeedHalfScaleLabelIsTheLastThreeCharacters) {
    const struct {
        float full_scale;
        std::string_view label;
    } cases[] = {{200, "100"}, {150, "075"}, {255, "7.5"}, {300, "150"}, {50, "025"}};
    for (const auto& c : cases) {
        // Adding 1000 keeps the leading zeros: 150 / 2 + 1000 is 1075, whose last three characters
        // are 075. For 255 the sum is 1127.5 and the point takes one of the three places.
        const std::string text = plain_number_text(c.full_scale / 2 + 1000);
        EXPECT_EQ(text.substr(text.size() - 3), c.label) << c.full_scale;
    }
}

struct DoubleTextCase {
    double value;
    std::string_view text;
};

TEST(PlainNumberTextDouble, SixteenDigitsOfTheExactExpansionRoundedHalfUp) {
    // The limit for the plain form is 16 digits before the point: 9999999999999998 stays plain,
    // while 1e16 has 17 and takes the exponent form, with D where a float has E.
    const DoubleTextCase cases[] = {
        // the float nearest 45296.11 widened exactly, then 100000 added
        {static_cast<double>(45296.11f) + 100000, " 145296.109375"},
        {static_cast<double>(0.25f) + 100000, " 100000.25"},
        {100000, " 100000"},
        {186399.99, " 186399.99"},
        {0.1, " .1"},  // exact expansion .1000000000000000055511... cut to 16 digits
        {1.0 / 3, " .3333333333333333"},
        // .66666666666666662965...: the seventeenth digit 2 leaves the sixteenth alone
        {2.0 / 3, " .6666666666666666"},
        // the seventeenth digit is exactly 5 at the cut: raised, not made even
        {1234567890123456.5, " 1234567890123457"},
        {1234567890123455.5, " 1234567890123456"},
        {-2.5, "-2.5"},
        // 1e-7 is .0000000999999999999999954748...: the raise carries through every nine
        {1e-7, " .0000001"},
        {0, " 0"},
        {1e16, " 1D+16"},
        {9999999999999998.0, " 9999999999999998"}};
    for (const DoubleTextCase& c : cases) {
        EXPECT_EQ(plain_number_text(c.value), c.text) << c.value;
    }
}

TEST(PlainNumberText, NonFiniteValuesGiveAWordInsteadOfGarbage) {
    EXPECT_EQ(plain_number_text(std::numeric_limits<double>::infinity()), " Inf");
    EXPECT_EQ(plain_number_text(-std::numeric_limits<float>::infinity()), "-Inf");
    EXPECT_EQ(plain_number_text(std::nanf("")), " NaN");
}

}  // namespace
}  // namespace orbiline
