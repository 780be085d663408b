// The simulator's NMEA as receivers of today send it, through its command line: every line with
// a valid checksum, each kind of receiver's cycle order, talkers and satellite numbers per
// system, several fixes a second, a fix lost and regained; and gpsd's own decoder reads it.
#include "sim/nmea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/split.h"
#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline::sim {
namespace {

using orbiline::testing::built_program;
using orbiline::testing::run_program;

// Runs the built simulator with different options and judges only the text it writes. The output
// passes from simulate through sentences_of, which checks the framing and cuts each line into
// fields, to cycles_of, which groups the sentences of one fix; the tests then look at types,
// talkers, times and single fields. Field indexes start after the address, so index 0 is the first
// value behind the sentence name. The gpsd tests instead write the output to a file and search the
// JSON that gpsdecode makes of it. Each test starts its own run, so their order does not matter.
struct Sentence {
    std::string talker, type;
    std::vector<std::string> fields;  // after the address field
};

// A failed run is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value; the test goes on with whatever was printed.
std::string simulate(const std::vector<std::string>& args) {
    const auto result = run_program(built_program("orbiline-sim"), args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
}

// Every line of the output, checked for its form and checksum on the way.
std::vector<Sentence> sentences_of(const std::string& bytes) {
    std::vector<Sentence> out;
    for (const std::string& piece : split(bytes, '\n')) {
        // The text ends with a newline, so the last piece of the split is empty.
        if (piece.empty()) continue;
        EXPECT_EQ(piece.back(), '\r') << piece;
        const std::string line = piece.substr(0, piece.size() - 1);
        const size_t star = line.rfind('*');
        // The star must stand exactly three characters before the end, leaving two for the
        // checksum.
        EXPECT_TRUE(line.size() > 8 && line[0] == '$' && star + 3 == line.size()) << line;
        // Leaves out a line without a well-placed checksum, which the parsing below relies on. The
        // npos test is needed on its own because npos + 3 wraps round to 2.
        if (star == std::string::npos || star + 3 != line.size()) continue;
        // The checksum covers what lies between the dollar sign and the star, neither included:
        // for $GPGGA,1*hh the star is at 8 and the body is the seven characters GPGGA,1.
        const std::string body = line.substr(1, star - 1);
        EXPECT_EQ(std::stoi(line.substr(star + 1), nullptr, 16), nmea_checksum(body)) << line;
        // std::stoi also takes lower-case hex digits, so the upper-case form needs a check of its
        // own.
        EXPECT_EQ(line.find_first_not_of("0123456789ABCDEF", star + 1), std::string::npos) << line;
        std::vector<std::string> fields = split(body, ',');
        out.push_back(
            {fields[0].substr(0, 2), fields[0].substr(2), {fields.begin() + 1, fields.end()}});
    }
    return out;
}

// The sentences cut into cycles: each begins with the cycle's first type.
std::vector<std::vector<Sentence>> cycles_of(const std::vector<Sentence>& all) {
    std::vector<std::vector<Sentence>> cycles;
    for (const Sentence& s : all) {
        // The type of the very first sentence marks every later start. This holds only for orders
        // whose first type comes once per cycle; a cycle that opens with a group of GSV would be
        // cut at each of them.
        if (cycles.empty() || s.type == all.front().type) cycles.emplace_back();
        cycles.back().push_back(s);
    }
    return cycles;
}

// The types of a cycle, a group of GSA or GSV counted once.
std::string order_of(const std::vector<Sentence>& cycle) {
    std::string order;
    std::string last;
    for (const Sentence& s : cycle) {
        // Only neighbours are merged: GSA GSA GSV GSV gives "GSA GSV", while a type that returns
        // later in the cycle is written again and fails the comparison.
        if (s.type == last) continue;
        order += (order.empty() ? "" : " ") + s.type;
        last = s.type;
    }
    return order;
}

// Gives the first sentence of the type, or null if the cycle has none. The pointer leads into the
// caller's cycle and is valid only as long as that vector lives unchanged.
const Sentence* find(const std::vector<Sentence>& cycle, const std::string& type) {
    for (const Sentence& s : cycle)
        if (s.type == type) return &s;
    return nullptr;
}

// The UTC of a fix sentence in seconds of the day.
double time_of(const Sentence& s) {
    // GLL puts its position first, so its time comes fifth; the other types passed in here begin
    // with it. "233000.00" gives 23 * 3600 + 30 * 60 + 0 = 84600.
    const std::string& t = s.type == "GLL" ? s.fields[4] : s.fields[0];
    return std::stod(t.substr(0, 2)) * 3600 + std::stod(t.substr(2, 2)) * 60 +
           std::stod(t.substr(4));
}

struct OrderCase {
    std::string name;
    std::vector<std::string> args;
    std::string order;
    // Expected on the sentences other than GSA and GSV, whose talkers follow rules of their own.
    std::string fix_talker;
};

class Cycles : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Cycles, KeepTheirOrderAndOneTimeEach) {
    std::vector<std::string> args{"--nmea", "--count", "80"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto cycles = cycles_of(sentences_of(simulate(args)));
    ASSERT_EQ(cycles.size(), 80u);
    for (const auto& cycle : cycles) {
        EXPECT_EQ(order_of(cycle), GetParam().order);
        // Equal time texts parse to the same double, so exact comparison in a set is enough. A
        // size of one also shows that the cycle had a timed sentence at all.
        std::set<double> times;
        for (const Sentence& s : cycle) {
            if (s.type == "GGA" || s.type == "RMC" || s.type == "GLL" || s.type == "ZDA")
                times.insert(time_of(s));
            if (s.type != "GSA" && s.type != "GSV") {
                EXPECT_EQ(s.talker, GetParam().fix_talker) << s.type;
            }
        }
        EXPECT_EQ(times.size(), 1u) << order_of(cycle);
    }
}

// The fix talker is GN where several systems are in use and GP where GPS works alone, whichever
// receiver is imitated.
INSTANTIATE_TEST_SUITE_P(
    Receivers, Cycles,
    ::testing::Values(OrderCase{"classic", {}, "ZDA GGA RMC GSA GSV", "GP"},
                      OrderCase{
                          "ublox", {"--nmea-order", "ublox"}, "RMC VTG GGA GSA GSV GLL GST", "GN"},
                      OrderCase{"ubloxGps",
                                {"--nmea-order", "ublox", "--gnss", "gps"},
                                "RMC VTG GGA GSA GSV GLL GST",
                                "GP"},
                      OrderCase{"sirf", {"--nmea-order", "sirf"}, "GGA GSA GSV RMC", "GP"},
                      OrderCase{"sirfGlonass",
                                {"--nmea-order", "sirf", "--gnss", "gps,glonass"},
                                "GGA GSA GSV RMC",
                                "GN"}),
    [](const auto& info) { return info.param.name; });

// What one system looks like in a u-blox cycle: its GSV talker, satellite numbers, signal ID
// and GSA system ID.
struct SystemCase {
    std::string talker;
    int lowest, highest;
    std::string signal_id, system_id;
    std::string second_signal_id;  // "": one band
};

TEST(Talkers, UbloxSendsEverySystemUnderItsOwnNumbers) {
    // Only GLONASS numbers are shifted. The other three systems all count from 1, so a number
    // means nothing without its talker. The empty last entry marks GLONASS as sent on one band.
    const std::vector<SystemCase> systems{{"GP", 1, 32, "1", "1", "8"},
                                          {"GL", 65, 96, "1", "2", ""},
                                          {"GA", 1, 36, "7", "3", "1"},
                                          {"GB", 1, 37, "1", "4", "5"}};
    const auto cycles =
        cycles_of(sentences_of(simulate({"--nmea", "--nmea-order", "ublox", "--count", "120"})));
    std::map<std::string, int> used;  // by GSA system ID
    for (const auto& cycle : cycles) {
        std::vector<std::string> gsa_systems;
        std::map<std::string, std::vector<std::string>> signals;  // by talker, in order
        for (const Sentence& s : cycle) {
            if (s.type == "GSA") {
                // Two mode fields, twelve satellite slots, three dilution values and the system ID
                // make 18.
                ASSERT_EQ(s.fields.size(), 18u);
                EXPECT_EQ(s.talker, "GN");
                gsa_systems.push_back(s.fields[17]);
                // Indexes 2 to 13 are the satellite slots, and unused ones are empty. The sum runs
                // over all cycles, as no satellite is in use before the first fix.
                for (int k = 2; k < 14; ++k) used[s.fields[17]] += !s.fields[k].empty();
            }
            if (s.type != "GSV") continue;
            const auto it = std::find_if(systems.begin(), systems.end(),
                                         [&](const SystemCase& c) { return c.talker == s.talker; });
            ASSERT_NE(it, systems.end()) << s.talker;
            // Three header fields, four per satellite and one signal ID: a full sentence has 3 +
            // 16 + 1 = 20 fields, and 17 % 4 is 1. Without the ID the remainder would be 0.
            ASSERT_EQ((s.fields.size() - 3) % 4, 1u) << s.talker << " GSV without its signal ID";
            auto& seen = signals[s.talker];
            // The sentences of one group repeat their signal ID, so it is noted only when it
            // changes. Bands that alternate would leave more entries than expected.
            if (seen.empty() || seen.back() != s.fields.back()) seen.push_back(s.fields.back());
            // The bound stops short of the signal ID: with 20 fields k takes 3, 7, 11 and 15, and
            // 19 is refused.
            for (size_t k = 3; k + 1 < s.fields.size(); k += 4) {
                const int id = std::stoi(s.fields[k]);
                EXPECT_GE(id, it->lowest) << s.talker;
                EXPECT_LE(id, it->highest) << s.talker;
                // An azimuth that rounds up to 360 has to be written as 0.
                EXPECT_LE(std::stoi(s.fields[k + 2]), 359);
            }
        }
        // Each system has its GSA in every cycle, in the order of the IDs, even before there is a
        // fix.
        EXPECT_EQ(gsa_systems, (std::vector<std::string>{"1", "2", "3", "4"}));
        for (const SystemCase& c : systems) {  // the first band's group, then the second's
            std::vector<std::string> expected{c.signal_id};
            if (!c.second_signal_id.empty()) expected.push_back(c.second_signal_id);
            // A talker that sent nothing gets an empty list from the map here, which then fails
            // the comparison.
            EXPECT_EQ(signals[c.talker], expected) << c.talker;
        }
    }
    for (const SystemCase& c : systems)
        EXPECT_GT(used[c.system_id], 0) << c.talker << " never used";
}

TEST(Talkers, SirfSendsNoSystemOrSignalIds) {
    const auto all = sentences_of(
        simulate({"--nmea", "--nmea-order", "sirf", "--gnss", "gps,glonass", "--count", "60"}));
    std::set<std::string> gsv_talkers;
    for (const Sentence& s : all) {
        if (s.type == "GSA") {
            // One field fewer than in the u-blox form, for want of the system ID; the GSV
            // remainder below is 0 for the same reason.
            EXPECT_EQ(s.fields.size(), 17u);
        }
        if (s.type != "GSV") continue;
        gsv_talkers.insert(s.talker);
        EXPECT_EQ((s.fields.size() - 3) % 4, 0u);
        // A GSV with no satellites has only its three header fields, so there is no number to
        // read.
        if (s.talker == "GL" && s.fields.size() > 3) {
            EXPECT_GE(std::stoi(s.fields[3]), 65);
        }
    }
    EXPECT_EQ(gsv_talkers, (std::set<std::string>{"GP", "GL"}));
}

struct RateCase {
    std::string name;
    std::string order;
    int rate_hz;
    int decimals;  // of the seconds
};

class Rates : public ::testing::TestWithParam<RateCase> {};

// Times advance by 1/rate with the fraction written out; the car moves between them.
TEST_P(Rates, TimesAdvanceByOneOverTheRate) {
    const RateCase& c = GetParam();
    const int count = 40 * c.rate_hz;
    const auto cycles = cycles_of(
        sentences_of(simulate({"--nmea", "--nmea-order", c.order, "--rate",
                               std::to_string(c.rate_hz), "--count", std::to_string(count)})));
    ASSERT_EQ(cycles.size(), static_cast<size_t>(count));
    // At 3 Hz the seconds read .00, .33, .67: the steps are 0.33 and 0.34 against 0.3333, within
    // 0.01. A single time is off by half a unit at most, hence step / 2 further down.
    const double step = std::pow(10.0, -c.decimals);  // what the rounding may add
    double last = -1;
    std::string last_lat;
    int moved = 0;
    for (size_t i = 0; i < cycles.size(); ++i) {
        const Sentence* gga = find(cycles[i], "GGA");
        ASSERT_NE(gga, nullptr);
        // Six digits and the point make 7 characters, before the decimals.
        EXPECT_EQ(gga->fields[0].size(), 7u + c.decimals) << gga->fields[0];
        const double t = time_of(*gga);
        if (last >= 0) {
            EXPECT_NEAR(t - last, 1.0 / c.rate_hz, step) << gga->fields[0];
        }
        last = t;
        EXPECT_NEAR(t - std::floor(t), static_cast<double>(i % c.rate_hz) / c.rate_hz, step / 2);
        // The count starts at second 30, well after the first fix, and compares the latitude as
        // text with that of the fix before. The ten seconds left hold 10 * rate fixes, of which
        // nine tenths must have moved.
        if (i >= 30u * c.rate_hz && gga->fields[1] != last_lat) ++moved;
        last_lat = gga->fields[1];
    }
    EXPECT_GE(moved, 9 * c.rate_hz) << "the position moves on between seconds";
}

// 3 Hz is the one rate here whose interval has no exact decimal form, so it tests the rounding.
INSTANTIATE_TEST_SUITE_P(
    Fixes, Rates,
    ::testing::Values(RateCase{"ublox1Hz", "ublox", 1, 2}, RateCase{"ublox2Hz", "ublox", 2, 2},
                      RateCase{"ublox3Hz", "ublox", 3, 2}, RateCase{"ublox10Hz", "ublox", 10, 2},
                      RateCase{"sirf5Hz", "sirf", 5, 3}, RateCase{"classic4Hz", "classic", 4, 2}),
    [](const auto& info) { return info.param.name; });

// An unplugged adapter misses the same seconds at any rate: thirty fixes at 10 Hz for 3 s.
TEST(Rates, UnpluggedSecondsAreMissingWhole) {
    const auto cycles = cycles_of(
        sentences_of(simulate({"--nmea", "--nmea-order", "sirf", "--rate", "10", "--unplug", "3",
                               "--unplug-at", "100", "--count", "200"})));
    // The count includes the fixes that are not sent: 200 less 30.
    ASSERT_EQ(cycles.size(), 170u);
    // Cycle 99 is at 9.9 s. Fixes 100 to 129 are missing, so the next one sent is at 13.0 s, 3.1 s
    // later.
    EXPECT_NEAR(time_of(*find(cycles[100], "GGA")) - time_of(*find(cycles[99], "GGA")), 3.1, 1e-6);
}

struct LossCase {
    std::string name;
    std::string order;
    int rate_hz;
};

class LostFix : public ::testing::TestWithParam<LossCase> {};

bool empty_position(const Sentence& s) {
    // Latitude, hemisphere, longitude and hemisphere are four fields in a row; the types differ
    // only in what stands before them: nothing in GLL, the time in GGA, the time and status in
    // RMC.
    const size_t at = s.type == "GLL" ? 0 : s.type == "GGA" ? 1 : 2;
    return s.fields[at].empty() && s.fields[at + 1].empty() && s.fields[at + 2].empty() &&
           s.fields[at + 3].empty();
}

// From second 40 to 50 the fix is gone: no quality, status V, GSA mode 1 with no satellites,
// no position; the satellites stay in view with their signals. Before and after: a 3-D fix.
TEST_P(LostFix, IsReportedAsNoFixAndComesBack) {
    const LossCase& c = GetParam();
    const auto cycles = cycles_of(sentences_of(
        simulate({"--nmea", "--nmea-order", c.order, "--rate", std::to_string(c.rate_hz),
                  "--lose-fix", "40,10", "--count", std::to_string(70 * c.rate_hz)})));
    ASSERT_EQ(cycles.size(), 70u * c.rate_hz);
    int lost = 0, regained = 0;
    // Starting at second 30 leaves out the search for the first fix. Seconds become cycle indexes
    // through the rate: at 5 Hz the loss covers cycles 200 to 249.
    for (size_t i = 30u * c.rate_hz; i < cycles.size(); ++i) {
        const bool losing = i >= 40u * c.rate_hz && i < 50u * c.rate_hz;
        int signals = 0;
        for (const Sentence& s : cycles[i]) {
            if (s.type == "GGA") {
                EXPECT_EQ(s.fields[5], losing ? "0" : "1");
                EXPECT_EQ(empty_position(s), losing);
            }
            if (s.type == "RMC") {
                EXPECT_EQ(s.fields[1], losing ? "V" : "A");
            }
            if (s.type == "GLL") {
                EXPECT_EQ(s.fields[5], losing ? "V" : "A");
            }
            if (s.type == "RMC" || s.type == "GLL") {
                EXPECT_EQ(empty_position(s), losing);
            }
            if (s.type == "GSA") {
                EXPECT_EQ(s.fields[1], losing ? "1" : "3");
                const bool none = std::all_of(s.fields.begin() + 2, s.fields.begin() + 14,
                                              [](const std::string& f) { return f.empty(); });
                // Checked in one direction only, since during a fix the GSA of one system may have
                // no satellite in use.
                if (losing) {
                    EXPECT_TRUE(none);
                }
            }
            // The signal strength is the last of a satellite's four fields, so the first is at 3 +
            // 3 = 6. A trailing signal ID is never hit, as its index is one past a strength. A
            // satellite heard on two bands counts twice.
            if (s.type == "GSV")
                for (size_t k = 6; k < s.fields.size(); k += 4) signals += !s.fields[k].empty();
        }
        EXPECT_GT(signals, 3) << "satellites stay tracked";
        lost += losing;
        regained += i >= 50u * c.rate_hz;
    }
    // These totals prove that the loop went through the whole loss and the whole recovery, and not
    // just a part of them.
    EXPECT_EQ(lost, 10 * c.rate_hz);
    EXPECT_EQ(regained, 20 * c.rate_hz);
}

INSTANTIATE_TEST_SUITE_P(Tunnel, LostFix,
                         ::testing::Values(LossCase{"ublox", "ublox", 1},
                                           LossCase{"ublox5Hz", "ublox", 5},
                                           LossCase{"sirf", "sirf", 1},
                                           LossCase{"classic", "classic", 2}),
                         [](const auto& info) { return info.param.name; });

// The receiver sentence loses its fix the same way: blank position fields, no satellite in use.
TEST(LostFix, ReceiverSentenceBlanksThePosition) {
    const std::string out = simulate({"--lose-fix", "40,10", "--count", "60"});
    const std::vector<std::string> lines = split(out, '\n');
    ASSERT_GE(lines.size(), 60u);
    for (size_t i = 30; i < 60; ++i) {
        const bool losing = i >= 40 && i < 50;
        // The eight characters from column 19 belong to the position and are blank exactly while
        // the fix is gone.
        EXPECT_EQ(lines[i].substr(19, 8) == std::string(8, ' '), losing) << lines[i];
        int in_use = 0;
        // Eight channel blocks of five characters start at column 63, and an F in a block's fourth
        // place marks a satellite in use. The last one read is 63 + 35 + 3 = 101.
        for (size_t channel = 0; channel < 8; ++channel)
            in_use += lines[i][63 + 5 * channel + 3] == 'F';
        EXPECT_EQ(in_use == 0, losing) << lines[i];
    }
}

// gpsd's decoder, on the same output: 3-D fixes at the drive's position and the time the
// sentences carry, and every system's satellites in its sky.
struct GpsdCase {
    std::string name;
    std::vector<std::string> args;
    std::set<int> gnss_ids;  // gpsd's numbering: 0 GPS, 2 Galileo, 3 BeiDou, 6 GLONASS
    int fractions;           // TPV times with a fraction of a second
};

class Gpsdecode : public ::testing::TestWithParam<GpsdCase> {};

double json_number(const std::string& line, const std::string& key) {
    const size_t at = line.find("\"" + key + "\":");
    // The 3 stands for two quotes and the colon. A missing key gives NAN, which equals no mode and
    // fails every EXPECT_NEAR. std::stod stops at the comma or brace behind the number.
    return at == std::string::npos ? NAN : std::stod(line.substr(at + key.size() + 3));
}

TEST_P(Gpsdecode, ReadsFixesAndSky) {
    // gpsd's tools are not on every machine, so the test is skipped without them.
    if (run_program("/bin/sh", {"-c", "command -v gpsdecode"}).status != 0)
        GTEST_SKIP() << "no gpsdecode";
    orbiline::testing::ScratchDirectory dir("gpsdecode");
    const std::string file = (dir.path() / "drive.nmea").string();
    std::vector<std::string> args{"--nmea", "--count", "400", "--out", file};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // With --out the sentences go to the file, so only the exit status, checked inside simulate,
    // matters here.
    simulate(args);
    const auto decoded = run_program("/bin/sh", {"-c", "gpsdecode < " + file});
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    int fixes = 0, fractions = 0;
    std::set<int> gnss_ids;
    for (const std::string& line : split(decoded.out, '\n')) {
        if (line.find("\"class\":\"TPV\"") != std::string::npos && json_number(line, "mode") == 3) {
            ++fixes;
            EXPECT_NEAR(json_number(line, "lat"), 35.68, 0.05) << line;
            EXPECT_NEAR(json_number(line, "lon"), 139.76, 0.05) << line;
            // A report counts only if it has a time and that time does not end in whole seconds;
            // one without a time must not pass for a fraction.
            fractions += line.find("\"time\"") != std::string::npos &&
                         line.find(".000Z") == std::string::npos;
        }
        if (line.find("\"class\":\"SKY\"") == std::string::npos) continue;
        // One SKY line lists many satellites, so the search resumes one character past each hit.
        // The key with its quotes and colon is 9 characters long, which puts the number at at + 9.
        for (size_t at = line.find("\"gnssid\":"); at != std::string::npos;
             at = line.find("\"gnssid\":", at + 1))
            gnss_ids.insert(std::stoi(line.substr(at + 9)));
    }
    // At 10 Hz the 400 cycles last only 40 s, and the first fix comes at about second 20, which
    // leaves some 200 fixes. The limit has to hold for that case too.
    EXPECT_GT(fixes, 150);
    // The expected systems must all be there; further ones would not fail the test.
    for (int id : GetParam().gnss_ids) EXPECT_TRUE(gnss_ids.count(id)) << "gnssid " << id;
    if (GetParam().fractions > 0) {
        // At 10 Hz nine fixes in ten fall between whole seconds, so more than half is a loose
        // limit.
        EXPECT_GT(fractions, fixes / 2);
    } else {
        EXPECT_EQ(fractions, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, Gpsdecode,
    ::testing::Values(
        GpsdCase{"classic", {}, {0}, 0},
        GpsdCase{"ublox", {"--nmea-order", "ublox"}, {0, 2, 3, 6}, 0},
        GpsdCase{"ublox10Hz", {"--nmea-order", "ublox", "--rate", "10"}, {0, 2, 3, 6}, 1},
        GpsdCase{"sirf", {"--nmea-order", "sirf", "--gnss", "gps,glonass"}, {0, 6}, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orbiline::sim
