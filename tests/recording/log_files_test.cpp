// The log and comment files: names from the clock, the log's start at the first fix, F5, the
// lines kept before the first fix, and a write that fails and is made again.
#include "recording/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "sources/gpsd.h"
#include "support/files.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;
using testing::read_file;

struct NameCase {
    int hour, minute, second, hundredths;
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class LogFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(LogFileName, IsDateAndClockInEightDotThree) {
    const NameCase& c = GetParam();
    const std::string name =
        make_log_file_name({1993, 1, 15, c.hour, c.minute, c.second, c.hundredths});
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(name.size(), 12u);
    EXPECT_EQ(name[8], '.');
}

INSTANTIATE_TEST_SUITE_P(
    Clock, LogFileName,
    ::testing::Values(NameCase{12, 34, 56, 11, "93011545.375"},  // 45296.109375
                      NameCase{12, 34, 56, 0, "93011545.296"},   // no fraction
                      NameCase{12, 34, 56, 25, "93011545.250"},  // two digits after the point
                      NameCase{12, 34, 56, 50, "93011545.500"},  // one digit after the point
                      NameCase{0, 0, 0, 0, "93011500.000"},
                      NameCase{23, 59, 59, 99, "93011586.875"}));

TEST(SecondsSinceMidnight, IsA32BitRealWithHundredths) {
    EXPECT_EQ(seconds_since_midnight({1993, 1, 15, 12, 34, 56, 11}), 45296.109375f);
}

// A live log file open in a temporary directory, waiting for the first fix.
class LiveLog : public ::testing::Test {
  protected:
    void SetUp() override {
        log_path = dir / "LOG.TXT";
        channel.open_output(2, log_path.string());
        r.log_paused = 1;
    }
    void TearDown() override { channel.close_all(); }
    LogLine line_of(std::string_view text) const { return {text, true, first_fix_seen}; }
    void sentence(const std::string& line) { log_received_line(r, channel, line_of(line)); }
    // What the track start does at the first fix.
    void first_fix() {
        first_fix_seen = true;
        state = toggle_log_writing(r, true);
    }
    void f5() { state = toggle_log_writing(r, true); }

    RecordingState r;
    Channel channel;
    bool first_fix_seen = false;
    std::string_view state = kLogWaiting;
    testing::ScratchDirectory scratch{"orbiline-log"};
    fs::path dir = scratch.path(), log_path;
};

TEST_F(LiveLog, NothingIsWrittenBeforeTheFirstFix) {
    EXPECT_EQ(state, "[Waiting]");
    sentence(testing::make_sentence());
    EXPECT_EQ(read_file(log_path), "");
}

TEST_F(LiveLog, FirstFixStartsWritingWithThatSentence) {
    first_fix();
    EXPECT_EQ(state, "[Writing]");
    const std::string line = testing::make_sentence();
    sentence(line);
    EXPECT_EQ(read_file(log_path), line + "\r\n");
}

// gpsd's lines before the first fix: the log begins with the SKY that listed the satellites the
// first fix shows and the SKY after it (its DOPs), then the first fix's TPV; the SKYs before
// them, and a TPV without a position, are not logged.
TEST_F(LiveLog, GpsdLogBeginsWithTheSkiesOfTheFirstFix) {
    const auto sky = [](int prn, bool listed) {
        const std::string satellites = ",\"satellites\":[{\"PRN\":" + std::to_string(prn) +
                                       ",\"el\":40.0,\"az\":80.0,\"ss\":35.0,\"used\":true}]";
        return "{\"class\":\"SKY\",\"device\":\"/dev/ttyACM0\",\"hdop\":1.2,\"pdop\":" +
               std::to_string(prn) + ".5" + (listed ? satellites : "") + "}";
    };
    const std::string no_fix =
        "{\"class\":\"TPV\",\"device\":\"/dev/ttyACM0\",\"mode\":1,"
        "\"time\":\"2024-06-15T12:00:00.000Z\"}";
    const std::string fix =
        "{\"class\":\"TPV\",\"device\":\"/dev/ttyACM0\",\"mode\":3,"
        "\"time\":\"2024-06-15T12:00:01.000Z\",\"lat\":35.6,\"lon\":139.7,\"altMSL\":40.0}";
    const std::string lines[] = {sky(1, true), sky(2, false), no_fix,
                                 sky(3, true), sky(4, false), fix};
    GpsdDecoder gpsd;
    FixReport epoch;
    for (const std::string& line : lines) {
        if (!gpsd.take_line(line, epoch)) {
            if (gpsd.last_kind() == GpsdLineKind::sky)
                log_sky_line(r, channel, line_of(line), gpsd.sky_listed_satellites());
            continue;
        }
        if (epoch.has_position) first_fix();
        bool logged = false;
        log_fix_lines(r, channel, line_of(line), logged);
        EXPECT_TRUE(logged);
    }
    EXPECT_EQ(read_file(log_path), lines[3] + "\r\n" + lines[4] + "\r\n" + fix + "\r\n");
}

// Live NMEA until the first fix: the lines of the cycle being gathered are kept, those of a
// cycle without a fix dropped, and the first fix's cycle is logged whole, each line once.
TEST_F(LiveLog, TheFirstFixsCycleIsLoggedWhole) {
    const auto gathered = [&](std::string_view line) {
        log_gathered_line(r, channel, line_of(line));
    };
    const auto fix_update = [&](std::string_view line, bool opens_next) {
        LogLine l = line_of(line);
        l.opens_next_epoch = opens_next;
        bool logged = false;
        log_fix_lines(r, channel, l, logged);
    };
    gathered("$GPGGA,no fix");
    fix_update("$GPRMC,no fix, began the next", true);  // the next cycle begins with it
    gathered("$GPGGA,fix");
    first_fix();
    fix_update("$GPRMC,fix", false);
    gathered("$GPGGA,later");
    EXPECT_EQ(read_file(log_path),
              "$GPRMC,no fix, began the next\r\n$GPGGA,fix\r\n$GPRMC,fix\r\n$GPGGA,later\r\n");
}

TEST_F(LiveLog, F5PausesAndResumes) {
    first_fix();
    sentence("SONY01 first");
    f5();
    EXPECT_EQ(state, "[FREEZE ]");
    sentence("SONY01 paused");
    f5();
    EXPECT_EQ(state, "[Writing]");
    sentence("SONY01 again");
    EXPECT_EQ(read_file(log_path), "SONY01 first\r\nSONY01 again\r\n");
}

TEST_F(LiveLog, F5BeforeTheFirstFixMakesTheFirstFixFreeze) {
    f5();  // F5 while waiting
    EXPECT_EQ(state, "[Writing]");
    sentence("SONY01 before");
    first_fix();
    EXPECT_EQ(state, "[FREEZE ]");
    sentence("SONY01 after");
    EXPECT_EQ(read_file(log_path), "");
}

TEST_F(LiveLog, ALongSentenceIsWrittenWhole) {
    first_fix();
    const std::string line = testing::make_sentence() + "123456789012";
    ASSERT_EQ(line.size(), 120u);
    sentence(line);
    EXPECT_EQ(read_file(log_path), line + "\r\n");
}

// A write that fails leaves the step to be made again (the recovery's retry): it goes on from
// the line that failed, so that no line is written twice and none is lost. The file may grow
// only by the first line, so that the second is refused.
TEST_F(LiveLog, AStepMadeAgainGoesOnFromTheLineThatFailed) {
    const std::string one = "$GPGGA,one", two = "$GPGSA,two", three = "$GPRMC,three";
    log_gathered_line(r, channel, line_of(one));
    log_gathered_line(r, channel, line_of(two));
    first_fix();
    bool logged = false;
    {
        testing::FileSizeLimit limit(one.size() + 2);
        EXPECT_THROW(log_fix_lines(r, channel, line_of(three), logged), ChannelError);
    }
    EXPECT_FALSE(logged);
    log_fix_lines(r, channel, line_of(three), logged);
    EXPECT_TRUE(logged);
    EXPECT_EQ(read_file(log_path), one + "\r\n" + two + "\r\n" + three + "\r\n");
}

TEST(ReplayLog, F5DoesNothing) {
    RecordingState r;
    EXPECT_EQ(toggle_log_writing(r, false), "");
    EXPECT_EQ(r.log_paused, 0);
}

}  // namespace
}  // namespace orbiline
