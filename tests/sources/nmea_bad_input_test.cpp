// Bad input among good sentences: nothing of a bad line is applied, nothing crashes, and the
// epochs around it come out as if it had never been sent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sources/nmea.h"
#include "sources/nmea_test_lines.h"

namespace orbiline {
namespace {

using testing::sentence;
using Outcome = NmeaDecoder::Outcome;

// One epoch as a receiver sends it: seven sentences, the GLL last, which completes the epoch. The
// two GSV parts list eight satellites, five of them used by the GSA. Only the time differs between
// cycles.
std::vector<std::string> cycle(const std::string& time) {
    return {
        sentence("GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"),
        sentence("GPVTG,084.4,T,,M,022.4,N,041.5,K,A"),
        sentence("GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
        sentence("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"),
        sentence("GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45"),
        sentence("GPGSV,2,2,08,04,10,100,30,05,20,200,35,09,30,300,40,24,50,050,44"),
        sentence("GPGLL,4807.038,N,01131.000,E," + time + ",A,A"),
    };
}

// Four cycles; `extra` goes in the third, after its GGA.
std::vector<std::string> drive(const std::string& extra) {
    // An empty extra adds no line, so drive("") is the undisturbed run the others are compared
    // with.
    std::vector<std::string> lines;
    for (const char* time : {"123519", "123520", "123521", "123522"}) {
        for (const std::string& line : cycle(time)) {
            lines.push_back(line);
            // The type stands at index 3, after "$GP". At this point the epoch is half built and
            // its GSA, GSV and GLL are still to come, so a bad line that reset or changed it would
            // show in the third report.
            if (!extra.empty() && time == std::string("123521") && line.find("GGA") == 3) {
                lines.push_back(extra);
            }
        }
    }
    return lines;
}

// The line must end in its two checksum digits; they are replaced and the "*" stays.
std::string with_checksum(const std::string& line, const std::string& checksum) {
    return line.substr(0, line.size() - 2) + checksum;
}

// "00" is wrong for any sentence except one whose checksum is "00", which gets "01".
std::string wrong_checksum(const std::string& line) {
    const std::string good = line.substr(line.size() - 2);
    return with_checksum(line, good == "00" ? "01" : "00");
}

// `outcome` is what take_line must return. In the table, `dropped` goes with sentences of a kind
// the decoder reads but must refuse, `skipped` with lines it doesn't read at all.
struct BadLine {
    const char* name;
    std::string line;
    Outcome outcome;
};

// A good sentence at the third cycle's time, but with latitude 4807.040 where the cycles have
// 4807.038, so that a damaged copy taken by mistake would change the epoch. It must stay above
// kBadLines, which is built from it: objects of one file are initialised in order.
const std::string kGga = sentence("GPGGA,123521,4807.040,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// Rows with a bad value go through sentence(), so their checksum is right and the value alone must
// get them refused: 9507.038 is 95 degrees, 4875.038 is 75 minutes. Cutting one character from
// kGga leaves half a checksum, cutting three removes it with its "*". The binary rows give their
// length because a string made from a plain literal would end at the first zero byte.
const BadLine kBadLines[] = {
    {"truncated", kGga.substr(0, 30), Outcome::dropped},
    {"cut_in_checksum", kGga.substr(0, kGga.size() - 1), Outcome::dropped},
    {"wrong_checksum", wrong_checksum(kGga), Outcome::dropped},
    {"no_checksum", kGga.substr(0, kGga.size() - 3), Outcome::dropped},
    {"checksum_not_hex", with_checksum(kGga, "G1"), Outcome::dropped},
    {"latitude_95", sentence("GPGGA,123521,9507.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
     Outcome::dropped},
    {"minutes_75", sentence("GPGGA,123521,4875.038,N,01131.000,E,1,08,0.9,545.4,M,,M,,"),
     Outcome::dropped},
    {"longitude_181", sentence("GPGLL,4807.038,N,18100.000,E,123521,A,A"), Outcome::dropped},
    {"negative_speed", sentence("GPRMC,123521,A,4807.040,N,01131.000,E,-022.4,084.4,230394,,"),
     Outcome::dropped},
    {"course_400", sentence("GPVTG,400.0,T,,M,022.4,N,041.5,K,A"), Outcome::dropped},
    {"hour_25", sentence("GPRMC,253521,A,4807.040,N,01131.000,E,022.4,084.4,230394,,"),
     Outcome::dropped},
    {"day_32", sentence("GPRMC,123521,A,4807.040,N,01131.000,E,022.4,084.4,320394,,"),
     Outcome::dropped},
    {"bad_hemisphere", sentence("GPGLL,4807.038,X,01131.000,E,123521,A,A"), Outcome::dropped},
    {"latitude_alone", sentence("GPGLL,4807.038,N,,,123521,A,A"), Outcome::dropped},
    {"letters_in_number", sentence("GPGGA,123521,48O7.038,N,01131.000,E,1,08,0.9,5,M,,M,,"),
     Outcome::dropped},
    {"empty_rmc", sentence("GPRMC,,,,,,,,,,,,"), Outcome::dropped},
    {"empty_gsa_mode_0", sentence("GPGSA,A,0,,,,,,,,,,,,,,,"), Outcome::dropped},
    {"gsv_part_past_end", sentence("GPGSV,2,3,08,01,40,083,46"), Outcome::dropped},
    {"gsv_elevation_95", sentence("GPGSV,1,1,01,07,95,083,46"), Outcome::dropped},
    {"gsv_snr_120", sentence("GPGSV,1,1,01,07,45,083,120"), Outcome::dropped},
    {"control_character", sentence("GPGGA,123521,4807.040,N,01131.000,E,1,08,0.9,5\x01,M,,M,,"),
     Outcome::dropped},
    {"merged_cut_short", "$GPGSA,A,3,04*2D$GPRMC,123521,A,4807.0", Outcome::dropped},
    {"megabyte_line", "$GPGGA," + std::string(1 << 20, '1'), Outcome::skipped},
    {"binary_packet", std::string("\xB5\x62\x01\x07\x5C\x00\x24\x47\x50\x00\xFF", 11),
     Outcome::skipped},
    {"binary_after_dollar", std::string("$\x00\xFF\x10GPGGA", 9), Outcome::skipped},
    {"talker_not_read", sentence("GIGGA,123521,4807.040,N,01131.000,E,1,08,0.9,5,M,,M,,"),
     Outcome::skipped},
    {"proprietary", sentence("PUBX,00,123521.00,4807.040,N,01131.000,E"), Outcome::skipped},
    {"type_not_read", sentence("GPTXT,01,01,02,ANTSTATUS=OK"), Outcome::skipped},
    {"ais", "!AIVDM,1,1,,A,13aEOK?P00PD2wVMdLDRhgvL289?,0*26", Outcome::skipped},
    {"lone_dollar", "$", Outcome::skipped},
    {"empty_line", "", Outcome::skipped},
};

// GoogleTest finds this by the type's namespace and prints the name in place of the raw bytes of
// the struct.
void PrintTo(const BadLine& bad, std::ostream* out) {
    *out << bad.name;
}

class NmeaBadInput : public ::testing::TestWithParam<BadLine> {};

// Each line is tried twice: alone on a new decoder for its outcome, then inside a drive, whose
// reports must equal those of the clean one.
TEST_P(NmeaBadInput, NothingApplied) {
    const BadLine& bad = GetParam();
    NmeaDecoder alone;
    FixReport untouched;
    // A mark: no line in the table has hour 7, so a report that was written to would show it.
    untouched.hour = 7;
    EXPECT_EQ(alone.take_line(bad.line, untouched), bad.outcome);
    EXPECT_EQ(untouched.hour, 7);

    const testing::Decoding clean = testing::decode_lines(drive(""));
    const testing::Decoding with_bad = testing::decode_lines(drive(bad.line));
    // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(with_bad.epochs.size(), clean.epochs.size());
    for (std::size_t k = 0; k < clean.epochs.size(); ++k) {
        EXPECT_TRUE(testing::same_report(with_bad.epochs[k], clean.epochs[k])) << "epoch " << k;
    }
}

// GoogleTest allows letters, digits and underscores in these names and wants each one unique,
// which binds the names in kBadLines.
std::string bad_name(const ::testing::TestParamInfo<BadLine>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, NmeaBadInput, ::testing::ValuesIn(kBadLines), bad_name);

// A GSV claiming 99 parts gives the satellites it has and never ends its group; the cycle still
// completes on its own last sentence.
TEST(NmeaBadInput, GsvOf99Parts) {
    const testing::Decoding clean = testing::decode_lines(drive(""));
    // Satellite 31 is not among the cycle's eight, so it can only add to the count. The line comes
    // before the cycle's own GSV group.
    const std::vector<std::string> lines = drive(sentence("GPGSV,99,1,99,31,45,083,22"));
    const testing::Decoding run = testing::decode_lines(lines);
    ASSERT_EQ(run.epochs.size(), clean.epochs.size());
    const std::string gll = cycle("123521").back();
    const auto at = std::find(lines.begin(), lines.end(), gll) - lines.begin();
    EXPECT_EQ(run.outcomes[at], Outcome::epoch_complete);
    const FixReport& third = run.epochs[2];
    EXPECT_EQ(third.satellite_count, clean.epochs[2].satellite_count + 1);
}

// Every byte value on every position of a sentence: the decoder takes or refuses the line, but
// a refused line leaves the epoch as it was.
TEST(NmeaBadInput, EveryByteEverywhere) {
    // The RMC, the first sentence of a cycle.
    const std::string good = cycle("123521")[0];
    for (std::size_t at = 0; at < good.size(); ++at) {
        // Steps of 7 give 37 values from 0 to 252. Among them is 49, the character 1, which leaves
        // the first digit of the time as it was, so the intact sentence is tried too.
        for (int byte = 0; byte < 256; byte += 7) {
            std::string line = good;
            line[at] = static_cast<char>(byte);
            // A new decoder for each line, so that nothing taken from one variant reaches the
            // next.
            NmeaDecoder decoder;
            FixReport epoch;
            epoch.hour = 7;
            const Outcome outcome = decoder.take_line(line, epoch);
            // Holds for accepted lines too: one RMC doesn't complete an epoch, and until then the
            // caller's report is not written.
            EXPECT_NE(outcome, Outcome::epoch_complete);
            EXPECT_EQ(epoch.hour, 7);
        }
    }
}

}  // namespace
}  // namespace orbiline
