/*
 * Turns hand-made fix reports into display fixes and checks the texts, classes and levels that
 * come out. The first tests call fill_display_fix alone, often several times on one DisplayFix,
 * because what a report leaves out may be held over from the one before. The later tests put the
 * same step in front of update_fix in a running program on a fake host, and read the result back
 * as screen text and track pixels. All reports start from one complete fix, from which a test
 * takes away or adds what it needs.
 */
#include "fix/fix_report_display.h"

#include <gtest/gtest.h>

#include <string>

#include "control/fix_update.h"
#include "control/program.h"
#include "control/startup.h"
#include "control/views.h"
#include "plot/geometry.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

// A dated 3D fix at 2024-02-29 12:30:15.75. Speed, course, altitude, DOP and satellites are not
// set here, so a test that needs them must set both the value and its has_ flag.
FixReport at(double lat, double lon) {
    FixReport r;
    r.has_time = true;
    r.hour = 12;
    r.minute = 30;
    r.second = 15.75;
    r.has_date = true;
    r.year = 2024;
    r.month = 2;
    r.day = 29;
    r.dimension = FixDimension::three_d;
    r.has_position = true;
    r.latitude_deg = lat;
    r.longitude_deg = lon;
    return r;
}

// Joins one coordinate for comparison. %g prints whole degrees and minutes without padding, so 12
// degrees 2 minutes reads "12:2", while the seconds keep one decimal.
std::string dms(const FixText& letter, float d, float m, float s) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%g:%g:%.1f", std::string(letter.view()).c_str(), d, m, s);
    return text;
}

// Signed degrees in, and the two texts expected in the form that dms() writes.
struct PositionCase {
    const char* name;
    double lat, lon;
    const char *lat_text, *lon_text;
};

class Position : public ::testing::TestWithParam<PositionCase> {};

TEST_P(Position, RoundsToTheTenthWithItsHemisphere) {
    DisplayFix fix;
    fill_display_fix(at(GetParam().lat, GetParam().lon), fix);
    EXPECT_EQ(dms(fix.lat_hemisphere, fix.lat_degrees, fix.lat_minutes, fix.lat_seconds),
              GetParam().lat_text);
    EXPECT_EQ(dms(fix.lon_hemisphere, fix.lon_degrees, fix.lon_minutes, fix.lon_seconds),
              GetParam().lon_text);
    EXPECT_TRUE(fix.signed_position);
    EXPECT_TRUE(fix.may_start_track);
}

// Tokyo's 0.6812345 degrees are 40.87407 minutes, and 0.87407 minutes are 52.44 seconds, shown as
// 52.4. UpToAMinute has 59.99964 seconds, which round to 60.0 and must carry through the minutes
// into 11 degrees. TinyWest is 0.036 seconds west: it rounds to zero and is then given E, so the
// hemisphere follows the rounded value and not the sign of the input.
INSTANTIATE_TEST_SUITE_P(
    Quarters, Position,
    ::testing::Values(PositionCase{"Tokyo", 35.6812345, 139.7647, "N35:40:52.4", "E139:45:52.9"},
                      PositionCase{"Auckland", -36.848461, 174.763336, "S36:50:54.5",
                                   "E174:45:48.0"},
                      PositionCase{"Denver", 39.7392, -104.9903, "N39:44:21.1", "W104:59:25.1"},
                      PositionCase{"Lima", -12.04318, -77.02824, "S12:2:35.4", "W77:1:41.7"},
                      PositionCase{"UpToAMinute", 10.9999999, 0, "N11:0:0.0", "E0:0:0.0"},
                      PositionCase{"TinyWest", 0.00001, -0.00001, "N0:0:0.0", "E0:0:0.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lost report carries 0, 0, which would read N and 0 degrees if it were used. S and 33 are
// therefore left from the first fill, while the two flags follow the new report.
TEST(FixReportDisplay, NoValidPositionMovesNothing) {
    DisplayFix fix;
    fill_display_fix(at(-33.5, 151.25), fix);
    FixReport lost = at(0, 0);
    lost.has_position = false;
    fill_display_fix(lost, fix);
    EXPECT_FALSE(fix.has_position);
    EXPECT_FALSE(fix.may_start_track);
    EXPECT_EQ(fix.lat_hemisphere.view(), "S");
    EXPECT_EQ(fix.lat_degrees, 33);
}

// The time mode holds the weekday as a digit counted from Sunday as 0, the year keeps its last two
// digits, and 15.75 seconds are cut to 15, not rounded to 16.
TEST(FixReportDisplay, DateGivesTheWeekdayAndLeapYear) {
    DisplayFix fix;
    fill_display_fix(at(1, 1), fix);
    EXPECT_EQ(fix.time_mode.view(), "4");  // 2024-02-29 was a Thursday
    EXPECT_TRUE(fix.leap_year);
    EXPECT_EQ(fix.year, 24);
    EXPECT_EQ(fix.second, 15);
    FixReport undated = at(1, 1);
    undated.has_date = false;
    undated.hour = 13;
    fill_display_fix(undated, fix);
    EXPECT_EQ(fix.day, 29);  // the last date stays
    EXPECT_EQ(fix.hour, 13);
    // This fix has never seen a date, so it has no weekday to hold over as the one above does.
    DisplayFix never;
    fill_display_fix(undated, never);
    EXPECT_EQ(never.time_mode.view(), "/");  // UTC, weekday unknown
}

// A course of 359.6 rounds to 360 and is written as 0, right-aligned in three columns. At 1.8 km/h
// the new course of 45 is ignored. At 1 m/s, or 3.6 km/h, the speed is high enough, so there the
// missing course alone holds the old heading; once the course is back, 45 is taken. The limit thus
// lies between these two speeds.
TEST(FixReportDisplay, HeadingKeepsItsLastValueWhenSlowOrEmpty) {
    DisplayFix fix;
    FixReport r = at(1, 1);
    r.has_speed = true;
    r.speed_mps = 10;
    r.has_course = true;
    r.course_deg = 359.6;
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.heading_text.view(), "  0");
    EXPECT_NEAR(fix.speed_kmh, 36, 1e-4);
    r.course_deg = 45;
    r.speed_mps = 0.5;  // 1.8 km/h
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.heading_deg, 0);
    r.speed_mps = 1;
    r.has_course = false;
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.heading_deg, 0);
    r.has_course = true;
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.heading_text.view(), " 45");
}

// Halves round away from zero, so -12.5 becomes -13 in the text and in the number alike. A height
// too wide for the columns is held at 99999 so that the text keeps its width.
TEST(FixReportDisplay, HeightIsPrintedInFiveColumns) {
    DisplayFix fix;
    FixReport r = at(1, 1);
    r.has_altitude = true;
    r.altitude_msl_m = -12.5;
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.height_text.view(), "  -13");
    EXPECT_EQ(fix.height_m, -13);
    r.altitude_msl_m = 123456;
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.height_text.view(), "99999");
}

struct DopCase {
    double dop;
    int precision_class;
};

TEST(FixReportDisplay, PrecisionClassRanges) {
    // The DOP rounded to the nearest whole number, then the sky plot's bands: 1.05 is "1".
    const DopCase cases[] = {{0.8, 1},   {1.0, 1},   {1.01, 1},  {1.05, 1},  {1.5, 2}, {2.0, 2},
                             {9.5, 10},  {10, 10},   {10.4, 10}, {10.5, 11}, {12, 11}, {12.4, 11},
                             {12.6, 12}, {15, 12},   {20, 13},   {30, 14},   {50, 15}, {51, 16},
                             {99, 16},   {99.5, 17}, {1e9, 17}};
    // 10.4 rounds to 10, class 10; 10.5 rounds to 11 and 12.4 to 12, both class 11; 12.6 rounds to
    // 13 and opens class 12. Likewise 99 is still class 16, but 99.5 rounds to 100 and falls into
    // 17.
    for (const DopCase& c : cases) EXPECT_EQ(precision_class_of(c.dop), c.precision_class) << c.dop;
}

// One basis, epoch by epoch: HDOP for a receiver that has sent no PDOP; from the first PDOP on
// the PDOP (the last one sent) in 2D as in 3D, through four epochs without a GSA; none after
// five; the PDOP again when it comes back.
TEST(FixReportDisplay, PrecisionClassFromOneBasis) {
    struct Epoch {
        bool pdop;
        double value;  // the PDOP when sent
        FixDimension dimension;
        const char* letter;
        int kind;  // 1 HDOP, 2 PDOP
    };
    // The letter counts the class from A: 2.4 rounds to 2, "B", and 3.6 to 4, "D". The HDOP of 0.9
    // would give "A", the same letter as the held PDOP of 1.05, so only the kind tells the two
    // apart in the gap. The empty letters after it show that the HDOP does not step in again.
    const Epoch epochs[] = {
        {false, 0, FixDimension::three_d, "A", 1}, {true, 2.4, FixDimension::three_d, "B", 2},
        {true, 1.05, FixDimension::two_d, "A", 2}, {false, 0, FixDimension::three_d, "A", 2},
        {false, 0, FixDimension::two_d, "A", 2},   {false, 0, FixDimension::three_d, "A", 2},
        {false, 0, FixDimension::three_d, "A", 2}, {false, 0, FixDimension::three_d, "", 2},
        {false, 0, FixDimension::three_d, "", 2},  {true, 3.6, FixDimension::three_d, "D", 2},
    };
    // One fix goes through all the epochs, since what is shown depends on the reports before it.
    DisplayFix fix;
    FixReport r = at(1, 1);
    r.has_hdop = true;
    r.hdop = 0.9;
    int n = 0;
    for (const Epoch& e : epochs) {
        SCOPED_TRACE(++n);
        r.has_pdop = e.pdop;
        r.pdop = e.value;
        r.dimension = e.dimension;
        fill_display_fix(r, fix);
        EXPECT_EQ(fix.precision_class_text.view(), e.letter);
        EXPECT_EQ(fix.precision_kind, e.kind);
    }
    EXPECT_EQ(fix.fix_dimension, 4);
    EXPECT_EQ(fix.datum_text.view(), "A");
}

// The expected levels are half the signal, cut to a whole number and held between 1 and 26: 41
// gives 20, 0.5 is raised to 1, and 99 is held at 26.
TEST(FixReportDisplay, SignalLevels) {
    EXPECT_EQ(signal_level_of(0.5), 1);
    EXPECT_EQ(signal_level_of(2), 1);
    EXPECT_EQ(signal_level_of(41), 20);
    EXPECT_EQ(signal_level_of(99), 26);
}

// An snr of 0 stands for no reading, which clears has_snr.
SatelliteReport satellite(int prn, float snr, bool used) {
    SatelliteReport s;
    s.prn = static_cast<std::int16_t>(prn);
    s.has_elevation = s.has_azimuth = true;
    s.elevation_deg = 45;
    s.azimuth_deg = 359;
    s.has_snr = snr > 0;
    s.snr_dbhz = snr;
    s.used = used;
    return s;
}

TEST(FixReportDisplay, ChannelsShowUsedFirstThenTheStrongest) {
    FixReport r = at(1, 1);
    r.has_satellites = true;
    // Of these ten, the used ones come first by strength: 9, 5 and 301. Satellite 20 has the
    // strongest signal of all at 50, yet comes fourth because it is not used. Then follow 65, 3,
    // 401 and 14, and the two without a signal, 7 and 12, get no place in the eight.
    const SatelliteReport in_view[] = {satellite(3, 20, false),   satellite(5, 30, true),
                                       satellite(7, 0, false),    satellite(9, 45, true),
                                       satellite(65, 44, false),  satellite(301, 25, true),
                                       satellite(12, 0, false),   satellite(14, 10, false),
                                       satellite(401, 12, false), satellite(20, 50, false)};
    for (const SatelliteReport& s : in_view) r.satellites[r.satellite_count++] = s;
    DisplayFix fix;
    fill_display_fix(r, fix);
    const int expected[] = {9, 5, 301, 20, 65, 3, 401, 14};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(fix.channels[k].satellite, expected[k]) << k;
    EXPECT_EQ(fix.channels[0].state, kInUseState);
    EXPECT_EQ(fix.channels[3].state, kLockState);
    EXPECT_EQ(fix.channels[0].level, 22);
    EXPECT_EQ(fix.channels[0].azimuth_deg, 359);
    // A shorter list must also clear what the longer one left: channel 2 showed satellite 301 and
    // now reads 0. Satellite 7 gets a channel this time, in the scan state with level 0 because it
    // has no signal.
    r.satellite_count = 2;
    r.satellites[1] = satellite(7, 0, false);
    fill_display_fix(r, fix);
    EXPECT_EQ(fix.channels[1].state, kScanState);
    EXPECT_EQ(fix.channels[1].level, 0);
    EXPECT_EQ(fix.channels[2].satellite, 0);  // an empty channel
    r.has_satellites = false;
    fill_display_fix(r, fix);
    EXPECT_FALSE(fix.has_channels);
}

// ---- through the display ----------------------------------------------------------------------

// The running display at 1 km per square from (259, 112), fed fix reports.
struct Display {
    // The host must be declared before the program, as members are built in this order and the
    // program is built from the host.
    FakeHost host;
    Program p{host};
    Display() {
        initialise_settings(p);
        p.config.plot_scale = 1;
        p.screen.clear();
        draw_screen_frame(p);
        init_ellipsoid(p.plot);
        p.plot.origin_x = 259;
        p.plot.origin_y = 112;
    }
    // The program's own display fix is filled again by each report, so values held over from
    // earlier reports reach the screen as they do in a run.
    void feed(const FixReport& r) {
        fill_display_fix(r, p.display_fix);
        update_fix(p);
    }
    PixelPoint track() const { return {p.plot.track_x, p.plot.track_y}; }
};

struct QuarterCase {
    const char* name;
    double lat, lon;
};

// South and west are the telling quarters: going north-east there makes the magnitudes smaller, so
// a plot that dropped the signs would move the wrong way.
class Quarter : public ::testing::TestWithParam<QuarterCase> {};

// Going north-east moves the track up and to the right in every quarter of the globe.
TEST_P(Quarter, NorthIsUpAndEastIsRight) {
    Display d;
    FixReport r = at(GetParam().lat, GetParam().lon);
    d.feed(r);
    ASSERT_EQ(d.p.plot.waiting_for_first_fix, 0);
    const PixelPoint start = d.track();
    // 0.002 degrees of latitude are about 220 m, a fraction of a 1 km square but enough for more
    // than five pixels. Pixel rows count downwards, so north means a smaller y.
    r.latitude_deg += 0.002;
    r.longitude_deg += 0.004;
    d.feed(r);
    EXPECT_LT(d.track().y, start.y - 5);
    EXPECT_GT(d.track().x, start.x + 5);
}

INSTANTIATE_TEST_SUITE_P(Globe, Quarter,
                         ::testing::Values(QuarterCase{"NorthEast", 35.68, 139.76},
                                           QuarterCase{"SouthEast", -36.85, 174.76},
                                           QuarterCase{"NorthWest", 39.74, -104.99},
                                           QuarterCase{"SouthWest", -12.04, -77.03}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FixReportDisplayRun, LostFixShowsTimeButMovesNothing) {
    Display d;
    FixReport r = at(-41.29, 174.78);
    d.feed(r);
    const PixelPoint start = d.track();
    const std::string position = d.p.screen.read_text(3, 1, 34);
    FixReport lost = r;
    lost.has_position = false;
    // Zero coordinates would throw the track far away if they were used in spite of has_position.
    lost.latitude_deg = lost.longitude_deg = 0;
    lost.second = 20;
    d.feed(lost);
    EXPECT_EQ(d.p.screen.read_text(2, 33, 2), "20");
    EXPECT_EQ(d.p.screen.read_text(3, 1, 34), position);
    EXPECT_EQ(d.track(), start);
    r.latitude_deg -= 0.003;  // regained further south: the track goes on below
    d.feed(r);
    EXPECT_GT(d.track().y, start.y + 5);
}

// A lost first report must not start the track at 0, 0; the flag stays 1 until a position comes.
// In the text, 0.86 degrees are 51.6 minutes, thus 51 minutes and 36.0 seconds.
TEST(FixReportDisplayRun, TrackWaitsForTheFirstValidFix) {
    Display d;
    FixReport lost = at(0, 0);
    lost.has_position = false;
    d.feed(lost);
    EXPECT_EQ(d.p.plot.waiting_for_first_fix, 1);
    d.feed(at(-33.86, 151.21));
    EXPECT_EQ(d.p.plot.waiting_for_first_fix, 0);
    EXPECT_EQ(d.p.screen.read_text(3, 1, 34), "Position=S33:51:36.0  E151:12:36.0");
}

}  // namespace
}  // namespace orbiline
