// The receiver sentence as NMEA out reports it: local time as UTC, the precision class as an
// approximate DOP of the fix's kind, and the channels as satellites in view.
#include <gtest/gtest.h>

#include <cstdio>

#include "fix/datum.h"
#include "fix/fix_report_display.h"
#include "sources/receiver_report.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

using testing::SentenceParts;

const DatumService& datum() {
    static const DatumService service;
    return service;
}

// The sentence of parts, cut after `length` characters.
FixReport report_of(const SentenceParts& parts, ReportUse use = ReportUse::nmea,
                    std::size_t length = 108) {
    SentenceFields fields;
    cut_fields(testing::make_sentence(parts).substr(0, length), fields);
    ReceiverReport r;
    receiver_report(fields, datum(), r, use);
    return r.fix;
}

std::string time_of(const FixReport& f) {
    if (!f.has_time || !f.has_date) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02.0f", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

TEST(NmeaReport, TimeOfEveryModeIsUtc) {
    struct Case {
        const char* field;
        const char* utc;
    };
    const Case cases[] = {
        {"9602283233000", "1996-02-28 23:30:00"},  // UTC
        {"960228C233011", "1996-02-28 23:30:00"},  // GPS time, 11 leap seconds in 1996
        {"170101a083000", "2016-12-31 23:30:00"},  // Japan time, over midnight and the year
        {"960229d000000", "1996-02-28 15:00:00"},  // a leap day
        {"960228h083000", "none"},                 // no weekday letter of local time
    };
    for (const Case& c : cases) {
        SentenceParts parts;
        parts.date_time = c.field;
        EXPECT_EQ(time_of(report_of(parts)), c.utc) << c.field;
    }
    SentenceParts local;
    local.date_time = "960228c083000";
    EXPECT_EQ(time_of(report_of(local, ReportUse::gpx)), "none");  // the GPX keeps its rule
}

TEST(NmeaReport, PrecisionClassIsTheDopOfTheFixKind) {
    struct Case {
        const char* letter;
        const char* dimension;
        bool hdop, pdop;
        double value;
    };
    const Case cases[] = {
        {"B", "4", false, true, 2},     {"B", "3", true, false, 2}, {"K", "4", false, true, 12},
        {"Q", "3", true, false, 99.99}, {"", "4", false, false, 0}, {"R", "4", false, false, 0},
        {"B", "0", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + c.dimension);
        SentenceParts parts;
        parts.dop = c.letter;
        parts.dimension = c.dimension;
        const FixReport f = report_of(parts);
        EXPECT_EQ(f.has_hdop, c.hdop);
        EXPECT_EQ(f.has_pdop, c.pdop);
        EXPECT_EQ(c.hdop ? f.hdop : c.pdop ? f.pdop : 0, c.value);
    }
    EXPECT_FALSE(report_of(SentenceParts{}, ReportUse::gpx).has_pdop);
}

// The display shows the class a DOP stands for: every class comes back.
TEST(NmeaReport, EveryPrecisionClassComesBackFromItsDop) {
    for (int k = 1; k <= 17; ++k) EXPECT_EQ(precision_class_of(dop_of_precision_class(k)), k);
    EXPECT_EQ(dop_of_precision_class(0), 0);
    EXPECT_EQ(dop_of_precision_class(18), 0);
}

TEST(NmeaReport, ChannelsAreTheSatellitesInView) {
    SentenceParts parts;
    parts.channels = {"CJbFM", "GGGBH", "", "iAAAA", "CAAAA", "aBSA@", "", "hDD"};
    const FixReport f = report_of(parts, ReportUse::nmea, 63 + 7 * 5 + 3);
    ASSERT_TRUE(f.has_satellites);
    ASSERT_EQ(f.satellite_count, 4u);  // no blank field, no number past 32, no number twice
    struct Expected {
        int prn, elevation, azimuth;
        bool snr;
        float dbhz;
        bool used;
    };
    const Expected expected[] = {
        {3, 90, 340, true, 26, true},    // "b": 20 degrees west of north
        {7, 60, 60, true, 16, false},    // locked, level 8
        {25, 10, 180, false, 0, false},  // level 0: no signal
        {32, 30, 30, true, 2, false},    // the missing state and level count as "A"
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const SatelliteReport& s = f.satellites[i];
        EXPECT_EQ(s.prn, expected[i].prn);
        EXPECT_TRUE(s.has_elevation && s.has_azimuth);
        EXPECT_EQ(s.elevation_deg, expected[i].elevation);
        EXPECT_EQ(s.azimuth_deg, expected[i].azimuth);
        EXPECT_EQ(s.has_snr, expected[i].snr);
        EXPECT_EQ(s.snr_dbhz, expected[i].dbhz);
        EXPECT_EQ(s.used, expected[i].used);
    }
    EXPECT_FALSE(report_of(parts, ReportUse::nmea, 63).has_satellites);
    EXPECT_FALSE(report_of(SentenceParts{}, ReportUse::gpx).has_satellites);
}

}  // namespace
}  // namespace orbiline
