// The simulator's sentences as the program reads them: accepted, cut into fields, and every
// field spelling the value the simulator meant.
#include "sim/sentence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "control/sentence.h"
#include "fix/angle_text.h"
#include "fix/fix_report_display.h"
#include "sim/receiver.h"
#include "sim/route.h"

namespace orbiline::sim {
namespace {

constexpr std::int64_t kStart = 825550200;  // 1996-02-28 23:30:00 UTC, a Wednesday

// Reads the digits at a fixed place in a field. The start must lie within the field, since substr
// throws beyond its end.
double number(std::string_view field, size_t from, size_t length) {
    return numeric_value(field.substr(from, length));
}

// A channel field, or one letter of one, read back by the program's channel decoder.
DisplayChannel channel_of(std::string_view field) {
    DisplayChannel c;
    decode_channel_field(field, c);
    return c;
}
// The letter goes in its own place of a five-letter field: satellite, elevation, azimuth, state,
// level. The other letters are only filler to give the decoder a full field, and the length is
// passed because the array has no closing null.
double elevation_of(char c) {
    const char field[] = {'A', c, 'A', 'A', 'A'};
    return channel_of({field, 5}).elevation_deg;
}
double azimuth_of(char c) {
    const char field[] = {'A', 'A', c, 'A', 'A'};
    return channel_of({field, 5}).azimuth_deg;
}
int satellite_of(char c) {
    const char field[] = {c, 'A', 'A', 'A', 'A'};
    return channel_of({field, 5}).satellite;
}

// Difference of two directions in degrees, 0..180.
double angle_between(double a, double b) {
    // Directions wrap at north: 359 and 1 differ by 358, which is over 180, so the result is 2.
    const double d = std::fmod(std::abs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// One whole drive: lines[i] is the sentence made from epochs[i], so the two always have the same
// length.
struct Drive {
    std::vector<Epoch> epochs;
    std::vector<std::string> lines;
};

// Runs the receiver from its first epoch to its last, in order. The 540 is Japan's offset in
// minutes, which does not shift the UTC clock in these sentences.
Drive default_drive(std::uint64_t seed = 1) {
    Drive d;
    Receiver receiver({kStart, seed, 20}, drive(default_route(), 20));
    for (size_t i = 0; i < receiver.length(); ++i) {
        d.epochs.push_back(receiver.epoch(i));
        d.lines.push_back(
            receiver_sentence(d.epochs.back(), sentence_number(i), TimeMode::Utc, 540));
    }
    return d;
}

// The ASSERT lines need a void function and leave only this helper, so the caller goes on with its
// other checks. Call it only for an epoch with a fix, because the position is blank without one.
void expect_position(const SentenceFields& f, const Epoch& e, size_t i) {
    double lat = 0, lon = 0;
    ASSERT_TRUE(signed_degrees(read_angle_text(f[2], 2), 'N', 'S', lat)) << i << " " << f[2];
    ASSERT_TRUE(signed_degrees(read_angle_text(f[3], 3), 'E', 'W', lon)) << i << " " << f[3];
    EXPECT_EQ(f[2].substr(0, 1), "N") << i;
    EXPECT_EQ(f[3].substr(0, 1), "E") << i;
    // The angles are spelled to a tenth of a second of arc, so rounding may cost half of that,
    // 0.05, and 0.001 is left for arithmetic. The comparison is with the reported position, which
    // is in the datum of the sentence, not with the true one.
    EXPECT_NEAR(lat, e.reported.lat_deg, 0.051 / 3600) << i;
    EXPECT_NEAR(lon, e.reported.lon_deg, 0.051 / 3600) << i;
    EXPECT_NEAR(numeric_value(f[4]), e.reported.height_m, 0.5) << i;
    EXPECT_NEAR(numeric_value(f[5]), e.truth.speed_kmh, 0.5) << i;
    // Compared round the circle, so a heading of 359.7 written as north is 0.3 off and not 359.7.
    EXPECT_LE(angle_between(numeric_value(f[6]), e.truth.heading_deg), 0.5) << i;
}

void expect_channels(const SentenceFields& f, const Epoch& e, size_t i) {
    for (int k = 0; k < kChannels; ++k) {
        // The channel fields follow the datum letter in field 10, so channel k is field 11 + k.
        const std::string_view c = f[11 + k];
        const ChannelReport& r = e.channels[k];
        // Must hold before the letters at 3 and 4 are read below.
        ASSERT_EQ(c.size(), 5u);
        const DisplayChannel shown = channel_of(c);
        EXPECT_EQ(shown.satellite, r.prn) << i;
        // Elevation and azimuth have steps of ten degrees, so the nearest step is at most 5 away;
        // the extra 0.0001 allows for floating-point error.
        EXPECT_NEAR(shown.elevation_deg, r.look.elevation_deg, 5.0001) << i << " " << c;
        EXPECT_LE(angle_between(shown.azimuth_deg, r.look.azimuth_deg), 5.0001) << i << " " << c;
        EXPECT_GE(c[3], 'A');
        EXPECT_LE(c[3], 'F');
        // Level 1 is 'A' (65 - 64) and level 26 is 'Z' (90 - 64).
        EXPECT_EQ(c[4] - 64, r.level) << i;
    }
}

TEST(Sentences, EveryOneIsAcceptedAndDecodesToTheSimulatedValues) {
    const Drive d = default_drive();
    SentenceFields f;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        const std::string& line = d.lines[i];
        const Epoch& e = d.epochs[i];
        // The length is the same with and without a fix, because an unknown position is filled
        // with spaces.
        ASSERT_EQ(line.size(), 108u) << i;
        ASSERT_TRUE(is_receiver_sentence(line)) << line;
        cut_fields(line, f);
        // The number wraps without passing zero: epoch 98 gives 99 and epoch 99 gives 1.
        EXPECT_EQ(number(f[0], 4, 2), static_cast<double>(i % 99 + 1));
        const CivilTime t = civil_from_seconds(e.utc);
        EXPECT_EQ(number(f[1], 0, 2), t.year % 100);
        EXPECT_EQ(number(f[1], 2, 2), t.month);
        EXPECT_EQ(number(f[1], 4, 2), t.day);
        // The weekday stands between the date and the clock as a digit counted from Sunday as 0,
        // so the Wednesday at the start is '3'.
        EXPECT_EQ(f[1][6], '0' + t.weekday);
        EXPECT_EQ(3600 * number(f[1], 7, 2) + 60 * number(f[1], 9, 2) + number(f[1], 11, 2),
                  t.hour * 3600 + t.minute * 60 + t.second);
        // No command has been sent, so the receiver is still in the Tokyo datum it starts with.
        EXPECT_EQ(f[10], "B");
        if (e.fix) {
            expect_position(f, e, i);
            EXPECT_EQ(f[8][0], precision_letter(e.dop_value()));
            EXPECT_EQ(f[9], e.three_d ? "4" : "3");
        }
        // Outside the test for a fix, because channels are reported during the search as well.
        expect_channels(f, e, i);
    }
}

// The drive starts as a receiver does: no position for the first 20 seconds, then a fix that
// stays; the track (which waits for a latitude beginning with N) starts there.
TEST(Sentences, NoFixStretchThenAFix) {
    const Drive d = default_drive();
    SentenceFields f;
    for (size_t i = 0; i < d.lines.size(); ++i) {
        cut_fields(d.lines[i], f);
        if (i < 20) {
            EXPECT_EQ(f[2], "        ") << i;
            EXPECT_EQ(f[9], "0");
        } else {
            EXPECT_EQ(f[2].substr(0, 1), "N") << i;
            EXPECT_TRUE(f[9] == "3" || f[9] == "4") << i;
        }
        // Field 9 is "4" for a three-dimensional fix and "3" for a flat one. The flat one is
        // allowed only in the first five seconds, epochs 20 to 24.
        if (i >= 25) {
            EXPECT_EQ(f[9], "4") << i;
        }
    }
}

// Channel states move from search through lock to use, and in-use satellites are above the
// mask.
TEST(Sentences, ChannelsAcquireBeforeUse) {
    const Drive d = default_drive();
    // Zero matches no satellite number, so in the first epoch no channel has an earlier state to
    // be compared with.
    std::array<char, kChannels> last{};
    std::array<int, kChannels> prn{};
    for (const Epoch& e : d.epochs) {
        for (int k = 0; k < kChannels; ++k) {
            const ChannelReport& c = e.channels[k];
            // The state's value is the very letter sent in the channel field.
            const char state = static_cast<char>(c.state);
            if (state == 'F') {
                EXPECT_GE(c.look.elevation_deg, kElevationMask);
                // Use comes only after locking onto the same satellite.
                if (prn[k] == c.prn) {
                    EXPECT_TRUE(last[k] == 'B' || last[k] == 'F') << last[k];
                }
            }
            // Stored after the checks, so that during them these arrays still hold the epoch
            // before. When a channel has changed satellite, its old state belongs to the other one
            // and is not compared.
            last[k] = state;
            prn[k] = c.prn;
        }
    }
}

struct ModeCase {
    TimeMode mode;
    const char* field;
};

class TimeModes : public ::testing::TestWithParam<ModeCase> {};

// 23:30 UTC on Wednesday 28 February 1996: GPS was 11 seconds ahead, Japan 9 hours (Thursday
// the 29th, a leap day).
TEST_P(TimeModes, LetterAndClockFollowTheMode) {
    // The weekday character also tells the mode: a digit for UTC, a capital counted from 'A' for
    // GPS, a small letter counted from 'a' for local time. Wednesday is 3, giving '3' and 'D'; in
    // Japan it is already Thursday, 4, giving 'e'.
    EXPECT_EQ(date_time_field(kStart, GetParam().mode, 540), GetParam().field);
}

INSTANTIATE_TEST_SUITE_P(Modes, TimeModes,
                         ::testing::Values(ModeCase{TimeMode::Utc, "9602283233000"},
                                           ModeCase{TimeMode::Gps, "960228D233011"},
                                           ModeCase{TimeMode::Local, "960229e083000"}));

struct WeekdayCase {
    const char* iso;
    const char* field;
};

class Weekdays : public ::testing::TestWithParam<WeekdayCase> {};

TEST_P(Weekdays, AreRightForTheDate) {
    const auto t = parse_iso_time(GetParam().iso);
    // Checked before use, because a time that cannot be read gives an empty optional.
    ASSERT_TRUE(t);
    EXPECT_EQ(date_time_field(*t, TimeMode::Utc, 0), GetParam().field);
}

// The last case has a space in place of the T, which the parser must also take.
INSTANTIATE_TEST_SUITE_P(
    KnownDates, Weekdays,
    ::testing::Values(WeekdayCase{"1980-01-06T00:00:00", "8001060000000"},  // Sunday
                      WeekdayCase{"1970-01-01T12:34:56", "7001014123456"},  // Thursday
                      WeekdayCase{"1999-12-31T23:59:59", "9912315235959"},  // Friday
                      WeekdayCase{"2000-01-01T00:00:00", "0001016000000"},  // Saturday
                      WeekdayCase{"2024-02-29 06:00:00", "2402294060000"}));

TEST(TimeModes, GpsOffsetFollowsTheLeapSeconds) {
    EXPECT_EQ(gps_minus_utc(*parse_iso_time("1980-01-06T00:00:00")), 0);
    // This and the next line stand one second apart, on either side of a leap second, so an offset
    // that changes early or late is caught.
    EXPECT_EQ(gps_minus_utc(*parse_iso_time("1995-12-31T23:59:59")), 10);
    EXPECT_EQ(gps_minus_utc(*parse_iso_time("1996-01-01T00:00:00")), 11);
    EXPECT_EQ(gps_minus_utc(*parse_iso_time("2017-01-01T00:00:00")), 18);
    // In turn: a day the month lacks, a month 13, an hour 24, a date with no time, and the wrong
    // separators.
    for (const char* bad : {"1996-02-30T00:00:00", "1996-13-01T00:00:00", "1996-02-28T24:00:00",
                            "1996-02-28", "1996/02/28T00:00:00"})
        EXPECT_FALSE(parse_iso_time(bad)) << bad;
}

// Every direction and elevation survives the trip through the letters to the nearest step.
TEST(ChannelLetters, ReadBackToTheNearestTenDegrees) {
    for (int az = 0; az < 360; ++az)
        EXPECT_LE(angle_between(azimuth_of(azimuth_letter(az)), az), 5) << az;
    for (int el = -90; el <= 90; ++el)
        EXPECT_LE(std::abs(elevation_of(elevation_letter(el)) - el), 5) << el;
    // Capitals count up in tens from 'A', so 180 is eighteen letters on, 'S'. Small letters differ
    // between the two scales: in azimuth 'a' is 350 and 'b' 340, counting back from north, while
    // in elevation 'b' is -10.
    EXPECT_EQ(azimuth_letter(180), 'S');
    EXPECT_EQ(azimuth_letter(350), 'a');
    EXPECT_EQ(azimuth_letter(340), 'b');
    EXPECT_EQ(elevation_letter(90), 'J');
    EXPECT_EQ(elevation_letter(-10), 'b');
    for (int prn = 1; prn <= 32; ++prn) EXPECT_EQ(satellite_of(satellite_letter(prn)), prn);
    EXPECT_EQ(level_letter(26), 'Z');
}

TEST(SentenceNumbers, RunFromOneToNinetyNineAndNeverZero) {
    // 500 numbers take the count past its wrap five times.
    for (size_t i = 0; i < 500; ++i) {
        EXPECT_GE(sentence_number(i), 1);
        EXPECT_LE(sentence_number(i), 99);
    }
    EXPECT_EQ(sentence_number(98), 99);
    EXPECT_EQ(sentence_number(99), 1);
}

// The receiver command switches the datum: WGS-84 positions and "A" after "@SKA", the Tokyo
// datum and "B" for any other letter.
TEST(Datum, FollowsTheCommand) {
    Receiver receiver({kStart, 1, 0}, drive(default_route(), 0));
    // Brings the receiver up to epoch 30 in order; the results are not needed.
    for (size_t i = 0; i < 30; ++i) receiver.epoch(i);
    SentenceFields f;
    struct Step {
        char letter;
        char datum;
    };
    // The small 'a' gives "B", so the command is case-sensitive, and the second 'A' shows that the
    // datum can be switched back.
    for (const Step s : {Step{'A', 'A'}, Step{'Z', 'B'}, Step{'A', 'A'}, Step{'a', 'B'}}) {
        receiver.command(s.letter);
        // The same epoch is asked for after each command, so only the datum can change between
        // steps.
        const Epoch e = receiver.epoch(30);
        cut_fields(receiver_sentence(e, 1, TimeMode::Utc, 0), f);
        EXPECT_EQ(f[10][0], s.datum);
        // The true position is in WGS-84, so it needs converting only for "B".
        const Geodetic expected =
            s.datum == 'A' ? e.truth.position : wgs84_to_tokyo(e.truth.position);
        EXPECT_DOUBLE_EQ(e.reported.lat_deg, expected.lat_deg);
        EXPECT_DOUBLE_EQ(e.reported.lon_deg, expected.lon_deg);
    }
}

}  // namespace
}  // namespace orbiline::sim
