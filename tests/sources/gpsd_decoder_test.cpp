// The gpsd decoder on real gpsd 3.22 streams, checked against what gpsd 3.27 said about the same
// captures, and on the lines a broken or different daemon may send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sources/gpsd.h"
#include "sources/gpsd_oracle.h"

namespace orbiline {
namespace {

using testing::ExpectedFix;

void expect_value(bool has, double value, const std::optional<double>& expected, double tolerance,
                  const char* what) {
    EXPECT_EQ(has, expected.has_value()) << what;
    if (has && expected) {
        EXPECT_NEAR(value, *expected, tolerance) << what;
    }
}

void expect_satellites(const FixReport& fix, const ExpectedFix& expected) {
    ASSERT_EQ(fix.has_satellites, !expected.satellites.empty());
    ASSERT_EQ(fix.satellite_count, expected.satellites.size());
    for (std::size_t i = 0; i < expected.satellites.size(); ++i) {
        const SatelliteReport& got = fix.satellites[i];
        const auto& want = expected.satellites[i];
        SCOPED_TRACE("PRN " + std::to_string(want.prn));
        EXPECT_EQ(got.prn, want.prn);
        expect_value(got.has_elevation, got.elevation_deg, want.elevation_deg, 0.5, "el");
        expect_value(got.has_azimuth, got.azimuth_deg, want.azimuth_deg, 0.5, "az");
        expect_value(got.has_snr, got.snr_dbhz, want.snr_dbhz, 0.01, "ss");
        EXPECT_EQ(got.used, want.used);
    }
}

// The TPV's values as the .chk gives them; the satellites and DOPs as the stream's latest SKY.
void expect_fix(const FixReport& fix, const ExpectedFix& expected, const ExpectedFix& sky) {
    EXPECT_EQ(static_cast<int>(fix.dimension), expected.mode);  // unknown, none, 2D, 3D
    EXPECT_EQ(fix.has_time, expected.time.has_value());
    if (fix.has_time && expected.time) {
        EXPECT_EQ(testing::iso_time(fix), *expected.time);
    }
    expect_value(fix.has_position, fix.latitude_deg, expected.latitude_deg, 1e-9, "lat");
    expect_value(fix.has_position, fix.longitude_deg, expected.longitude_deg, 1e-9, "lon");
    expect_value(fix.has_altitude, fix.altitude_msl_m, expected.altitude_msl_m, 1e-4, "altMSL");
    expect_value(fix.has_speed, fix.speed_mps, expected.speed_mps, 1e-4, "speed");
    expect_value(fix.has_course, fix.course_deg, expected.course_deg, 1e-4, "track");
    expect_value(fix.has_hdop, fix.hdop, sky.hdop, 1e-6, "hdop");
    expect_value(fix.has_pdop, fix.pdop, sky.pdop, 1e-6, "pdop");
    expect_satellites(fix, sky);
}

// Replays a stream: the n-th TPV must give the values of expected[n], with the satellites and
// DOPs of skies[n].
void expect_replay(const std::filesystem::path& stream, const std::vector<ExpectedFix>& expected,
                   const std::vector<ExpectedFix>& skies) {
    ASSERT_EQ(skies.size(), expected.size());
    GpsdDecoder decoder;
    FixReport fix;
    std::size_t count = 0;
    for (const std::string& line : testing::file_lines(stream)) {
        if (!decoder.take_line(line, fix)) continue;
        ASSERT_LT(count, expected.size());
        SCOPED_TRACE("TPV " + std::to_string(count + 1));
        expect_fix(fix, expected[count], skies[count]);
        ++count;
    }
    EXPECT_EQ(count, expected.size());
}

std::string case_name(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    std::erase(name, '-');
    return name;
}

class GpsdReplay : public ::testing::TestWithParam<const char*> {};

// Every TPV of the 3.22 stream gives the fix that the capture's .chk (gpsd 3.27) gives at the
// same place. 3.22 gathers the satellites of a cycle otherwise than 3.27, so those are checked
// against the stream's own SKY text: one entry per satellite, its strongest signal, 0.0 read as
// not known.
TEST_P(GpsdReplay, GivesTheFixesOfItsCapture) {
    const std::string name = GetParam();
    const auto stream = testing::test_data("gpsd-json/" + name + ".json");
    expect_replay(stream, testing::expected_fixes(testing::test_data("nmea/" + name + ".log.chk")),
                  testing::expected_fixes(stream));
}

INSTANTIATE_TEST_SUITE_P(Captures, GpsdReplay,
                         ::testing::Values("ublox-neo-m9n-nmea", "quectel-l76k-nmea", "nmea-rtk"),
                         case_name);

class GpsdReplay327 : public ::testing::TestWithParam<const char*> {};

// A .chk is a gpsd 3.27 session with the sentences between its lines: replayed, the NMEA lines
// are passed over and each TPV gives its own values; SKYs without satellites keep the table.
TEST_P(GpsdReplay327, GivesItsOwnFixes) {
    const auto chk = testing::test_data(std::string("nmea/") + GetParam() + ".log.chk");
    const auto expected = testing::expected_fixes(chk);
    expect_replay(chk, expected, expected);
}

INSTANTIATE_TEST_SUITE_P(Captures, GpsdReplay327,
                         ::testing::Values("ublox-neo-m9n-nmea", "quectel-l76k-nmea", "nmea-rtk",
                                           "quectelLC79D", "garmin15x", "skytraq"),
                         case_name);

// skytraq never has a fix: gpsd 3.22 sends fewer TPVs than 3.27, none with a position.
TEST(GpsdDecoder, NoFixGivesNoPosition) {
    GpsdDecoder decoder;
    FixReport fix;
    int count = 0;
    for (const std::string& line :
         testing::file_lines(testing::test_data("gpsd-json/skytraq.json"))) {
        if (!decoder.take_line(line, fix)) continue;
        ++count;
        EXPECT_FALSE(fix.has_position);
        EXPECT_EQ(fix.dimension, FixDimension::none);
    }
    EXPECT_EQ(count, 22);
}

}  // namespace
}  // namespace orbiline

namespace orbiline {
namespace {

constexpr const char* kTime = "\"time\":\"2020-07-11T22:37:45.250Z\"";

std::string tpv(const std::string& fields) {
    return std::string("{\"class\":\"TPV\",\"device\":\"/dev/ttyS0\",") + kTime + "," + fields +
           "}";
}

struct TpvCase {
    const char* name;
    std::string line;
    bool position;
    FixDimension dimension;
};

class GpsdTpv : public ::testing::TestWithParam<TpvCase> {};

// Every TPV that libgps reads whole completes a report; only a valid position is one.
TEST_P(GpsdTpv, CompletesAReport) {
    const TpvCase& c = GetParam();
    GpsdDecoder decoder;
    FixReport fix;
    ASSERT_TRUE(decoder.take_line(c.line, fix));
    EXPECT_EQ(fix.has_position, c.position);
    EXPECT_EQ(fix.dimension, c.dimension);
    EXPECT_TRUE(fix.has_time);
    EXPECT_EQ(testing::iso_time(fix), "2020-07-11T22:37:45.250Z");
}

const TpvCase kTpvCases[] = {
    {"Fix3D", tpv("\"mode\":3,\"lat\":38.1,\"lon\":-122.6,\"altMSL\":83.1"), true,
     FixDimension::three_d},
    {"Fix2D", tpv("\"mode\":2,\"lat\":38.1,\"lon\":-122.6"), true, FixDimension::two_d},
    {"NoFix", tpv("\"mode\":1"), false, FixDimension::none},
    {"ModeUnknown", tpv("\"mode\":0,\"lat\":38.1,\"lon\":-122.6"), false, FixDimension::unknown},
    {"LatTooBig", tpv("\"mode\":3,\"lat\":1000,\"lon\":-122.6"), false, FixDimension::three_d},
    {"LonTooBig", tpv("\"mode\":3,\"lat\":38.1,\"lon\":-181"), false, FixDimension::three_d},
    {"LonMissing", tpv("\"mode\":3,\"lat\":38.1"), false, FixDimension::three_d},
    {"NewFields", tpv("\"mode\":3,\"lat\":38.1,\"lon\":-122.6,\"jam\":3,\"antPwr\":2"), true,
     FixDimension::three_d},
    {"CrLf", tpv("\"mode\":2,\"lat\":38.1,\"lon\":-122.6") + "\r\n", true, FixDimension::two_d},
};

INSTANTIATE_TEST_SUITE_P(Lines, GpsdTpv, ::testing::ValuesIn(kTpvCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DroppedCase {
    const char* name;
    std::string line;
};

class GpsdDropped : public ::testing::TestWithParam<DroppedCase> {};

// Lines that are not one whole TPV leave the report as it was.
TEST_P(GpsdDropped, LeavesTheReport) {
    GpsdDecoder decoder;
    FixReport fix;
    fix.has_position = true;
    fix.latitude_deg = 12.5;
    EXPECT_FALSE(decoder.take_line(GetParam().line, fix));
    EXPECT_NE(decoder.last_kind(), GpsdLineKind::tpv);
    EXPECT_TRUE(fix.has_position);
    EXPECT_EQ(fix.latitude_deg, 12.5);
}

const std::string kWhole = tpv("\"mode\":3,\"lat\":38.123456,\"lon\":-122.654321");

const DroppedCase kDroppedCases[] = {
    {"CutInNumber", kWhole.substr(0, kWhole.size() - 5)},
    {"CutBeforeBrace", kWhole.substr(0, kWhole.size() - 1)},
    {"TwoObjects", kWhole + kWhole},
    {"TrailingText", kWhole + " x"},
    // A number that no double holds is no JSON number a reader can take: the line is not whole.
    {"LatInfinite", tpv("\"mode\":3,\"lat\":1e400,\"lon\":-122.6")},
    {"NotUtf8", tpv("\"mode\":3,\"lat\":38.1,\"lon\":-122.6,\"path\":\"\xff\"")},
    {"CutInString", kWhole.substr(0, kWhole.find("/dev/") + 3)},
    {"NotJson", "$GPGGA,115033.00,5002.457296,N,01958.828604,E,1,20,0.4,246.0,M,,M,,*78"},
    {"Empty", ""},
    {"Braces", "{}"},
    {"Megabyte", "{\"class\":\"TPV\",\"mode\":3,\"lat\":38.1,\"lon\":-122.6,\"device\":\"" +
                     std::string(1 << 20, 'x') + "\"}"},
    {"Version16",
     "{\"class\":\"VERSION\",\"release\":\"3.25\",\"proto_major\":16,\"proto_minor\":0}"},
    {"Sky", "{\"class\":\"SKY\",\"hdop\":0.9}"},
    {"Device", "{\"class\":\"DEVICE\",\"path\":\"/dev/pts/4\",\"driver\":\"NMEA0183\"}"},
    {"Gst", "{\"class\":\"GST\",\"rms\":1.0}"},
};

INSTANTIATE_TEST_SUITE_P(Lines, GpsdDropped, ::testing::ValuesIn(kDroppedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The live log keeps the TPV and SKY lines, and only those.
TEST(GpsdDecoder, KindOfEachLine) {
    GpsdDecoder decoder;
    FixReport fix;
    const std::pair<std::string, GpsdLineKind> lines[] = {
        {kWhole, GpsdLineKind::tpv},
        {"{\"class\":\"SKY\",\"hdop\":0.9}", GpsdLineKind::sky},
        {"{\"class\":\"VERSION\",\"release\":\"3.22\",\"proto_major\":3}", GpsdLineKind::other},
        {kWhole.substr(1), GpsdLineKind::dropped},
    };
    for (const auto& [line, kind] : lines) {
        decoder.take_line(line, fix);
        EXPECT_EQ(decoder.last_kind(), kind) << line;
    }
}

TEST(GpsdDecoder, HeightOfOlderDaemonsAndOnlyIn3D) {
    GpsdDecoder decoder;
    FixReport fix;
    ASSERT_TRUE(decoder.take_line(tpv("\"mode\":3,\"lat\":1,\"lon\":2,\"alt\":120.5"), fix));
    EXPECT_TRUE(fix.has_altitude);
    EXPECT_EQ(fix.altitude_msl_m, 120.5);
    ASSERT_TRUE(
        decoder.take_line(tpv("\"mode\":3,\"lat\":1,\"lon\":2,\"alt\":1,\"altMSL\":7"), fix));
    EXPECT_EQ(fix.altitude_msl_m, 7);
    ASSERT_TRUE(decoder.take_line(tpv("\"mode\":2,\"lat\":1,\"lon\":2,\"altMSL\":7"), fix));
    EXPECT_FALSE(fix.has_altitude);
}

TEST(GpsdDecoder, SpeedTrackAndTheDateLine) {
    GpsdDecoder decoder;
    FixReport fix;
    ASSERT_TRUE(decoder.take_line(
        tpv("\"mode\":2,\"lat\":-1,\"lon\":180,\"speed\":2.5,\"track\":360"), fix));
    EXPECT_EQ(fix.longitude_deg, -180);
    EXPECT_EQ(fix.speed_mps, 2.5);
    EXPECT_EQ(fix.course_deg, 0);
    ASSERT_TRUE(
        decoder.take_line(tpv("\"mode\":2,\"lat\":-1,\"lon\":1,\"speed\":-3,\"track\":400"), fix));
    EXPECT_FALSE(fix.has_speed);
    EXPECT_FALSE(fix.has_course);
}

// libgps passes over some broken values; what it cannot read is not a position.
TEST(GpsdDecoder, BrokenValueIsNoPosition) {
    GpsdDecoder decoder;
    FixReport fix;
    decoder.take_line(tpv("\"mode\":3,\"lat\"::,\"lon\":2"), fix);
    EXPECT_FALSE(fix.has_position);
}

TEST(GpsdDecoder, TimeNotValid) {
    GpsdDecoder decoder;
    FixReport fix;
    ASSERT_TRUE(decoder.take_line("{\"class\":\"TPV\",\"mode\":1,\"time\":\"bogus\"}", fix));
    EXPECT_FALSE(fix.has_time);
    ASSERT_TRUE(decoder.take_line("{\"class\":\"TPV\",\"mode\":1}", fix));
    EXPECT_FALSE(fix.has_time);
}

std::string sky(const std::string& satellites, const std::string& dops = "") {
    return "{\"class\":\"SKY\"" + dops + ",\"satellites\":[" + satellites + "]}";
}

std::string satellite(int prn, double ss, bool used, double el = 40, double az = 120) {
    char text[160];
    std::snprintf(text, sizeof text, "{\"PRN\":%d,\"el\":%.1f,\"az\":%.1f,\"ss\":%.1f,\"used\":%s}",
                  prn, el, az, ss, used ? "true" : "false");
    return text;
}

const std::string kNoFix = "{\"class\":\"TPV\",\"mode\":1}";

// gpsd 3.22 lists a satellite once per signal: it counts once, strongest, used if either is.
TEST(GpsdSky, SatelliteOfTwoSignalsCountsOnce) {
    GpsdDecoder decoder;
    FixReport fix;
    decoder.take_line(sky(satellite(5, 20, false) + "," + satellite(7, 30, true) + "," +
                          satellite(5, 35, true) + "," + satellite(5, 0, false)),
                      fix);
    ASSERT_TRUE(decoder.take_line(kNoFix, fix));
    ASSERT_TRUE(fix.has_satellites);
    ASSERT_EQ(fix.satellite_count, 2);
    EXPECT_EQ(fix.satellites[0].prn, 5);
    EXPECT_EQ(fix.satellites[0].snr_dbhz, 35);
    EXPECT_TRUE(fix.satellites[0].used);
    EXPECT_EQ(fix.satellites[1].prn, 7);
    EXPECT_EQ(fix.satellites_used, 2);
}

TEST(GpsdSky, UnknownValuesOf322AreNotKnown) {
    GpsdDecoder decoder;
    FixReport fix;
    decoder.take_line(sky(satellite(9, 0, false, 0, 0) + "," + satellite(10, 25, false, 0, 90)),
                      fix);
    ASSERT_TRUE(decoder.take_line(kNoFix, fix));
    ASSERT_EQ(fix.satellite_count, 2);
    EXPECT_FALSE(fix.satellites[0].has_elevation || fix.satellites[0].has_azimuth);
    EXPECT_FALSE(fix.satellites[0].has_snr);
    EXPECT_TRUE(fix.satellites[1].has_elevation && fix.satellites[1].has_azimuth);
    EXPECT_EQ(fix.satellites[1].azimuth_deg, 90);
}

// A SKY without satellites (gpsd 3.25 on) or one cut short keeps the satellites before it.
TEST(GpsdSky, WithoutSatellitesKeepsThem) {
    GpsdDecoder decoder;
    FixReport fix;
    ASSERT_TRUE(decoder.take_line(kNoFix, fix));
    EXPECT_FALSE(fix.has_satellites);
    decoder.take_line(
        sky(satellite(5, 20, true) + "," + satellite(7, 30, true), ",\"hdop\":1.2,\"pdop\":2.5"),
        fix);
    decoder.take_line("{\"class\":\"SKY\",\"hdop\":0.8,\"uSat\":12}", fix);
    const std::string cut = sky(satellite(12, 40, true) + "," + satellite(13, 40, true));
    decoder.take_line(cut.substr(0, cut.size() - 2), fix);
    ASSERT_TRUE(decoder.take_line(kNoFix, fix));
    ASSERT_TRUE(fix.has_satellites);
    EXPECT_EQ(fix.satellite_count, 2);
    EXPECT_EQ(fix.satellites[1].prn, 7);
    EXPECT_EQ(fix.hdop, 0.8);
    EXPECT_EQ(fix.pdop, 2.5);
}

}  // namespace
}  // namespace orbiline
