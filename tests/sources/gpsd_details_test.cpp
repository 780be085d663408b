// What the gpsd decoder reads for the receiver page: TPV's status and error fields, SKY's
// DOPs and each satellite's system, own number and signals.
#include <gtest/gtest.h>

#include <string>

#include "sources/gpsd.h"

namespace orbiline {
namespace {

// Left open on purpose: the text ends in a comma with no closing brace, so whoever uses it must
// append at least one field and then "}". With nothing appended it would not be valid JSON.
const std::string kTpv =
    R"({"class":"TPV","device":"/dev/ttyACM0","mode":3,"time":"2024-05-01T12:00:00.000Z",)"
    R"("lat":35.681236,"lon":139.767125,"altMSL":40.0,)";

// Each call has its own decoder and report, so no case sees values left by an earlier one. The
// fields come without a comma at either end. The check is an EXPECT because an ASSERT cannot leave
// a function that returns a value.
FixReport tpv(const std::string& fields) {
    GpsdDecoder decoder;
    FixReport fix;
    EXPECT_TRUE(decoder.take_line(kTpv + fields + "}", fix));
    return fix;
}

TEST(GpsdDetails, StatusIsTheFixQuality) {
    // Statuses 5 and 6 share one quality, so the status cannot be told back from the quality.
    const std::pair<int, FixQuality> cases[] = {
        {1, FixQuality::autonomous},     {2, FixQuality::dgps},
        {3, FixQuality::rtk_fixed},      {4, FixQuality::rtk_float},
        {5, FixQuality::dead_reckoning}, {6, FixQuality::dead_reckoning},
        {7, FixQuality::manual},         {8, FixQuality::simulated},
        {9, FixQuality::precise}};
    for (const auto& [status, quality] : cases)
        EXPECT_EQ(tpv("\"status\":" + std::to_string(status)).quality, quality) << status;
    EXPECT_EQ(tpv("\"eph\":1.0").quality, FixQuality::unknown);  // no status: not known
}

TEST(GpsdDetails, ErrorsGeoidAndCorrections) {
    const FixReport f = tpv(R"("status":4,"eph":0.021,"epv":0.035,"epx":0.015,"epy":0.014,)"
                            R"("geoidSep":-29.500,"dgpsAge":1.0,"dgpsSta":133)");
    EXPECT_DOUBLE_EQ(f.eph_m.value, 0.021);
    EXPECT_DOUBLE_EQ(f.epv_m.value, 0.035);
    EXPECT_DOUBLE_EQ(f.epx_m.value, 0.015);
    EXPECT_DOUBLE_EQ(f.epy_m.value, 0.014);
    EXPECT_TRUE(f.eph_m.given && f.epv_m.given && f.epx_m.given && f.epy_m.given);
    EXPECT_DOUBLE_EQ(f.geoid_separation_m.value, -29.5);
    // An ASSERT, since the value below means something only when the flag is set.
    ASSERT_TRUE(f.dgps_age_s.given);
    EXPECT_DOUBLE_EQ(f.dgps_age_s.value, 1.0);
    ASSERT_TRUE(f.has_dgps_station);
    EXPECT_EQ(f.dgps_station, 133);
}

TEST(GpsdDetails, WhatATpvLeavesOutIsNotGiven) {
    const FixReport f = tpv(R"("status":1)");
    EXPECT_FALSE(f.eph_m.given || f.epv_m.given || f.epx_m.given || f.epy_m.given);
    EXPECT_FALSE(f.geoid_separation_m.given);
    EXPECT_FALSE(f.dgps_age_s.given);
    EXPECT_FALSE(f.has_dgps_station);
}

TEST(GpsdDetails, SkyGivesDopsSystemsAndEverySignal) {
    GpsdDecoder decoder;
    FixReport fix;
    // Four entries but three satellites: the first two share PRN 5 and differ in sigid, so they
    // must become two signals of one satellite.
    decoder.take_line(
        R"({"class":"SKY","hdop":0.54,"pdop":0.99,"vdop":0.83,"tdop":1.37,"gdop":2.70,)"
        R"("satellites":[{"PRN":5,"gnssid":0,"svid":5,"sigid":0,"el":45.0,"az":123.0,"ss":42.0,"used":true},)"
        R"({"PRN":5,"gnssid":0,"svid":5,"sigid":7,"el":45.0,"az":123.0,"ss":38.0,"used":true},)"
        R"({"PRN":44,"gnssid":1,"svid":131,"el":45.0,"az":171.0,"ss":45.0,"used":false},)"
        R"({"PRN":76,"gnssid":6,"svid":12,"el":20.0,"az":10.0,"ss":30.0,"used":true}]})",
        fix);
    // The same decoder has to take this line, because it holds what the SKY said until a TPV
    // completes the report; tpv() would start with an empty one.
    ASSERT_TRUE(decoder.take_line(kTpv + "\"status\":1}", fix));
    EXPECT_DOUBLE_EQ(fix.vdop.value, 0.83);
    EXPECT_DOUBLE_EQ(fix.tdop.value, 1.37);
    EXPECT_DOUBLE_EQ(fix.gdop.value, 2.70);
    // The count of decimals follows the text as sent: 0.83 has two.
    EXPECT_EQ(fix.vdop.decimals, 2);
    ASSERT_EQ(fix.satellite_count, 3);
    const SatelliteReport& g05 = fix.satellites[0];
    EXPECT_EQ(g05.system, GnssSystem::gps);
    ASSERT_EQ(g05.signal_count, 2);
    // Signals keep the order of the SKY, so sigid 7 with 38.0 comes second.
    EXPECT_EQ(g05.signals[1].signal_id, 7);
    EXPECT_FLOAT_EQ(g05.signals[0].snr_dbhz, 42);
    EXPECT_FLOAT_EQ(g05.signals[1].snr_dbhz, 38);
    EXPECT_EQ(fix.satellites[1].system, GnssSystem::sbas);
    // svid is the satellite's own number within its system, 131 here, and not the PRN of 44.
    EXPECT_EQ(fix.satellites[1].svid, 131);
    EXPECT_EQ(fix.satellites[2].system, GnssSystem::glonass);
    EXPECT_EQ(fix.satellites[2].svid, 12);
}

}  // namespace
}  // namespace orbiline
