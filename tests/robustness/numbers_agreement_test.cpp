// The number helpers agree with the plain ways of doing the same: numeric_value with the C
// library's reading of a decimal text, round_half_even with the whole part and the parity of a
// half, over many values of every size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/numbers.h"

namespace orbiline {
namespace {

// A decimal text as the receiver and the user write them: blanks in front, a sign, digits with
// or without a point, now and then an exponent.
std::string random_decimal(std::mt19937_64& random) {
    std::string text(random() % 4, ' ');  // fields are often padded in front
    if (random() % 3 == 0) text += random() % 2 ? '-' : '+';
    const int digits = 1 + static_cast<int>(random() % 22);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int i = 0; i < digits; ++i) {
        if (i == point) text += '.';
        text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 == 0) {
        text += 'E';
        if (random() % 2) text += '-';
        text += std::to_string(random() % 40);
    }
    return text;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(NumberAgreement, NumericValueReadsDecimalsAsTheCLibraryDoes) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        const std::string text = random_decimal(random);
        double expected = std::strtod(text.c_str(), nullptr);
        if (expected == 0) expected = 0;  // no negative zero
        ASSERT_TRUE(same_bits(numeric_value(text), expected))
            << text << ": " << numeric_value(text) << " against " << expected;
    }
}

// Round half to even written the long way: the whole part, and a half goes to the even side.
double rounded_the_long_way(double v) {
    const double below = std::floor(v);
    const double rest = v - below;
    if (rest > 0.5) return below + 1;
    if (rest < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

TEST(NumberAgreement, RoundHalfEvenAgreesWithTheWholePartAndParity) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1, 1);
    const double specials[] = {0.5,
                               -0.5,
                               1.5,
                               -1.5,
                               2.5,
                               -2.5,
                               0.0,
                               -0.0,
                               0.49999999999999994,
                               -0.3,
                               4503599627370495.5,
                               4503599627370497.0,
                               1e300,
                               -1e300,
                               32767.5,
                               -32768.5};
    for (double v : specials)
        EXPECT_TRUE(same_bits(round_half_even(v), rounded_the_long_way(v))) << v;
    for (int i = 0; i < 200000; ++i) {
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 70) - 10);
        double v = unit(random) * scale;
        if (i % 3 == 0) v = std::floor(v) + 0.5;  // halves, where the rule matters
        ASSERT_TRUE(same_bits(round_half_even(v), rounded_the_long_way(v))) << v;
    }
    EXPECT_TRUE(std::isnan(round_half_even(std::nan(""))));
    EXPECT_EQ(round_half_even(INFINITY), INFINITY);
}

}  // namespace
}  // namespace orbiline
