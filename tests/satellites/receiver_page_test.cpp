// The receiver page: its rows for a report (blanks where nothing was given, the satellite
// cells' two layouts, what does not fit), and for the receiver sentence, whose Tokyo position is
// shown in WGS-84 as PROJ's cs2cs converts it.
#include "satellites/receiver_page.h"

#include <gtest/gtest.h>

#include <string>

#include "control/program.h"
#include "control/views.h"
#include "fix/position_forms.h"
#include "satellites/receiver_rows.h"
#include "support/cs2cs.h"
#include "support/fake_host.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

// Returns an owning copy, so the text does not depend on the page it came from, which is a
// temporary in calls such as row(compose(f), 0).
std::string row(const ReceiverPageText& page, int r) {
    return std::string(page.row(r));
}

// The input only points into `fix`, its satellite array included, so `fix` has to live until
// compose_receiver_page returns. A temporary argument does, as in compose(FixReport{}). Input
// members not set here keep their defaults.
ReceiverPageText compose(const FixReport& fix) {
    ReceiverPageInput in;
    in.report = &fix;
    in.has_satellites = fix.has_satellites;
    in.satellites = fix.satellites.data();
    in.satellite_count = fix.satellite_count;
    ReceiverPageText page;
    compose_receiver_page(in, page);
    return page;
}

// Elevation and azimuth are the same for every satellite, so cells differ only in label, used mark
// and C/N0. An `snr` of 0 or less leaves has_snr false.
SatelliteReport satellite(int prn, int snr, bool used) {
    SatelliteReport s;
    s.prn = static_cast<std::int16_t>(prn);
    s.has_elevation = s.has_azimuth = true;
    s.elevation_deg = 30;
    s.azimuth_deg = 200;
    s.has_snr = snr > 0;
    s.snr_dbhz = static_cast<float>(snr);
    s.used = used;
    return s;
}

// Satellite k gets PRN k + 1 and C/N0 20 + k, and every third one from the first is used. With 30,
// PRNs 1, 4, ... 28 are used, ten in all, and the strongest of them is PRN 28 at 47. The strongest
// overall, PRN 30 at 49, is unused, which lets a test tell "used first" from "strongest first".
// `count` must not exceed the report's satellite array, as nothing checks it here.
FixReport with_satellites(int count) {
    FixReport f;
    f.has_satellites = true;
    f.satellite_count = static_cast<std::uint16_t>(count);
    for (int k = 0; k < count; ++k)
        f.satellites[static_cast<std::size_t>(k)] = satellite(k + 1, 20 + k, k % 3 == 0);
    return f;
}

TEST(ReceiverRows, WhatIsNotGivenIsBlank) {
    const ReceiverPageText page = compose(FixReport{});
    EXPECT_EQ(row(page, 0).substr(0, 40), "Fix                age       s  station ");
    EXPECT_EQ(row(page, 0).substr(40), std::string(10, ' '));
    EXPECT_EQ(row(page, 1).substr(0, 40), "GPS        GLO        GAL        BDS    ");
    EXPECT_EQ(row(page, 3), "PDOP      HDOP      VDOP      TDOP      GDOP      ");
    EXPECT_EQ(row(page, 4).substr(0, 46), "Error m lat       lon       alt       rms     ");
    EXPECT_EQ(row(page, 5), std::string(50, ' '));
    EXPECT_EQ(row(page, 6).substr(0, 29), "UTM                     MGRS ");
    EXPECT_EQ(row(page, 8), "Height          m         ft" + std::string(22, ' '));
    EXPECT_EQ(row(page, 9), "Speed        km/h        m/s        kn        mph ");
    for (int r = kSatelliteHeadingRow + 1; r < kPageRows; ++r)
        EXPECT_EQ(row(page, r), std::string(50, ' '));
}

TEST(ReceiverRows, FixKindDopsErrorsPositionAndUnits) {
    FixReport f;
    f.dimension = FixDimension::three_d;
    f.quality = FixQuality::rtk_fixed;
    // The braces hold whether the value is given, its number of decimals and the value: {true, 2,
    // 1.2} below is shown as "1.20".
    f.dgps_age_s = {true, 1, 1.0};
    f.has_dgps_station = true;
    f.dgps_station = 133;
    f.has_pdop = f.has_hdop = true;
    f.pdop = 1.5, f.pdop_decimals = 1;
    // Three decimals would give "0.875", five characters in a place of four, so the row shows
    // "0.88".
    f.hdop = 0.875, f.hdop_decimals = 3;
    f.vdop = {true, 2, 1.2};
    f.sigma_latitude_m = {true, 3, 0.012};
    f.residual_rms_m = {true, 0, 837};
    f.has_position = true;
    // The minutes are the fraction times 60: 0.681236 gives 40.8742 and 0.767125 gives 46.0275.
    f.latitude_deg = 35.681236, f.longitude_deg = 139.767125;
    f.has_altitude = true, f.altitude_msl_m = 40;
    f.has_speed = true, f.speed_mps = 10;
    f.geoid_separation_m = {true, 1, 36.7};
    const ReceiverPageText page = compose(f);
    EXPECT_EQ(row(page, 0).substr(0, 44), "Fix 3D RTK fixed   age 1.0   s  station 133 ");
    // as sent, unless a value is too wide for its place
    EXPECT_EQ(row(page, 3).substr(0, 30), "PDOP 1.5  HDOP 0.88 VDOP 1.20 ");
    EXPECT_EQ(row(page, 4).substr(0, 48), "Error m lat 0.012 lon       alt       rms 837   ");
    EXPECT_EQ(row(page, 5).substr(0, 48), "35.681236 139.767125    N35 40.8742 E139 46.0275");
    EXPECT_EQ(row(page, 6).substr(0, 47), "UTM 54n 388436 3949294  MGRS 54S UE 88435 49293");
    EXPECT_EQ(row(page, 7).substr(0, 39), "Locator PM95VQ23        Geoid 36.7    m");
    EXPECT_EQ(row(page, 8).substr(0, 28), "Height     40.0 m     131 ft");
    EXPECT_EQ(row(page, 9), "Speed   36.0 km/h  10.00 m/s   19.4 kn   22.4 mph ");
}

TEST(ReceiverRows, NoFixAndDeadReckoning) {
    FixReport f;
    f.dimension = FixDimension::none;
    EXPECT_EQ(row(compose(f), 0).substr(0, 10), "Fix no fix");
    // Dead reckoning is shown in place of the dimension: no "2D" appears in the row.
    f.dimension = FixDimension::two_d;
    f.quality = FixQuality::dead_reckoning;
    EXPECT_EQ(row(compose(f), 0).substr(0, 18), "Fix dead reckoning");
}

// Up to 18 satellites: two wide columns with gpsd's number where the label's differs and
// every signal's C/N0; used ones first, then the strongest.
TEST(ReceiverRows, WideCellsForAFewSatellites) {
    FixReport f;
    f.has_satellites = true;
    f.satellite_count = 3;
    // Given in neither the expected order nor by strength, so the rows below show the sorting: PRN
    // 76 (used, 45), PRN 303 (used, 41), then PRN 5 (unused, 30).
    f.satellites[0] = satellite(5, 30, false);
    f.satellites[1] = satellite(303, 41, true);
    f.satellites[2] = satellite(76, 45, true);
    SatelliteReport& e03 = f.satellites[1];
    e03.signal_count = 2;
    e03.signals[0] = {7, true, 41};
    e03.signals[1] = {1, true, 36};
    const ReceiverPageText page = compose(f);
    EXPECT_EQ(row(page, kSatelliteHeadingRow).substr(0, 21), "Sat gpsd  El  Az C/N0");
    EXPECT_EQ(row(page, 11).substr(0, 26), "R12*  76  30 200 45       ");
    EXPECT_EQ(row(page, 12).substr(0, 26), "E03* 303  30 200 41 36    ");
    // The label E03 differs from 303, so the number is printed as well; for G05 that column stays
    // blank. Both signals follow in the order they were stored.
    EXPECT_EQ(row(page, 13).substr(0, 26), "G05       30 200 30       ");
    // Each pair is used satellites over those in view.
    EXPECT_EQ(row(page, 1).substr(0, 31), "GPS 0/1    GLO 1/1    GAL 1/1  ");
    EXPECT_EQ(row(page, 2).substr(34, 8), "All 2/3 ");
}

TEST(ReceiverRows, NarrowCellsAndWhatDoesNotFit) {
    // Three columns of nine rows give 27 cells. With 30 satellites the last cell is taken by the
    // count, so 26 are shown and "4 more" is left.
    const ReceiverPageText page = compose(with_satellites(30));
    EXPECT_EQ(row(page, kSatelliteHeadingRow),
              "Sat El  Az C/N0  Sat El  Az C/N0  Sat El  Az C/N0 ");
    // used (every third) first, the strongest first: G28 (47 dB-Hz) down to G01
    EXPECT_EQ(row(page, 11).substr(0, 16), "G28*30 200 47   ");
    EXPECT_EQ(row(page, 20 - 1).substr(0, 16), "G04*30 200 23   ");  // the ninth used
    // The tenth and weakest used satellite still comes before the stronger unused G30.
    EXPECT_EQ(row(page, 11).substr(17, 16), "G01*30 200 20   ");
    EXPECT_EQ(row(page, 12).substr(17, 16), "G30 30 200 49   ");
    EXPECT_EQ(row(page, kPageRows - 1).substr(34, 16), "4 more          ");
    const ReceiverPageText all = compose(with_satellites(27));
    // G02, at 21, is the weakest unused satellite and so sorts last.
    EXPECT_EQ(all.row(kPageRows - 1).substr(34, 3), "G02");  // 27 fit: nothing said
}

// The receiver sentence: its eight channels, its fix kind, precision class and datum, and its
// Tokyo position in WGS-84 as cs2cs converts it.
TEST(ReceiverPage, ReceiverSentenceInWgs84) {
    FakeHost host;
    Program p{host};
    p.current_line = testing::make_sentence();
    // The sentence has to be read before the page is opened, since the checks look at what opening
    // it drew, with no later update.
    read_receiver_sentence(p);
    toggle_receiver_page(p);
    ASSERT_EQ(p.receiver.receiver_page_shown, 1);
    const auto wgs84 = testing::cs2cs_tokyo_to_wgs84(
        {{35 + 40 / 60.0 + 12.3 / 3600, 139 + 45 / 60.0 + 12.3 / 3600}});
    ASSERT_EQ(wgs84.size(), 1u);
    FormText<32> expected;
    // The expected text comes from decimal_degrees_text itself, so this test checks the datum
    // conversion rather than the number format.
    decimal_degrees_text(wgs84[0].latitude_deg, wgs84[0].longitude_deg, expected);
    const Screen& s = p.screen;
    // Page row r is read at screen row r + 5, from column 8: the position, page row 5, is at
    // screen row 10.
    EXPECT_EQ(s.read_text(10, 8, static_cast<int>(expected.length)), expected.view());
    EXPECT_EQ(s.read_text(5, 8, 48), "Fix 3D             Datum Tokyo, shown in WGS-84 ");
    EXPECT_EQ(s.read_text(8, 8, 20), "PDOP class B (2)    ");
    EXPECT_EQ(s.read_text(6, 8, 14), "GPS 4/8    GLO");  // four channels "in USE"
    EXPECT_EQ(s.read_text(15, 8, 50), "# Sat  EV   DR State  Lv  # Sat  EV   DR State  Lv");
}

}  // namespace
}  // namespace orbiline
