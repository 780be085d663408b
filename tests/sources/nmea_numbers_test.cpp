// The NMEA field reader's decimals come out exactly as the standard library's correctly rounded
// conversion gives them, for every length of digits and every place of the point: the fast path
// (digits divided by a power of ten) and the long path must both agree with from_chars.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "sources/nmea_fields.h"

namespace orbiline {
namespace {

double standard_value(const std::string& text) {
    double value = 0;
    const char* begin = text.data();
    if (*begin == '+') ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc{}) << text;
    EXPECT_EQ(end, text.data() + text.size()) << text;
    return value;
}

void expect_same(const std::string& text) {
    double value = -1;
    ASSERT_TRUE(read_decimal(text, value)) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value),
              std::bit_cast<std::uint64_t>(standard_value(text)))
        << text << " read as " << value;
}

TEST(NmeaNumbers, FieldsOfRealSentencesReadAsTheStandardConversion) {
    for (const char* text : {"4807.038",
                             "01131.000",
                             "3723.2475",
                             "12158.3416",
                             "0.94",
                             "545.4",
                             "46.9",
                             "-34.2",
                             "022.4",
                             "084.4",
                             "0.1",
                             "0.3",
                             "0.7",
                             "12.",
                             ".5",
                             "-0",
                             "0000.00000000",
                             "4140.88542817",
                             "9999.999999999999",
                             "123456789012345",
                             "1234567890123456",
                             "0.123456789012345678"})
        expect_same(text);
}

// Random digit strings of 1 to 20 digits, the point anywhere or nowhere, with or without a sign.
TEST(NmeaNumbers, AnyDigitsAndPointReadAsTheStandardConversion) {
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> digit('0', '9'), length(1, 20), sign(0, 2);
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        const int digits = length(random);
        for (int i = 0; i < digits; ++i) text += static_cast<char>(digit(random));
        const int point = std::uniform_int_distribution<int>(-1, digits)(random);
        if (point >= 0) text.insert(static_cast<std::size_t>(point), 1, '.');
        if (const int s = sign(random); s != 0) text.insert(0, 1, s == 1 ? '-' : '+');
        expect_same(text);
        if (HasFailure()) return;
    }
}

TEST(NmeaNumbers, NotAPlainDecimalIsRefused) {
    for (const char* text : {"", "-", ".", "1.2.3", "1e5", " 1", "1 ", "0x10", "--1", "1-"}) {
        double value = 7;
        EXPECT_FALSE(read_decimal(text, value)) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace orbiline
