// The receiver sentence as a fix in world units: time scales and leap seconds, years, positions
// with their hemispheres and datums, and the satellites in use.
#include "sources/receiver_report.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "fix/calendar.h"
#include "fix/datum.h"
#include "support/cs2cs.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

using testing::SentenceParts;

// Built on the first call and then shared by the tests of this file, which use it read-only.
const DatumService& datum() {
    static const DatumService service;
    return service;
}

// Takes the whole path from sentence text to report, so a test changes one part and leaves the
// other SentenceParts at their defaults.
ReceiverReport report_of(const SentenceParts& parts) {
    SentenceFields fields;
    cut_fields(testing::make_sentence(parts), fields);
    ReceiverReport r;
    receiver_report(fields, datum(), r);
    return r;
}

// Needs both a date and a time, otherwise "none". Seconds are rounded to a whole number, so tiny
// floating-point remainders do not show in the text.
std::string time_of(const FixReport& f) {
    if (!f.has_time || !f.has_date) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02.0f", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

struct TimeCase {
    const char* name;
    const char* field;  // YYMMDD, mode letter, HHMMSS
    const char* utc;
};

class Times : public ::testing::TestWithParam<TimeCase> {};

TEST_P(Times, GiveUtc) {
    SentenceParts parts;
    parts.date_time = GetParam().field;
    EXPECT_EQ(time_of(report_of(parts).fix), GetParam().utc);
}

// An upper-case mode letter means GPS time, from which the leap seconds are taken off: 23:30:11
// less 11 gives 23:30:00, and 00:00:05 on 1 March 1996 goes back to 23:59:54 on 29 February. The
// last second of 2016 still loses 17, while 2017 and 2024 lose 18. The digit 3 is UTC already and
// a lower-case letter gives no time. Years 80 and 79 mark the turn from 1980 to 2079.
INSTANTIATE_TEST_SUITE_P(
    ReceiverTime, Times,
    ::testing::Values(TimeCase{"utc", "9602283233000", "1996-02-28 23:30:00"},
                      TimeCase{"gps1996", "960228C233011", "1996-02-28 23:30:00"},
                      TimeCase{"gpsOverMidnight", "960301D000005", "1996-02-29 23:59:54"},
                      TimeCase{"gps2017", "170101A000018", "2017-01-01 00:00:00"},
                      TimeCase{"gpsBeforeLeap", "161231G235959", "2016-12-31 23:59:42"},
                      TimeCase{"gps2024", "240615G120000", "2024-06-15 11:59:42"},
                      TimeCase{"year80", "8001063000000", "1980-01-06 00:00:00"},
                      TimeCase{"year79", "7912316235959", "2079-12-31 23:59:59"},
                      TimeCase{"local", "9602283c08300", "none"},
                      TimeCase{"shortField", "960228", "none"},
                      TimeCase{"badMonth", "9613283233000", "none"},
                      TimeCase{"feb30", "9602303233000", "none"},
                      TimeCase{"blank", "             ", "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The arguments are seconds since 1970. The first two lie on either side of a leap second, so the
// count must change exactly at the start of the year.
TEST(ReceiverTime, LeapSecondsOfTheDate) {
    EXPECT_EQ(calendar::gps_minus_utc(820454400 - 1), 10);  // 1995-12-31 23:59:59
    EXPECT_EQ(calendar::gps_minus_utc(820454400), 11);      // 1996-01-01
    EXPECT_EQ(calendar::gps_minus_utc(1483228800), 18);     // 2017-01-01
}

TEST(ReceiverPosition, HemispheresGiveTheSign) {
    SentenceParts parts;
    // Datum A leaves the angles as sent, which the 1e-12 tolerance needs; the default datum B
    // would shift them.
    parts.datum = "A";
    parts.latitude = "S3330300";    // 33 deg 30 min 30.0 s
    parts.longitude = "W07040150";  // 70 deg 40 min 15.0 s
    const FixReport f = report_of(parts).fix;
    ASSERT_TRUE(f.has_position);
    EXPECT_NEAR(f.latitude_deg, -(33 + 30 / 60.0 + 30 / 3600.0), 1e-12);
    EXPECT_NEAR(f.longitude_deg, -(70 + 40 / 60.0 + 15 / 3600.0), 1e-12);
}

TEST(ReceiverPosition, TokyoDatumAgreesWithCs2cs) {
    SentenceParts parts;  // N3540123 E13945123, datum B
    const ReceiverReport r = report_of(parts);
    EXPECT_EQ(r.datum, ReportDatum::tokyo);
    const LatLon tokyo{35 + 40 / 60.0 + 12.3 / 3600, 139 + 45 / 60.0 + 12.3 / 3600};
    // cs2cs gives an independent result for the same point. The tolerance of 1e-9 degrees is about
    // a tenth of a millimetre of latitude.
    const auto expected = testing::cs2cs_tokyo_to_wgs84({tokyo});
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_NEAR(r.fix.latitude_deg, expected[0].latitude_deg, 1e-9);
    EXPECT_NEAR(r.fix.longitude_deg, expected[0].longitude_deg, 1e-9);
}

// An unrecognised letter does not cost the fix its position: the angle comes through as sent, and
// the letter is kept beside ReportDatum::unknown so a caller can tell.
TEST(ReceiverPosition, OtherDatumLettersStayUnconverted) {
    SentenceParts parts;
    parts.datum = "K";
    const ReceiverReport r = report_of(parts);
    EXPECT_EQ(r.datum, ReportDatum::unknown);
    EXPECT_EQ(r.datum_letter, 'K');
    EXPECT_NEAR(r.fix.latitude_deg, 35 + 40 / 60.0 + 12.3 / 3600, 1e-12);
}

// The dimension digit is part of the case because it can rule out a position by itself.
struct NoFixCase {
    const char* name;
    const char* latitude;
    const char* longitude;
    const char* dimension;
};

class NoPosition : public ::testing::TestWithParam<NoFixCase> {};

TEST_P(NoPosition, GivesNoPoint) {
    SentenceParts parts;
    parts.latitude = GetParam().latitude;
    parts.longitude = GetParam().longitude;
    parts.dimension = GetParam().dimension;
    EXPECT_FALSE(report_of(parts).fix.has_position);
}

// Apart from the blank case, each row spoils one thing and keeps the rest usable: the digit 0 with
// good angles, a 0 in place of the hemisphere letter, minutes of 60, and 95 degrees of latitude,
// beyond the limit of 90.
INSTANTIATE_TEST_SUITE_P(ReceiverPosition, NoPosition,
                         ::testing::Values(NoFixCase{"blank", "        ", "         ", "0"},
                                           NoFixCase{"noFixDigit", "N3540123", "E13945123", "0"},
                                           NoFixCase{"noHemisphere", "03540123", "E13945123", "4"},
                                           NoFixCase{"minutes60", "N3560123", "E13945123", "4"},
                                           NoFixCase{"beyondPole", "N9500000", "E13945123", "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The digit 3 stands for a two-dimensional fix here, not for three dimensions. Speed changes from
// km/h to m/s, so 60 becomes about 16.67. HDOP must stay marked as absent.
TEST(ReceiverReport, MotionDimensionAndSatellitesInUse) {
    SentenceParts parts;  // height 45, 60 km/h, heading 90; four channels in state F
    parts.dimension = "3";
    const FixReport f = report_of(parts).fix;
    EXPECT_EQ(f.dimension, FixDimension::two_d);
    EXPECT_DOUBLE_EQ(f.altitude_msl_m, 45);
    EXPECT_NEAR(f.speed_mps, 60 / 3.6, 1e-12);
    EXPECT_DOUBLE_EQ(f.course_deg, 90);
    ASSERT_TRUE(f.has_satellites_used);
    EXPECT_EQ(f.satellites_used, 4);
    EXPECT_FALSE(f.has_hdop);
}

}  // namespace
}  // namespace orbiline
