// The program's own NMEA decoder on every cycle the simulator sends: one epoch per fix at the
// fix's time, positions only while there is a fix, and every system's satellites under gpsd's
// numbers, those of the fix marked used.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "sim/split.h"
#include "sources/nmea.h"
#include "support/run_binary.h"

namespace orbiline::sim {
namespace {

struct DecoderCase {
    std::string name;
    std::vector<std::string> args;
    int rate_hz;
    std::set<int> systems;  // 0 GPS, 65 GLONASS, 301 Galileo, 401 BeiDou: the first number
    bool loses_fix;         // --lose-fix 40,10
    // GSV and GSA come before the fix's sentences: while there is no fix their values never
    // change, so the order shows itself only at the first fix, whose cycles are mixed.
    bool untimed_first = false;
};

int system_of(int prn) {
    return prn >= 401 ? 401 : prn >= 301 ? 301 : prn >= 65 ? 65 : 0;
}

std::vector<FixReport> decode(const std::string& bytes) {
    NmeaDecoder decoder;
    std::vector<FixReport> epochs;
    FixReport epoch;
    for (std::string line : split(bytes, '\n')) {
        if (line.empty()) continue;
        if (decoder.take_line(line, epoch) == NmeaDecoder::Outcome::epoch_complete) {
            epochs.push_back(epoch);
            while (decoder.take_pending(epoch)) epochs.push_back(epoch);
        }
    }
    if (decoder.finish(epoch)) epochs.push_back(epoch);
    return epochs;
}

class Decoder : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(Decoder, ReadsOneEpochPerFix) {
    const DecoderCase& c = GetParam();
    const int seconds = 60;
    std::vector<std::string> args{"--nmea", "--count", std::to_string(seconds * c.rate_hz)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    if (c.loses_fix) args.insert(args.end(), {"--lose-fix", "40,10"});
    const auto run =
        orbiline::testing::run_program(orbiline::testing::built_program("orbiline-sim"), args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<FixReport> epochs = decode(run.out);
    ASSERT_EQ(epochs.size(), static_cast<size_t>(seconds * c.rate_hz));
    for (size_t i = 0; i < epochs.size(); ++i) {
        const FixReport& e = epochs[i];
        const double t = static_cast<double>(i) / c.rate_hz;  // seconds from 23:30:00
        ASSERT_TRUE(e.has_time);
        EXPECT_NEAR(e.hour * 3600 + e.minute * 60 + e.second, 23 * 3600 + 30 * 60 + t, 0.006) << i;
        const bool fix = t >= 20 && !(c.loses_fix && t >= 40 && t < 50);
        EXPECT_EQ(e.has_position, fix) << "at " << t << " s";
        if (fix) {
            EXPECT_NEAR(e.latitude_deg, 35.68, 0.05);
            EXPECT_NEAR(e.longitude_deg, 139.76, 0.05);
        }
        if (c.untimed_first && t >= 19 && t < 22) continue;
        ASSERT_TRUE(e.has_satellites) << i;
        std::set<int> systems, used_systems;
        int used = 0;
        for (size_t k = 0; k < e.satellite_count; ++k) {
            const SatelliteReport& s = e.satellites[k];
            systems.insert(system_of(s.prn));
            if (s.used) used_systems.insert(system_of(s.prn)), ++used;
        }
        if (t < 10) continue;  // the receiver is still looking
        EXPECT_EQ(systems, c.systems) << "at " << t << " s";
        if (fix && t >= 25) {
            EXPECT_EQ(used_systems, c.systems) << "at " << t << " s";
        }
        if (!fix) {
            EXPECT_EQ(used, 0) << "at " << t << " s";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, Decoder,
    ::testing::Values(
        DecoderCase{"classic", {}, 1, {0}, false},
        DecoderCase{"ublox", {"--nmea-order", "ublox"}, 1, {0, 65, 301, 401}, false},
        DecoderCase{
            "ublox10Hz", {"--nmea-order", "ublox", "--rate", "10"}, 10, {0, 65, 301, 401}, true},
        DecoderCase{"ubloxGps", {"--nmea-order", "ublox", "--gnss", "gps"}, 1, {0}, true},
        DecoderCase{"sirf", {"--nmea-order", "sirf"}, 1, {0}, true},
        DecoderCase{"sirfGlonass5Hz",
                    {"--nmea-order", "sirf", "--gnss", "gps,glonass", "--rate", "5"},
                    5,
                    {0, 65},
                    true},
        DecoderCase{"gsvfirst", {"--nmea-order", "gsvfirst"}, 1, {0}, true, true},
        DecoderCase{"gsvfirstGlonass10Hz",
                    {"--nmea-order", "gsvfirst", "--gnss", "gps,glonass", "--rate", "10"},
                    10,
                    {0, 65},
                    false,
                    true},
        DecoderCase{"vtgfirst", {"--nmea-order", "vtgfirst"}, 1, {0, 65, 301, 401}, true}),
    [](const auto& info) { return info.param.name; });

// One cycle of the simulator's output as its own sentences say it: the RMC's time, speed and
// course, the GSA's HDOP and how many satellites its GSV groups list.
struct SentCycle {
    std::string time;
    bool fix = false;
    double speed_mps = 0, course_deg = 0, hdop = 0;
    int in_view = 0;
    std::set<std::string> listed;  // talker and number of every satellite its GSVs list
};

std::string type_of(const std::string& line) {
    return line.size() > 6 ? line.substr(3, 3) : "";
}

// The cycles of the output, each beginning where a sentence of the order's first type follows
// one of another type.
std::vector<SentCycle> cycles_of(const std::string& bytes, const std::string& first) {
    std::vector<SentCycle> cycles;
    std::string before;
    for (std::string line : split(bytes, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string type = type_of(line);
        if (type.empty()) continue;
        if (type == first && before != first) cycles.emplace_back();
        before = type;
        if (cycles.empty()) continue;
        SentCycle& c = cycles.back();
        const std::vector<std::string> f = split(line.substr(0, line.find('*')), ',');
        if (type == "RMC") {
            c.time = f[1];
            c.fix = f[2] == "A";
            if (c.fix) c.speed_mps = std::stod(f[7]) * 1852 / 3600, c.course_deg = std::stod(f[8]);
        } else if (type == "GSA" && c.hdop == 0 && !f[16].empty()) {
            c.hdop = std::stod(f[16]);
        } else if (type == "GSV") {  // a satellite listed once per signal counts once
            for (std::size_t k = 4; k + 3 < f.size(); k += 4)
                c.listed.insert(line.substr(1, 2) + f[k]);
            c.in_view = static_cast<int>(c.listed.size());
        }
    }
    return cycles;
}

struct OrderCase {
    const char* order;
    const char* first;  // the type of the cycle's first sentence
    const char* rate;
};

class CycleOrder : public ::testing::TestWithParam<OrderCase> {};

// Fix by fix, every order the simulator sends is read into the epochs of its own cycles: each
// fix at its own time, with the speed, course, HDOP and satellites sent in its cycle. Until the
// values change the order cannot show itself, so the values are compared from the third cycle
// of a fix on.
TEST_P(CycleOrder, EveryFixHasItsOwnCyclesValues) {
    const OrderCase& c = GetParam();
    const auto run = orbiline::testing::run_program(
        orbiline::testing::built_program("orbiline-sim"),
        {"--nmea", "--nmea-order", c.order, "--rate", c.rate, "--count", "400"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<SentCycle> sent = cycles_of(run.out, c.first);
    const std::vector<FixReport> epochs = decode(run.out);
    ASSERT_EQ(epochs.size(), sent.size());
    int compared = 0, fix_cycles = 0;
    for (std::size_t k = 0; k < sent.size(); ++k) {
        const SentCycle& s = sent[k];
        const FixReport& e = epochs[k];
        SCOPED_TRACE(s.time);
        char time[16];
        std::snprintf(time, sizeof time, "%02d%02d%05.2f", e.hour, e.minute, e.second);
        EXPECT_EQ(std::string(time).substr(0, 9), s.time.substr(0, 9));
        EXPECT_EQ(e.has_position, s.fix);
        fix_cycles = s.fix ? fix_cycles + 1 : 0;
        if (fix_cycles < 3) continue;
        EXPECT_EQ(e.satellite_count, s.in_view);
        ++compared;
        EXPECT_NEAR(e.speed_mps, s.speed_mps, 1e-9);
        EXPECT_NEAR(e.course_deg, s.course_deg, 1e-9);
        EXPECT_NEAR(e.hdop, s.hdop, 1e-9);
    }
    EXPECT_GT(compared, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, CycleOrder,
    ::testing::Values(OrderCase{"classic", "ZDA", "1"}, OrderCase{"ublox", "RMC", "1"},
                      OrderCase{"sirf", "GGA", "1"}, OrderCase{"gsvfirst", "GSV", "1"},
                      OrderCase{"vtgfirst", "VTG", "1"}, OrderCase{"gsvfirst", "GSV", "10"},
                      OrderCase{"vtgfirst", "VTG", "10"}),
    [](const auto& info) { return std::string(info.param.order) + info.param.rate + "Hz"; });

}  // namespace
}  // namespace orbiline::sim
