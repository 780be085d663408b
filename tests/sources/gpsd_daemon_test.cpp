// The gpsd source with Debian's real gpsd: a pseudo-terminal plays the receiver with a capture's
// sentences, gpsd decodes them, the link and the decoder give the fixes that the capture's .chk
// says. gpsd stopped in the middle and started again: the link waits, then goes on.
#include "sources/gpsd_daemon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "sources/gpsd.h"
#include "sources/gpsd_connection.h"
#include "sources/gpsd_oracle.h"
#include "sources/link_pump.h"

namespace orbiline {
namespace {

using testing::ExpectedFix;
using testing::GpsdDaemon;
using testing::NmeaFeed;
using testing::Pump;

std::vector<std::string> sentences_of(const std::string& capture) {
    std::vector<std::string> sentences;
    for (const std::string& line : testing::file_lines(testing::test_data("nmea/" + capture))) {
        if (!line.empty() && line[0] != '#') sentences.push_back(line);
    }
    return sentences;
}

bool has_class(const std::string& line, const char* name) {
    return line.find(std::string("\"class\":\"") + name + "\"") != std::string::npos;
}

bool same_place(const FixReport& fix, const ExpectedFix& tpv) {
    return tpv.latitude_deg && tpv.longitude_deg &&
           std::abs(fix.latitude_deg - *tpv.latitude_deg) < 1e-9 &&
           std::abs(fix.longitude_deg - *tpv.longitude_deg) < 1e-9;
}

// A fix agrees with a TPV of the .chk when time, position, mode and height are the same.
bool agrees(const FixReport& fix, const ExpectedFix& tpv) {
    if (!tpv.time || testing::iso_time(fix) != *tpv.time || !same_place(fix, tpv)) return false;
    if (static_cast<int>(fix.dimension) != tpv.mode) return false;
    if (fix.has_altitude != tpv.altitude_msl_m.has_value()) return false;
    return !fix.has_altitude || std::abs(fix.altitude_msl_m - *tpv.altitude_msl_m) < 1e-4;
}

class GpsdLive : public ::testing::TestWithParam<const char*> {};

// Every fix the daemon reports is one of the capture's, and every epoch with a position comes.
TEST_P(GpsdLive, GivesTheFixesOfTheCapture) {
    const std::string capture = GetParam();
    NmeaFeed feed;
    ASSERT_FALSE(feed.device().empty());
    GpsdDaemon daemon(testing::free_port(), feed.device());
    ASSERT_TRUE(daemon.start());
    GpsdConnection link({"127.0.0.1", daemon.port()});
    Pump pump{link};
    ASSERT_TRUE(
        pump.until([&] { return !pump.lines.empty() && has_class(pump.lines.back(), "WATCH"); }));

    const auto expected = testing::expected_fixes(testing::test_data("nmea/" + capture + ".chk"));
    std::map<std::string, std::vector<ExpectedFix>> by_time;
    for (const ExpectedFix& tpv : expected) {
        if (tpv.time && tpv.latitude_deg) by_time[*tpv.time].push_back(tpv);
    }
    ASSERT_GE(by_time.size(), 2u);
    // gpsd may hold the last epoch until another begins: all epochs but the last must come.
    const std::string last_awaited = std::prev(by_time.end(), 2)->first;

    GpsdDecoder decoder;
    std::map<std::string, int> seen;
    std::vector<std::string> strangers;
    auto take_new_lines = [&, taken = std::size_t{0}]() mutable {
        for (; taken < pump.lines.size(); ++taken) {
            FixReport fix;
            if (!decoder.take_line(pump.lines[taken], fix) || !fix.has_position) continue;
            if (!fix.has_time) {  // before the receiver gave a date: a position of the capture
                if (!std::any_of(expected.begin(), expected.end(),
                                 [&](const ExpectedFix& tpv) { return same_place(fix, tpv); }))
                    strangers.push_back(pump.lines[taken]);
                continue;
            }
            const auto& candidates = by_time[testing::iso_time(fix)];
            const bool known =
                std::any_of(candidates.begin(), candidates.end(),
                            [&](const ExpectedFix& tpv) { return agrees(fix, tpv); });
            if (!known) strangers.push_back(pump.lines[taken]);
            ++seen[testing::iso_time(fix)];
        }
    };
    pump.wait_ms = 2;
    for (const std::string& sentence : sentences_of(capture)) {
        feed.send_line(sentence);
        do {
            pump.step();  // gpsd reads the terminal as it can; nothing is dropped
        } while (!feed.flush());
    }
    ASSERT_TRUE(pump.until([&] {
        take_new_lines();
        return seen.count(last_awaited) > 0;
    }));
    EXPECT_TRUE(strangers.empty()) << strangers.front();
    for (const auto& [time, tpvs] : by_time) {
        if (time <= last_awaited) {
            EXPECT_EQ(seen.count(time), 1u) << time;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, GpsdLive,
                         ::testing::Values("ublox-neo-m9n-nmea.log", "quectel-l76k-nmea.log",
                                           "nmea-rtk.log", "quectelLC79D.log", "garmin15x.log"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             std::erase(name, '-');
                             return name;
                         });

// gpsd stopped in the middle of a run: the link waits; gpsd started again: fixes go on.
TEST(GpsdRestart, LinkWaitsThenGoesOn) {
    NmeaFeed feed;
    GpsdDaemon daemon(testing::free_port(), feed.device());
    ASSERT_TRUE(daemon.start());
    GpsdConnection link({"127.0.0.1", daemon.port()});
    const auto sentences = sentences_of("ublox-neo-m9n-nmea.log");
    std::size_t next = 0;
    Pump pump{link};
    pump.wait_ms = 2;
    pump.between_steps = [&] {
        if (link.link() == GpsdLink::connected)
            feed.send_line(sentences[next++ % sentences.size()]);
    };
    GpsdDecoder decoder;
    auto fixes = [&, taken = std::size_t{0}, count = 0]() mutable {
        for (FixReport fix; taken < pump.lines.size(); ++taken) {
            if (decoder.take_line(pump.lines[taken], fix) && fix.has_position) ++count;
        }
        return count;
    };
    ASSERT_TRUE(pump.until([&] { return fixes() > 0; }));

    daemon.stop();
    ASSERT_TRUE(pump.until([&] { return link.link() == GpsdLink::waiting; }));
    const int before = fixes();
    ASSERT_TRUE(daemon.start());
    ASSERT_TRUE(pump.until([&] { return link.link() == GpsdLink::connected; }));
    ASSERT_TRUE(pump.until([&] { return fixes() > before; }));
}

}  // namespace
}  // namespace orbiline
