// The NMEA decoder against the cycles of real receivers: every time one epoch, completed once,
// on its own cycle's last sentence, with the speed, course, DOP and satellites of its own cycle,
// whatever order the receiver sends its sentences in; and the values that used to cost a fix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sources/nmea.h"
#include "sources/nmea_test_lines.h"

namespace orbiline {
namespace {

using testing::decode_lines;
using testing::sentence;
using Outcome = NmeaDecoder::Outcome;

// std::to_string would write six decimals; here the caller sets how many. One decimal is enough
// for the speeds, courses and HDOPs of values_of, so a decoded value can be compared with the
// number it was written from.
std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Cycle k of a receiver: a time, and a speed, course, HDOP and view of its own.
struct CycleValues {
    std::string time;
    double knots, course, hdop;
    int in_view;
};

// Neighbouring cycles differ in every value, so one taken from the wrong cycle shows. Cycle 3 is
// 120003 with 5.0 knots, course 31.0, HDOP 1.1 and four satellites; the view runs 1, 2, 3, 4 and
// starts over. k goes straight into the seconds field, so it must stay below 60.
CycleValues values_of(int k) {
    char time[16];
    std::snprintf(time, sizeof time, "1200%02d", k);
    return {time, 2.0 + k, 10.0 + 7 * k, 0.8 + 0.1 * k, 1 + k % 4};
}

// RMC, GGA, GLL and ZDA carry the time of the cycle. VTG, GSA and GSV have none, so only their
// place in the stream tells which epoch they belong to.
std::string line_of(const std::string& type, const CycleValues& v) {
    const std::string kn = number(v.knots, 1), course = number(v.course, 1);
    if (type == "RMC") {
        return sentence("GPRMC," + v.time + ",A,4807.038,N,01131.000,E," + kn + "," + course +
                        ",230394,,");
    }
    if (type == "GGA") {
        return sentence("GPGGA," + v.time + ",4807.038,N,01131.000,E,1,08," + number(v.hdop, 1) +
                        ",545.4,M,46.9,M,,");
    }
    if (type == "GLL") return sentence("GPGLL,4807.038,N,01131.000,E," + v.time + ",A,A");
    if (type == "ZDA") return sentence("GPZDA," + v.time + ",23,03,1994,00,00");
    // The km/h field is rounded to one decimal: 5.0 knots is 9.26 km/h and is sent as 9.3. The
    // tests compare the speed to 1e-6 m/s, so they hold only if the decoder takes the knots when
    // both are given.
    if (type == "VTG") {
        return sentence("GPVTG," + course + ",T,,M," + kn + ",N," + number(v.knots * 1.852, 1) +
                        ",K,A");
    }
    if (type == "GSA") {
        return sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5," + number(v.hdop, 1) + ",2.1");
    }
    // A type that matches no branch above ends here and gives a GSV. The count is one digit behind
    // a written 0, so the view must stay below ten. The satellites are numbered from 4 up.
    std::string body = "GPGSV,1,1,0" + std::to_string(v.in_view);
    for (int s = 0; s < v.in_view; ++s) body += "," + std::to_string(4 + s) + ",40,083,46";
    return sentence(body);
}

struct Order {
    const char* name;
    // The order within one cycle. Its last entry is the sentence on which a learned cycle has to
    // complete.
    std::vector<std::string> types;
};

// googletest finds this overload through the namespace and prints the name in its messages; it
// would otherwise print the raw bytes of the struct.
void PrintTo(const Order& order, std::ostream* out) {
    *out << order.name;
}

class NmeaCycleOrders : public ::testing::TestWithParam<Order> {};

// Eight cycles in the receiver's order. From the fourth on the cycle is learned: each epoch
// completes on its own last sentence and holds its own values; and no time comes twice.
TEST_P(NmeaCycleOrders, EveryFixFromItsOwnCycle) {
    const Order& order = GetParam();
    constexpr int kCycles = 8;
    std::vector<std::string> lines;
    std::vector<std::size_t> last_line_of;
    for (int k = 0; k < kCycles; ++k) {
        for (const std::string& type : order.types) lines.push_back(line_of(type, values_of(k)));
        last_line_of.push_back(lines.size() - 1);
    }
    const auto run = decode_lines(lines);
    // One epoch for each cycle: a time split over two epochs, or reported twice, would make more
    // of them, and two cycles merged would make fewer.
    ASSERT_EQ(run.epochs.size(), static_cast<std::size_t>(kCycles));
    for (int k = 0; k < kCycles; ++k) {
        SCOPED_TRACE("cycle " + std::to_string(k));
        const FixReport& fix = run.epochs[static_cast<std::size_t>(k)];
        EXPECT_EQ(fix.second, k) << "each time once, in order";
        EXPECT_TRUE(fix.has_position);
        // While the cycle is still being learned, a VTG or GSV sent ahead of the first timed
        // sentence can't yet be told from the end of the cycle before. The first three epochs are
        // therefore held only to their time and position.
        if (k < 3) continue;
        const CycleValues v = values_of(k);
        // Exactly k + 1 epochs after this line: one fewer means that the epoch waited for the next
        // time, and one more that something was completed twice.
        EXPECT_EQ(run.completed_after[last_line_of[static_cast<std::size_t>(k)]],
                  static_cast<std::size_t>(k + 1))
            << "completed on its own last sentence";
        // The product with the double comes first, so nothing is lost to integer division: 5.0
        // knots is 9260 / 3600, or 2.5722 m/s.
        EXPECT_NEAR(fix.speed_mps, v.knots * 1852 / 3600, 1e-6);
        EXPECT_NEAR(fix.course_deg, v.course, 1e-9);
        EXPECT_NEAR(fix.hdop, v.hdop, 1e-9);
        EXPECT_EQ(fix.satellite_count, v.in_view);
    }
}

// The orders differ in what opens and what closes the cycle. The hard ones open with sentences
// that have no time (GSV, VTG, GSA) or close with one, where a new time alone would put values
// into the wrong epoch.
const Order kOrders[] = {
    {"ublox", {"RMC", "VTG", "GGA", "GSA", "GSV", "GLL"}},
    {"ublox_without_gll", {"RMC", "VTG", "GGA", "GSA", "GSV"}},
    {"sirf_with_vtg", {"GGA", "GSA", "GSV", "RMC", "VTG"}},
    {"gsv_first_gga_last", {"GSV", "GSA", "VTG", "RMC", "GGA"}},
    {"vtg_first", {"VTG", "RMC", "GGA", "GSA", "GSV"}},
    {"gsa_first", {"GSA", "GSV", "RMC", "GGA", "ZDA"}},
    {"vtg_then_gsv_first", {"VTG", "GSV", "GGA", "GSA", "RMC"}},
};

// googletest takes letters, digits and underscores in a test name and wants each name once in the
// suite; the names of the table keep to that and are used as they are.
std::string order_name(const ::testing::TestParamInfo<Order>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Receivers, NmeaCycleOrders, ::testing::ValuesIn(kOrders), order_name);

// What a sentence without a time says touches no epoch with a time: the valid epochs before and
// after it are kept whole.
struct Untimed {
    const char* name;
    std::string line;
};

void PrintTo(const Untimed& untimed, std::ostream* out) {
    *out << untimed.name;
}

class NmeaUntimed : public ::testing::TestWithParam<Untimed> {};

// The sentence comes right after the RMC of cycle 1, between two valid cycles, where it could take
// the position from the one or hold up the other.
TEST_P(NmeaUntimed, KeepsTheValidEpochsAround) {
    std::vector<std::string> lines;
    for (int k = 0; k < 4; ++k) {
        lines.push_back(line_of("GGA", values_of(k)));
        lines.push_back(line_of("RMC", values_of(k)));
        if (k == 1) lines.push_back(GetParam().line);
    }
    const auto run = decode_lines(lines);
    std::vector<double> valid;
    for (const FixReport& fix : run.epochs) {
        // An epoch without a time may come of the extra sentence and is passed over here. A valid
        // time lost, repeated or out of order still changes the list.
        if (fix.has_time && fix.has_position) valid.push_back(fix.second);
    }
    EXPECT_EQ(valid, (std::vector<double>{0, 1, 2, 3}));
}

// Each of these says that there is no fix, by status V, quality 0 or mode 1, and none says for
// which time.
const Untimed kUntimed[] = {
    {"rmc_void_no_time", sentence("GPRMC,,V,,,,,,,,,,N")},
    {"gga_quality_0_no_time", sentence("GPGGA,,,,,,0,00,99.99,,,,,,")},
    {"gsa_mode_1", sentence("GPGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99")},
};

std::string untimed_name(const ::testing::TestParamInfo<Untimed>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sentences, NmeaUntimed, ::testing::ValuesIn(kUntimed), untimed_name);

// Mode 1 comes last, after an RMC and a GGA of the same epoch that both have a fix. It takes away
// neither the position nor the fix kind, which a rule of "the latest sentence wins" would do.
TEST(NmeaUntimed, GsaModeOneDoesNotUndoItsEpochsFix) {
    const auto run = decode_lines({line_of("RMC", values_of(0)), line_of("GGA", values_of(0)),
                                   sentence("GPGSA,A,1,,,,,,,,,,,,,,,")});
    ASSERT_EQ(run.epochs.size(), 1u);
    EXPECT_TRUE(run.epochs[0].has_position);
    EXPECT_EQ(run.epochs[0].dimension, FixDimension::three_d);  // the GGA's
}

// Whatever comes again for a time already completed makes no second fix.
struct Again {
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const Again& again, std::ostream* out) {
    *out << again.name;
}

class NmeaOneEpochOneFix : public ::testing::TestWithParam<Again> {};

// Each case is put between cycles 2 and 3, so it is tested both for a second fix of an old time
// and for harm to the cycles that follow.
TEST_P(NmeaOneEpochOneFix, EachTimeOnce) {
    // A learned cycle GGA RMC; the case's lines come after the third.
    std::vector<std::string> lines;
    for (int k = 0; k < 3; ++k) {
        lines.push_back(line_of("GGA", values_of(k)));
        lines.push_back(line_of("RMC", values_of(k)));
    }
    for (const std::string& line : GetParam().lines) lines.push_back(line);
    for (int k = 3; k < 5; ++k) {
        lines.push_back(line_of("GGA", values_of(k)));
        lines.push_back(line_of("RMC", values_of(k)));
    }
    const auto run = decode_lines(lines);
    std::map<double, int> times;
    for (const FixReport& fix : run.epochs) {
        // Only epochs with a time are counted, by their second; all the times here lie within one
        // minute, so the second alone identifies them.
        if (fix.has_time) ++times[fix.second];
    }
    for (const auto& [second, count] : times) EXPECT_EQ(count, 1) << "second " << second;
    EXPECT_EQ(times.size(), 5u);
    // The last cycle still gives a position, so the repeated lines did not leave the decoder
    // stuck.
    EXPECT_TRUE(run.epochs.back().has_position);
}

// The cut line keeps the first 20 characters of a GGA, "$GPGGA,120002,4807.0", with a whole RMC
// joined to it. The last case goes back further than the latest epoch, to 120001 after 120002 is
// done.
const Again kAgain[] = {
    {"repeated_rmc", {line_of("RMC", values_of(2))}},
    {"repeated_cycle", {line_of("GGA", values_of(2)), line_of("RMC", values_of(2))}},
    {"cut_by_the_next_dollar",
     {line_of("GGA", values_of(2)).substr(0, 20) + line_of("RMC", values_of(2))}},
    {"leftover_of_an_earlier_cycle", {line_of("GGA", values_of(1))}},
};

std::string again_name(const ::testing::TestParamInfo<Again>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Lines, NmeaOneEpochOneFix, ::testing::ValuesIn(kAgain), again_name);

// The RMC of 120001 ends 120000 by its new time. The GGA of 120000 that follows has no epoch left
// to join, and the caller hears of it as late, not as gathered or dropped.
TEST(NmeaOneEpochOneFix, LateSentenceIsTold) {
    NmeaDecoder decoder;
    FixReport epoch;
    decoder.take_line(line_of("RMC", values_of(0)), epoch);
    EXPECT_EQ(decoder.take_line(line_of("RMC", values_of(1)), epoch), Outcome::epoch_complete);
    EXPECT_EQ(decoder.take_line(line_of("GGA", values_of(0)), epoch), Outcome::late);
}

// A receiver that pauses after its cycle: the pause completes the epoch at once and teaches the
// cycle, so that the next epochs complete on the sentence before the pause.
TEST(NmeaPause, CompletesTheCycleAndTeachesIt) {
    NmeaDecoder decoder;
    FixReport epoch;
    const std::vector<std::string> order = {"GSV", "GSA", "VTG", "RMC", "GGA"};
    for (const std::string& type : order) {
        EXPECT_EQ(decoder.take_line(line_of(type, values_of(0)), epoch), Outcome::gathered);
    }
    // No second time has come yet, so the pause alone ends this epoch. It also counts as a whole
    // cycle for learning, where a stream without pauses needs a second one.
    ASSERT_TRUE(decoder.take_pause(epoch));
    EXPECT_EQ(epoch.second, 0);
    EXPECT_FALSE(decoder.take_pause(epoch)) << "nothing gathered since";
    for (int k = 1; k < 3; ++k) {
        for (std::size_t n = 0; n < order.size(); ++n) {
            const Outcome outcome = decoder.take_line(line_of(order[n], values_of(k)), epoch);
            // Only the fifth sentence, the GGA, may complete. The GSV, GSA and VTG before it have
            // no time, yet they must be kept for the epoch that the RMC will name.
            EXPECT_EQ(outcome, n + 1 == order.size() ? Outcome::epoch_complete : Outcome::gathered)
                << k << " " << order[n];
        }
        EXPECT_EQ(epoch.second, k);
        EXPECT_NEAR(epoch.course_deg, values_of(k).course, 1e-9);
        // The views grow from one to two to three satellites, so a table left from the cycle
        // before would give the wrong count.
        EXPECT_EQ(epoch.satellite_count, values_of(k).in_view);
    }
}

TEST(NmeaValues, DopAboveHundredIsKept) {
    const auto run =
        decode_lines({sentence("GPGGA,120000,4807.038,N,01131.000,E,1,04,176.0,545.4,M,46.9,M,,"),
                      sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,250.5,176.0,99.99"),
                      sentence("GPRMC,120000,A,4807.038,N,01131.000,E,0.1,,230394,,")});
    ASSERT_EQ(run.epochs.size(), 1u);
    const FixReport& fix = run.epochs[0];
    // The altitude comes from the GGA alone, so it shows that the large HDOP did not cost the
    // whole sentence.
    EXPECT_TRUE(fix.has_altitude);
    EXPECT_EQ(fix.dimension, FixDimension::three_d);
    EXPECT_DOUBLE_EQ(fix.hdop, 176.0);
    EXPECT_DOUBLE_EQ(fix.pdop, 250.5);
}

TEST(NmeaValues, BytesBeforeTheDollarArePassedOver) {
    // The length is given because the bytes hold zeros, at the first of which a plain C string
    // would end. The '$' among them is followed by a byte that starts no sentence, so the search
    // has to go on to the next one.
    const std::string binary("\xb5\x62\x01\x07\x5c\x00\x00\x24\xff", 9);  // a '$' among them
    const std::string line = binary + line_of("GGA", values_of(0));
    EXPECT_TRUE(is_nmea_sentence(line));
    const auto run = decode_lines({line, "garbage " + line_of("RMC", values_of(0))});
    EXPECT_EQ(run.outcomes[0], Outcome::gathered);
    EXPECT_EQ(run.outcomes[1], Outcome::gathered);
    ASSERT_EQ(run.epochs.size(), 1u);
    EXPECT_TRUE(run.epochs[0].has_position);
    EXPECT_TRUE(run.epochs[0].has_speed);
    // A '$' further on is not enough: a JSON line of gpsd and a comment line are told by how they
    // begin.
    EXPECT_FALSE(is_nmea_sentence("{\"class\":\"TPV\",\"device\":\"$GP\"}"));
    EXPECT_FALSE(is_nmea_sentence("# a comment about $GPGGA"));
}

TEST(NmeaValues, BeidouWithoutSystemIdKeepsItsUsedFlag) {
    const auto run = decode_lines(
        {line_of("RMC", values_of(0)), sentence("GNGSA,A,3,05,201,215,,,,,,,,,,1.5,0.9,1.2"),
         sentence("GPGSV,1,1,03,05,40,083,30,201,30,120,40,193,50,10,35")});
    ASSERT_EQ(run.epochs.size(), 1u);
    const FixReport& fix = run.epochs[0];
    // The view holds the three satellites of the GSV; 215, which is only in the GSA, adds none.
    // They keep the order of the GSV, which the indexes below rely on.
    ASSERT_EQ(fix.satellite_count, 3);
    EXPECT_EQ(fix.satellites[1].prn, 401);
    // The GSA comes under talker GN and the GSV under GP. Both must turn 201 into 401 for the used
    // flag to find its satellite.
    EXPECT_TRUE(fix.satellites[1].used);
    EXPECT_EQ(fix.satellites[2].prn, 193);  // QZSS
    EXPECT_FALSE(fix.satellites[2].used);
}

// A GLL gives a position but says nothing of 2D or 3D. The kind known from 120000 therefore has to
// carry over through the three epochs of GLL alone.
TEST(NmeaValues, CycleWithoutFixKindKeepsTheLast) {
    std::vector<std::string> lines = {line_of("GGA", values_of(0)), line_of("GSA", values_of(0))};
    for (int k = 1; k < 4; ++k) lines.push_back(line_of("GLL", values_of(k)));
    const auto run = decode_lines(lines);
    ASSERT_EQ(run.epochs.size(), 4u);
    for (const FixReport& fix : run.epochs) {
        EXPECT_TRUE(fix.has_position);
        EXPECT_EQ(fix.dimension, FixDimension::three_d) << fix.second;
    }
}

}  // namespace
}  // namespace orbiline
