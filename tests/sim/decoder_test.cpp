// The program's own NMEA decoder on every cycle the simulator sends: one epoch per fix at the
// fix's time, positions only while there is a fix, and every system's satellites under gpsd's
// numbers, those of the fix marked used.
#include <gtest/gtest.h>

#include <cmath>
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
                    true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace orbiline::sim
