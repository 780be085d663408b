// What goes on the line: faults on demand that never swallow a sentence, NMEA with correct
// checksums, the receiver command, and the same bytes for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/sentence.h"
#include "sim/command.h"
#include "sim/faults.h"
#include "sim/nmea.h"
#include "sim/receiver.h"
#include "sim/route.h"
#include "sim/split.h"

namespace orbiline::sim {
namespace {

// Read as Unix seconds, this falls on the day that the RMC check below expects as 280296. All 200
// epochs of that test must stay on it, so a new value may need a new string there.
constexpr std::int64_t kStart = 825550200;

// Builds a fresh receiver on each call, so two calls with equal settings can be compared byte by
// byte. The seed reaches both the receiver and stream_bytes. The result holds fewer than count
// epochs when the receiver is shorter.
std::string whole_stream(const StreamSettings& s, size_t count = 400) {
    Receiver receiver({kStart, s.seed, 20}, drive(default_route(), 20));
    std::string out;
    for (size_t i = 0; i < count && i < receiver.length(); ++i)
        out += stream_bytes(s, receiver.epoch(i), i);
    return out;
}

// Lines as the program's file channel reads them: up to CR, with the LF after it consumed.
std::vector<std::string> lines_of(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t cr = bytes.find('\r', at);
        if (cr == std::string::npos) {
            // Bytes after the last CR still count as a line, while a stream that ends in CR LF
            // gives no empty line at its end.
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, cr - at));
        at = cr + 1;
        // Only an LF right after the CR is taken away; one inside a line stays part of it, so a
        // stray LF never splits a line here.
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    return lines;
}

std::vector<std::string> accepted(const std::string& bytes) {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(bytes))
        if (is_receiver_sentence(line)) out.push_back(line);
    return out;
}

TEST(Stream, EverySentenceEndsInCrLf) {
    const std::string bytes = whole_stream({});
    // A full sentence is 108 characters and CR LF makes 110, so the CRs stand at 108, 218 and so
    // on.
    EXPECT_EQ(bytes.size(), 400u * 110);
    for (size_t at = 108; at < bytes.size(); at += 110) {
        EXPECT_EQ(bytes[at], '\r');
        EXPECT_EQ(bytes[at + 1], '\n');
    }
}

TEST(Faults, JunkLinesAreNeverAcceptedAndStayOneLine) {
    for (std::uint64_t seed : {1u, 2u, 77u})
        for (size_t index = 0; index < 400; ++index)
            for (int k = 0; k < 3; ++k) {
                const std::string junk = junk_line(seed, index, k);
                // Checked first, as size() - 2 below is unsigned and would wrap round on a shorter
                // string.
                ASSERT_GE(junk.size(), 2u);
                EXPECT_EQ(junk.substr(junk.size() - 2), "\r\n");
                const std::string body = junk.substr(0, junk.size() - 2);
                EXPECT_EQ(body.find_first_of(std::string("\r\n\x1a", 3)), std::string::npos);
                EXPECT_FALSE(is_receiver_sentence(body)) << body;
            }
}

// With noise and short sentences the program still finds every sentence, in order; the short
// ones are shorter but begin like the full ones.
TEST(Faults, NoiseAndShortSentencesLoseNoSentence) {
    StreamSettings faulty;
    faulty.noise = faulty.short_lines = true;
    // Both streams use the default seed, so sentence i of one answers to sentence i of the other.
    const std::vector<std::string> clean = accepted(whole_stream({}));
    const std::string noisy_bytes = whole_stream(faulty);
    const std::vector<std::string> noisy = accepted(noisy_bytes);
    ASSERT_EQ(noisy.size(), clean.size());
    // Noise must really add lines, or the equal counts above would prove nothing.
    EXPECT_GT(lines_of(noisy_bytes).size(), clean.size() + 50);
    int shortened = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        if (noisy[i] == clean[i]) continue;
        ++shortened;
        EXPECT_GE(noisy[i].size(), 6u);
        EXPECT_LT(noisy[i].size(), 108u);
        EXPECT_EQ(clean[i].compare(0, noisy[i].size(), noisy[i]), 0);
    }
    EXPECT_GT(shortened, 10);
}

TEST(Determinism, SameSeedSameBytesOtherSeedOtherBytes) {
    StreamSettings a;
    a.noise = a.short_lines = true;
    StreamSettings b = a;
    b.seed = 2;
    EXPECT_EQ(whole_stream(a), whole_stream(a));
    EXPECT_NE(whole_stream(a), whole_stream(b));
    // Without faults the seed still changes acquisition, and so the channel letters.
    StreamSettings c;
    c.seed = 9;
    EXPECT_NE(whole_stream({}, 60), whole_stream(c, 60));
}

// Worked examples from the NMEA literature.
TEST(Nmea, ChecksumOfKnownSentences) {
    // The checksum is the XOR of the characters between $ and *, so the text is passed without
    // either.
    EXPECT_EQ(nmea_checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0x47);
    EXPECT_EQ(nmea_checksum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
              0x6A);
    EXPECT_EQ(nmea_line("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
              "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    EXPECT_EQ(nmea_line("GPTXT,P0"), "$GPTXT,P0*03\r\n");  // two digits always
}

// NMEA packs degrees and minutes into one number: 4807.038 is 48 degrees and 7.038 minutes, so 48
// + 7.038 / 60 = 48.1173, negative for S and W. An empty field would make stod throw, so the
// caller asks only for epochs with a fix.
double nmea_degrees(const std::string& text, const std::string& hemisphere) {
    const double v = std::stod(text);
    const double deg = std::floor(v / 100) + std::fmod(v, 100) / 60;
    return hemisphere == "S" || hemisphere == "W" ? -deg : deg;
}

// Each line carries a correct checksum; GGA holds the WGS-84 position of the epoch.
TEST(Nmea, LinesAreWellFormedAndHoldThePosition) {
    Receiver receiver({kStart, 1, 20}, drive(default_route(), 20));
    int checked_positions = 0;
    for (size_t i = 0; i < 200; ++i) {
        const Epoch e = receiver.epoch(i);
        for (const std::string& line : lines_of(nmea_epoch(e))) {
            if (line.empty()) continue;
            ASSERT_EQ(line[0], '$') << line;
            const size_t star = line.rfind('*');
            ASSERT_EQ(star + 3, line.size()) << line;
            EXPECT_EQ(std::stoi(line.substr(star + 1), nullptr, 16),
                      nmea_checksum(line.substr(1, star - 1)))
                << line;
            // Empty parts are kept, so a field has the same index whether or not those before it
            // are filled.
            const std::vector<std::string> f = split(line.substr(1, star - 1), ',');
            if (f[0] == "GPGGA" && e.fix) {
                // A millionth of a degree is 0.00006 minutes, so minutes rounded to three decimals
                // would not be close enough.
                EXPECT_NEAR(nmea_degrees(f[2], f[3]), e.truth.position.lat_deg, 1e-6);
                EXPECT_NEAR(nmea_degrees(f[4], f[5]), e.truth.position.lon_deg, 1e-6);
                EXPECT_EQ(std::stoi(f[7]), e.used);
                ++checked_positions;
            }
            if (f[0] == "GPGGA" && !e.fix) {
                EXPECT_EQ(f[6], "0");
            }
            if (f[0] == "GPRMC") {
                EXPECT_EQ(f[9], "280296");
            }
        }
    }
    // The exact number shows that the position checks above did run; it can change with the seed
    // or with the way the receiver gains its fix.
    EXPECT_EQ(checked_positions, 180);
}

struct CommandCase {
    std::vector<std::string> pieces;
    int letter;  // 0: none
};

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, AreFoundOnlyWhenComplete) {
    CommandReader reader;
    // Keeps the last letter found, so @SKA and then @SKB gives B. One reader takes all the pieces,
    // as a command may be spread over several calls.
    std::optional<char> got;
    for (const std::string& piece : GetParam().pieces)
        if (const auto letter = reader.feed(piece)) got = letter;
    if (GetParam().letter == 0) {
        EXPECT_FALSE(got);
    } else {
        EXPECT_EQ(got, static_cast<char>(GetParam().letter));
    }
}

// The cases that expect no letter have LF in place of CR, no letter at all, two letters, no end,
// or an LF in the middle. Noise before the @ does no harm.
INSTANTIATE_TEST_SUITE_P(
    Inputs, Commands,
    ::testing::Values(CommandCase{{"@SKA\r"}, 'A'}, CommandCase{{"@SKB\r"}, 'B'},
                      CommandCase{{"@S", "K", "A", "\r"}, 'A'}, CommandCase{{"noise@SKZ\r"}, 'Z'},
                      CommandCase{{"@SKA\n"}, 0}, CommandCase{{"@SK\r"}, 0},
                      CommandCase{{"@SKAB\r"}, 0}, CommandCase{{"@SKA"}, 0},
                      CommandCase{{"@SKA\r", "@SKB\r"}, 'B'}, CommandCase{{"@SK\nA\r"}, 0}));

}  // namespace
}  // namespace orbiline::sim
