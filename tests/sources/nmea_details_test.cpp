// What the NMEA decoder reads for the receiver page: fix quality from GGA, GNS and RMC, the
// differential fields and geoid separation, GSA's VDOP and the DOPs' decimals, GST, and the
// signals of a dual-band GSV.
#include <gtest/gtest.h>

#include "sources/nmea_test_lines.h"

namespace orbiline {
namespace {

using testing::sentence;

// Wraps each body with sentence(), decodes them in the given order as one stream and returns the
// epoch that ends up last, so a case can spread one fix over several sentences.
FixReport last_epoch(const std::vector<std::string>& bodies) {
    std::vector<std::string> lines;
    for (const auto& body : bodies) lines.push_back(sentence(body));
    const auto decoding = testing::decode_lines(lines);
    // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value. The
    // fallback below keeps back() from being called on an empty vector, which would be undefined
    // behaviour.
    EXPECT_FALSE(decoding.epochs.empty());
    return decoding.epochs.empty() ? FixReport{} : decoding.epochs.back();
}

struct QualityCase {
    const char* name;
    std::vector<std::string> bodies;
    FixQuality quality;
};

class Quality : public ::testing::TestWithParam<QualityCase> {};

TEST_P(Quality, IsTheReceiversOwn) {
    EXPECT_EQ(last_epoch(GetParam().bodies).quality, GetParam().quality);
}

// Ends in a comma, so an appended letter becomes the mode field: kRmc + "D" gives
// "...,010120,,,D". The constants here share the time 120000.00, so sentences built from them
// describe the same epoch.
const std::string kRmc = "GNRMC,120000.00,A,3540.00000,N,13945.00000,E,0.0,,010120,,,";
// Stops right before the quality digit; kGgaTail starts with the comma that closes that field.
const std::string kGga = "GNGGA,120000.00,3540.00000,N,13945.00000,E,";
const std::string kGgaTail = ",12,0.9,40.0,M,39.5,M,,";
// Stops before the mode field, which holds one letter per satellite system.
const std::string kGns = "GNGNS,120000.00,3540.00000,N,13945.00000,E,";
const std::string kGnsTail = ",12,0.9,40.0,39.5,,,V";

// In "ARFN" the R decides although it is neither first nor last, and in "FAN" the F outranks the
// A. With RMC saying A and GGA saying 4 for the same time, GGA's rtk_fixed stands. The RMC of the
// last case ends before the mode field, so the quality stays unknown.
const QualityCase kQualityCases[] = {
    {"gga_none", {kGga + "0" + kGgaTail}, FixQuality::none},
    {"gga_autonomous", {kGga + "1" + kGgaTail}, FixQuality::autonomous},
    {"gga_dgps", {kGga + "2" + kGgaTail}, FixQuality::dgps},
    {"gga_pps", {kGga + "3" + kGgaTail}, FixQuality::precise},
    {"gga_rtk_fixed", {kGga + "4" + kGgaTail}, FixQuality::rtk_fixed},
    {"gga_rtk_float", {kGga + "5" + kGgaTail}, FixQuality::rtk_float},
    {"gga_dead_reckoning", {kGga + "6" + kGgaTail}, FixQuality::dead_reckoning},
    {"gga_manual", {kGga + "7" + kGgaTail}, FixQuality::manual},
    {"gga_simulated", {kGga + "8" + kGgaTail}, FixQuality::simulated},
    {"gns_best_system", {kGns + "ARFN" + kGnsTail}, FixQuality::rtk_fixed},
    {"gns_float", {kGns + "FAN" + kGnsTail}, FixQuality::rtk_float},
    {"gns_estimated", {kGns + "EN" + kGnsTail}, FixQuality::dead_reckoning},
    {"rmc_mode", {kRmc + "D"}, FixQuality::dgps},
    {"rmc_mode_after_gga", {kRmc + "A", kGga + "4" + kGgaTail}, FixQuality::rtk_fixed},
    {"nothing_said",
     {"GPRMC,120000.00,A,3540.00000,N,13945.00000,E,0.0,,010120,,"},
     FixQuality::unknown},
};

// The names become part of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sentences, Quality, ::testing::ValuesIn(kQualityCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NmeaDetails, DifferentialFieldsAndGeoidOfGga) {
    const FixReport f = last_epoch(
        {"GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133"});
    EXPECT_TRUE(f.geoid_separation_m.given);
    EXPECT_DOUBLE_EQ(f.geoid_separation_m.value, -31.442);
    EXPECT_EQ(f.geoid_separation_m.decimals, 3);
    EXPECT_TRUE(f.dgps_age_s.given);
    EXPECT_DOUBLE_EQ(f.dgps_age_s.value, 6.6);
    EXPECT_TRUE(f.has_dgps_station);
    // The station is read as a decimal number, so the leading zero of "0133" is lost.
    EXPECT_EQ(f.dgps_station, 133);
    EXPECT_EQ(f.hdop_decimals, 1);
}

// The separation is empty while its unit M is still there, so the unit alone must not make it
// count as given. VDOP and the residual are absent because no GSA or GST is sent.
TEST(NmeaDetails, EmptyFieldsAreNotGiven) {
    const FixReport f = last_epoch({kGga + "1,08,0.9,40.0,M,,M,,"});
    EXPECT_FALSE(f.geoid_separation_m.given);
    EXPECT_FALSE(f.dgps_age_s.given);
    EXPECT_FALSE(f.has_dgps_station);
    EXPECT_FALSE(f.vdop.given);
    EXPECT_FALSE(f.residual_rms_m.given);
}

TEST(NmeaDetails, DopsWithTheirDecimalsAndGst) {
    const FixReport f =
        last_epoch({kRmc + "A", "GNGSA,A,3,29,20,18,16,51,13,44,26,,,,,1.04,0.56,0.9,1",
                    "GNGST,120000.00,837,2.5,2.4,127,0.98,1.0,3.013"});
    EXPECT_EQ(f.pdop_decimals, 2);
    // No GGA is sent here, so the two decimals come from GSA's 0.56.
    EXPECT_EQ(f.hdop_decimals, 2);
    ASSERT_TRUE(f.vdop.given);
    EXPECT_DOUBLE_EQ(f.vdop.value, 0.9);
    EXPECT_EQ(f.vdop.decimals, 1);
    EXPECT_DOUBLE_EQ(f.residual_rms_m.value, 837);
    // "837" has no point, hence 0 decimals, while "1.0" below keeps 1 though its value is whole.
    EXPECT_EQ(f.residual_rms_m.decimals, 0);
    EXPECT_DOUBLE_EQ(f.sigma_latitude_m.value, 0.98);
    EXPECT_DOUBLE_EQ(f.sigma_longitude_m.value, 1.0);
    EXPECT_EQ(f.sigma_longitude_m.decimals, 1);
    EXPECT_DOUBLE_EQ(f.sigma_altitude_m.value, 3.013);
    EXPECT_EQ(f.sigma_altitude_m.decimals, 3);
}

// One bad field, "83x", costs the whole sentence, even though the sigmas after it are well formed.
TEST(NmeaDetails, MalformedGstIsDroppedWhole) {
    const auto decoding = testing::decode_lines(
        {sentence(kRmc + "A"), sentence("GNGST,120000.00,83x,2.5,2.4,127,0.98,1.0,3.0"),
         sentence("GNGST,120000.00,837,2.5,2.4,127,0.98,1.0")});
    EXPECT_EQ(decoding.outcomes[1], NmeaDecoder::Outcome::dropped);
    EXPECT_EQ(decoding.outcomes[2], NmeaDecoder::Outcome::dropped);  // a field short
    // The RMC alone makes the one epoch; the dropped sentences neither add another nor leave a
    // residual in it.
    ASSERT_EQ(decoding.epochs.size(), 1u);
    EXPECT_FALSE(decoding.epochs[0].residual_rms_m.given);
}

// A dual-band u-blox receiver lists its satellites once per signal ID (1: L1 C/A, 8: L5 Q).
TEST(NmeaDetails, EachSignalOfADualBandGsv) {
    const FixReport f = last_epoch({kRmc + "A", "GPGSV,1,1,02,05,45,123,42,12,30,200,,1",
                                    "GPGSV,1,1,02,05,45,123,38,12,30,200,33,8"});
    // Both sentences list satellites 05 and 12, so the four entries must merge into two satellites
    // with two signals each.
    ASSERT_EQ(f.satellite_count, 2);
    const SatelliteReport& g05 = f.satellites[0];
    ASSERT_EQ(g05.signal_count, 2);
    EXPECT_EQ(g05.signals[0].signal_id, 1);
    EXPECT_FLOAT_EQ(g05.signals[0].snr_dbhz, 42);
    EXPECT_EQ(g05.signals[1].signal_id, 8);
    EXPECT_FLOAT_EQ(g05.signals[1].snr_dbhz, 38);
    EXPECT_FLOAT_EQ(g05.snr_dbhz, 42);  // the strongest, for the display's table
    const SatelliteReport& g12 = f.satellites[1];
    ASSERT_EQ(g12.signal_count, 2);
    // Satellite 12 has an empty SNR on signal 1: the signal still counts, but without a strength,
    // and the 33 of signal 8 doesn't fill it in.
    EXPECT_FALSE(g12.signals[0].has_snr);
    EXPECT_TRUE(g12.signals[1].has_snr);
}

}  // namespace
}  // namespace orbiline
