// A satellite reported twice in one epoch is one satellite, merged the same way for NMEA and
// gpsd: strongest signal, the position either gave, used if either says so, each signal once.
#include "sources/satellite_merge.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sources/gpsd.h"

namespace orbiline {
namespace {

// One report of a satellite in shorthand. The defaults stand for a report that carries nothing, so
// the helpers below set just the parts a case is about.
struct Seen {
    bool has_snr = false;
    float snr = 0;
    bool placed = false;  // elevation and azimuth given
    std::int16_t elevation = 0, azimuth = 0;
    bool used = false;
    std::vector<std::uint8_t> signal_ids;
};

// Expands the shorthand into a full report. The PRN is fixed at 5, so the two reports and the
// expected result name the same satellite.
SatelliteReport satellite_of(const Seen& s) {
    SatelliteReport r;
    r.prn = 5;
    r.has_snr = s.has_snr;
    r.snr_dbhz = s.snr;
    // One flag drives both elevation and azimuth, so the cases give a position whole or not at
    // all.
    r.has_elevation = r.has_azimuth = s.placed;
    r.elevation_deg = s.elevation;
    r.azimuth_deg = s.azimuth;
    r.used = s.used;
    // The write has no bound check: a case must not list more ids than the signals array has room
    // for. The longest list below has four.
    for (std::uint8_t id : s.signal_ids) r.signals[r.signal_count++] = {id, true, s.snr};
    return r;
}

Seen none() {
    return Seen{};
}

Seen heard(float snr, std::vector<std::uint8_t> signal_ids = {}) {
    Seen s;
    s.has_snr = true;
    s.snr = snr;
    s.signal_ids = std::move(signal_ids);
    return s;
}

Seen placed(std::int16_t elevation, std::int16_t azimuth) {
    Seen s;
    s.placed = true;
    s.elevation = elevation;
    s.azimuth = azimuth;
    return s;
}

Seen used() {
    Seen s;
    s.used = true;
    return s;
}

// The second report, again, is merged into kept in place; merged is what kept must look like
// afterwards. Swapping the first two matters, as firstPositionStays shows: 40/120 is not replaced
// by 10/300.
struct MergeCase {
    const char* name;
    Seen kept, again, merged;
};

class SatelliteMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SatelliteMerge, KeepsTheBestOfBoth) {
    SatelliteReport kept = satellite_of(GetParam().kept);
    merge_satellite(kept, satellite_of(GetParam().again));
    const SatelliteReport want = satellite_of(GetParam().merged);
    EXPECT_EQ(kept.has_snr, want.has_snr);
    EXPECT_FLOAT_EQ(kept.snr_dbhz, want.snr_dbhz);
    EXPECT_EQ(kept.has_elevation, want.has_elevation);
    EXPECT_EQ(kept.elevation_deg, want.elevation_deg);
    EXPECT_EQ(kept.azimuth_deg, want.azimuth_deg);
    EXPECT_EQ(kept.used, want.used);
    // Stops here on unequal counts, because the loop below uses one count to index both arrays.
    ASSERT_EQ(kept.signal_count, want.signal_count);
    // Ids are compared in order, so kept's signals must come first and new ones after them.
    // Strengths are left out because the shorthand gives each signal the report's own strength: in
    // newSignalsAdded the expected signal 7 carries 40, though it was reported at 38.
    for (std::size_t k = 0; k < kept.signal_count; ++k)
        EXPECT_EQ(kept.signals[k].signal_id, want.signals[k].signal_id) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SatelliteMerge,
    ::testing::Values(
        MergeCase{"strongerSignalWins", heard(30), heard(41), heard(41)},
        MergeCase{"weakerSignalLeavesIt", heard(41), heard(30), heard(41)},
        MergeCase{"signalWhereThereWasNone", none(), heard(20), heard(20)},
        MergeCase{"positionWhereThereWasNone", none(), placed(40, 120), placed(40, 120)},
        MergeCase{"firstPositionStays", placed(40, 120), placed(10, 300), placed(40, 120)},
        MergeCase{"usedIfEitherIs", none(), used(), used()},
        MergeCase{"usedStaysUsed", used(), none(), used()},
        MergeCase{"newSignalsAdded", heard(40, {1}), heard(38, {7}), heard(40, {1, 7})},
        // gpsd listing one signal twice used to hold it twice
        MergeCase{"repeatedSignalOnce", heard(40, {1}), heard(40, {1}), heard(40, {1})},
        MergeCase{"noMoreSignalsThanRoom", heard(40, {1, 2, 3}), heard(30, {4, 5}),
                  heard(40, {1, 2, 3, 4})}),
    [](const auto& info) { return std::string(info.param.name); });

// The case where gpsd's SKY and NMEA's GSV used to be merged apart: one signal listed twice.
TEST(SatelliteMerge, GpsdSkyListingASignalTwiceHoldsItOnce) {
    GpsdDecoder decoder;
    FixReport fix;
    // The return value of the SKY line is not checked; the satellites are examined after the TPV
    // line below, which must return true.
    decoder.take_line(
        R"({"class":"SKY","hdop":0.54,"pdop":0.99,)"
        R"("satellites":[{"PRN":5,"gnssid":0,"svid":5,"sigid":0,"el":45.0,"az":123.0,"ss":42.0,"used":false},)"
        R"({"PRN":5,"gnssid":0,"svid":5,"sigid":0,"el":45.0,"az":123.0,"ss":42.0,"used":true}]})",
        fix);
    ASSERT_TRUE(decoder.take_line(
        R"({"class":"TPV","mode":3,"time":"2024-05-01T12:00:00.000Z","lat":35.5,"lon":139.5})",
        fix));
    // The two entries differ only in "used", so one satellite that is marked used shows that the
    // second entry was merged and not just dropped.
    ASSERT_EQ(fix.satellite_count, 1);
    EXPECT_TRUE(fix.satellites[0].used);
    EXPECT_EQ(fix.satellites[0].signal_count, 1);
}

}  // namespace
}  // namespace orbiline
