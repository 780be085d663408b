/*
 * Checks the text side of a serial port without opening one. parse_serial_options turns an option
 * string into line settings or raises error 64, and tables of good and bad strings cover both
 * outcomes. MarkDecoder takes the terminal driver's marks out of received bytes. Its cases come as
 * two reads, because a mark can be cut anywhere between them.
 */
#include "platform/serial_options.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_of.h"
#include "platform/serial_marks.h"

namespace orbiline {
namespace {

// The option string, followed by the settings expected from it, including those the string leaves
// to their defaults.
struct GoodOptions {
    const char* text;
    int baud;
    char parity;
    int data_bits;
    int stop_bits;
    bool text_mode;
    int receive_buffer;
};

class AcceptedOptions : public ::testing::TestWithParam<GoodOptions> {};

TEST_P(AcceptedOptions, GiveTheLineSettings) {
    const GoodOptions& c = GetParam();
    SerialOptions o = parse_serial_options(c.text);
    EXPECT_EQ(o.baud, c.baud);
    EXPECT_EQ(o.parity, c.parity);
    EXPECT_EQ(o.data_bits, c.data_bits);
    EXPECT_EQ(o.stop_bits, c.stop_bits);
    EXPECT_EQ(o.text_mode, c.text_mode);
    EXPECT_EQ(o.receive_buffer, c.receive_buffer);
}

// Fields left empty or out take the defaults, which ":" alone shows in full: 9600, N, 8, 1, text
// mode and a buffer of 2048. In ":19200,,,2" parity and data bits are empty while the stop bits
// are still read from the fourth place. Small letters are accepted, and the parity comes back as a
// capital.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceptedOptions,
    ::testing::Values(GoodOptions{":9600,N,8,1,ASC,CD0,CS0,DS0,RB2048,RS,OP10000", 9600, 'N', 8, 1,
                                  true, 2048},
                      GoodOptions{":4800,E,7,2,RB64", 4800, 'E', 7, 2, true, 64},
                      GoodOptions{":1200,o,5,1,bin", 1200, 'O', 5, 1, false, 2048},
                      GoodOptions{":19200,,,2", 19200, 'N', 8, 2, true, 2048},
                      GoodOptions{"2400,M,8,1,PE,TB512", 2400, 'M', 8, 1, true, 2048},
                      GoodOptions{":", 9600, 'N', 8, 1, true, 2048},
                      GoodOptions{":115200,N,8,1", 115200, 'N', 8, 1, true, 2048},
                      GoodOptions{":460800,N,8,1,RB2048", 460800, 'N', 8, 1, true, 2048}));

class RejectedOptions : public ::testing::TestWithParam<const char*> {};

// The string is printed on failure because these cases have no names of their own.
TEST_P(RejectedOptions, AreBadFileName) {
    EXPECT_EQ(testing::error_of([&] { parse_serial_options(GetParam()); }), 64) << GetParam();
}

// The strings fail for different reasons: values outside the accepted set, a trailing comma, an
// option given twice or against another, a blank inside, or letters among digits.
INSTANTIATE_TEST_SUITE_P(Texts, RejectedOptions,
                         ::testing::Values(":9601,N,8,1", ":9600,X,8,1", ":9600,N,9,1",
                                           ":9600,N,4,1", ":9600,N,8,3", ":9600,N,8,1,",
                                           ":9600,N,8,1,ASC,BIN", ":9600,N,8,1,RB0",
                                           ":9600,N,8,1,RB2048,RB16", ":9600,N,8,1,RBx",
                                           ":9600,N,8,1,CD99999", ":9600,N,8,1,LOUD",
                                           ":9600, N,8,1", ":96OO,N,8,1", ":9600,NN,8,1",
                                           ":921600,N,8,1", ":65536,N,8,1"));

// The terminal driver's marks: 0377 0 c for a damaged character, 0377 0 0 for a break,
// 0377 0377 for a real 0377.
struct MarkCase {
    const char* what;
    std::string first;
    std::string second;  // the next read
    std::string chars;
    bool line_error;
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, AreTakenApart) {
    // One decoder serves both reads, since it has to remember a mark that the first read leaves
    // unfinished.
    MarkDecoder decoder;
    std::string out;
    bool line_error = false;
    for (const std::string& part : {GetParam().first, GetParam().second}) {
        // The output can be one character longer than the input: a 0377 held back from the first
        // read comes out together with the c of the second.
        std::string buf(part.size() + 1, '\0');
        std::size_t n = decoder.decode(reinterpret_cast<const unsigned char*>(part.data()),
                                       part.size(), buf.data(), line_error);
        out.append(buf.data(), n);
    }
    EXPECT_EQ(out, GetParam().chars);
    EXPECT_EQ(line_error, GetParam().line_error);
}

using std::string_literals::operator""s;
// Strings with zero bytes need the s suffix, since a plain literal would be cut at the first zero.
// A damaged character is dropped along with its mark, so 'a', 0377, 0, 'x', 'b' gives "ab" and
// sets the error flag.
INSTANTIATE_TEST_SUITE_P(
    Streams, Marks,
    ::testing::Values(MarkCase{"plain", "SONY\r", "\n", "SONY\r\n", false},
                      MarkCase{"real_0377", "a\377\377b", "", "a\377b", false},
                      MarkCase{"real_0377_split", "a\377", "\377b", "a\377b", false},
                      MarkCase{"damaged_char", "a\377\0xb"s, "", "ab", true},
                      MarkCase{"break", "a\377\0\0b"s, "", "ab", true},
                      MarkCase{"mark_split", "a\377"s, "\0xb"s, "ab", true},
                      MarkCase{"mark_split_late", "a\377\0"s, "xb"s, "ab", true},
                      MarkCase{"lone_0377_then_char", "\377", "c", "\377c", false}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace orbiline
