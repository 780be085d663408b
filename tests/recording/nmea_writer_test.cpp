// The NMEA cycle of a fix: its sentences in order, each well formed with its checksum; the
// text of a fix of the sample drive; fixes without a usable time or position; positions at the
// edges of their ranges; satellites of several systems; and every cycle read back by the
// program's own NMEA decoder to the fix it was written from.
#include "recording/nmea_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "sources/nmea.h"

namespace orbiline {
namespace {

// Cuts the text at every CR LF and leaves the pair out. Text after the last CR LF is still
// returned, with a mark added, so that a sentence with a missing or broken ending fails its
// comparison instead of passing unnoticed. Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Splits what stands before the star at the commas, so the name ("$GPRMC") is field 0 and the
// checksum is left out. The sentence must hold a star unless it is empty, because the character
// before the star is looked at below.
std::vector<std::string> fields_of(const std::string& sentence) {
    std::vector<std::string> fields;
    std::istringstream in(sentence.substr(0, sentence.find('*')));
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    // getline gives nothing for an empty field after the last comma, so it is added here.
    // "$GPZDA,,,,,,*" has six commas: the loop finds six fields and this line makes the seventh.
    if (!sentence.empty() && sentence[sentence.find('*') - 1] == ',') fields.push_back("");
    return fields;
}

// The checksum computed here, apart from the writer's.
bool checksum_ok(const std::string& s) {
    const std::size_t star = s.find('*');
    // star + 3 must be the size, so exactly two characters follow the star; a CR LF left on the
    // line fails here too.
    if (s.empty() || s[0] != '$' || star == std::string::npos || star + 3 != s.size()) return false;
    unsigned sum = 0;
    // The XOR runs over what lies between "$" and "*", neither included. It is made of bytes and
    // stays below 256, so two hex digits and the final null fill hex exactly. The digits are
    // capitals, and small letters do not match.
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return s.substr(star + 1) == hex;
}

std::string cycle_of(const FixReport& fix) {
    std::string out;
    append_nmea_cycle(out, fix);
    return out;
}

// A signal of 0 stands for no signal at all: has_snr is then false and the writer leaves the GSV
// field empty, as for satellite 18 of the drive.
SatelliteReport satellite(int prn, int elevation, int azimuth, float snr, bool used) {
    SatelliteReport s;
    s.prn = static_cast<std::int16_t>(prn);
    s.has_elevation = s.has_azimuth = true;
    s.elevation_deg = static_cast<std::int16_t>(elevation);
    s.azimuth_deg = static_cast<std::int16_t>(azimuth);
    s.has_snr = snr > 0;
    s.snr_dbhz = snr;
    s.used = used;
    return s;
}

// A fix of the sample drive, converted to WGS-84, with its seven channels in use.
FixReport drive_fix() {
    FixReport f;
    f.has_time = f.has_date = true;
    f.year = 1996;
    f.month = 2;
    f.day = 28;
    f.hour = 23;
    f.minute = 34;
    f.second = 46;
    f.dimension = FixDimension::three_d;
    f.has_position = true;
    f.latitude_deg = 35.671879201;
    f.longitude_deg = 139.764544256;
    f.has_altitude = true;
    f.altitude_msl_m = 4;
    f.has_speed = true;
    // 35 km/h in metres per second. It comes out as 18.898 knots in RMC and VTG (35 / 1.852) and
    // as 35.000 km/h in VTG.
    f.speed_mps = 35 / 3.6;
    f.has_course = true;
    f.course_deg = 117;
    f.has_pdop = true;
    f.pdop = 2;
    f.has_satellites_used = true;
    // The GGA takes its "03" from this number, while the GSA lists the satellites marked as used.
    // Keep it equal to the three marked below. The fixes derived from this one inherit it.
    f.satellites_used = 3;
    f.has_satellites = true;
    const SatelliteReport sats[] = {
        satellite(15, 70, 160, 44, true), satellite(1, 60, 230, 44, true),
        satellite(12, 50, 40, 38, true), satellite(8, 40, 310, 36, false),
        satellite(18, 0, 170, 0, false)};
    for (const SatelliteReport& s : sats) f.satellites[f.satellite_count++] = s;
    return f;
}

TEST(NmeaCycle, OfAFixOfTheSampleDrive) {
    // Satellites keep the order of the report and are not sorted: 15, 01, 12 in the GSA. The GSV
    // lists unused ones as well, four to a sentence, so five make two sentences. Only PDOP is
    // known, so the fields of HDOP and VDOP stay empty.
    const std::vector<std::string> expected = {
        "$GPGGA,233446.00,3540.3127521,N,13945.8726554,E,1,03,,4.00,M,,M,,*69",
        "$GPRMC,233446.00,A,3540.3127521,N,13945.8726554,E,18.898,117.00,280296,,,A*5C",
        "$GPGSA,A,3,15,01,12,,,,,,,,,,2.00,,*06",
        "$GPGSV,2,1,05,15,70,160,44,01,60,230,44,12,50,040,38,08,40,310,36*7F",
        "$GPGSV,2,2,05,18,00,170,*43",
        "$GPVTG,117.00,T,,M,18.898,N,35.000,K,A*3C",
        "$GPZDA,233446.00,28,02,1996,00,00*6D",
    };
    EXPECT_EQ(lines_of(cycle_of(drive_fix())), expected);
}

struct ShapeCase {
    // Becomes the end of the test's name, so googletest wants it unique and made of letters,
    // digits and underscores only.
    const char* name;
    FixReport fix;
};

// Altitude, speed and course stay set on purpose: the empty fields expected of this fix show that
// the writer holds them back when there is no position.
FixReport without_position() {
    FixReport f = drive_fix();
    f.has_position = false;
    f.dimension = FixDimension::none;
    return f;
}

// The position stays set here. The tests expect it to be left out all the same, since a fix
// without a time is not a usable one.
FixReport without_time() {
    FixReport f = drive_fix();
    f.has_time = f.has_date = false;
    return f;
}

FixReport many_systems() {
    FixReport f = drive_fix();
    // Drops the satellites of the drive, or the new ones would be added after them.
    f.satellite_count = 0;
    const int prns[] = {3,  5,  7,  9,  12, 14,  17,  19,  22,  25,  28,  31,  2,
                        46, 65, 70, 81, 96, 301, 305, 336, 401, 420, 437, 193, 199};
    // Every third satellite is unused, so 18 of the 26 are in use and each system has at least
    // one. Elevations end at 80, azimuths at 325 and signals at 45, all within the widths of their
    // GSV fields.
    for (int i = 0; i < static_cast<int>(std::size(prns)); ++i)
        f.satellites[f.satellite_count++] =
            satellite(prns[i], 5 + i * 3, i * 13, 20 + i, i % 3 != 2);
    return f;
}

// A report with nothing set must still give a full cycle; having no satellites, it takes the order
// without GSV below.
FixReport nothing() {
    return FixReport{};
}

class CycleShape : public ::testing::TestWithParam<ShapeCase> {};

// Every sentence: "$", its checksum, CR LF, the number of fields of its type; the cycle in the
// order GGA, RMC, GSA..., GSV..., VTG, ZDA.
TEST_P(CycleShape, EverySentenceIsWellFormedAndInOrder) {
    const std::string text = cycle_of(GetParam().fix);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const auto lines = lines_of(text);
    std::string order;
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(checksum_ok(line));
        EXPECT_LE(line.size(), 80u);  // 82 with CR LF: the standard's longest sentence
        // Skips "$" and the two letters of the talker, so GP, GN and the others are treated alike.
        const std::string type = line.substr(3, 3);
        const std::size_t n = fields_of(line).size();
        // The counts include the name. A GSA has 18 fields, or 19 when the system number follows,
        // as it does under GN. A GSV has four fields and then four for each of its one to four
        // satellites: 8, 12, 16 or 20.
        const bool count_ok = type == "RMC"   ? n == 13
                              : type == "GGA" ? n == 15
                              : type == "GSA" ? n == 18 || n == 19
                              : type == "GSV" ? n >= 8 && n <= 20 && (n - 4) % 4 == 0
                              : type == "VTG" ? n == 10
                              : type == "ZDA" ? n == 7
                                              : false;
        EXPECT_TRUE(count_ok) << n << " fields";
        // Neighbours of one type count once, so five GSA in a row add "GSA" once. A type that
        // comes back after another is added again and breaks the comparison below.
        if (order.empty() || order.substr(order.size() - 3) != type) order += type;
    }
    EXPECT_TRUE(order == "GGARMCGSAGSVVTGZDA" || order == "GGARMCGSAVTGZDA") << order;
}

INSTANTIATE_TEST_SUITE_P(Fixes, CycleShape,
                         ::testing::Values(ShapeCase{"drive", drive_fix()},
                                           ShapeCase{"noPosition", without_position()},
                                           ShapeCase{"noTime", without_time()},
                                           ShapeCase{"manySystems", many_systems()},
                                           ShapeCase{"nothing", nothing()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Gives the first sentence of the type, whatever its talker, without star and checksum. An empty
// result means that the cycle has no such sentence, which the GSV check of the bare fix relies on.
std::string sentence_of(const std::string& cycle, const std::string& type) {
    for (const std::string& line : lines_of(cycle))
        if (line.compare(3, 3, type) == 0) return line.substr(0, line.find('*'));
    return {};
}

// A fix without a usable time or position says so; nothing of it is guessed.
TEST(NmeaCycle, WithoutAUsableFixGivesStatusVAndQualityZeroWithEmptyFields) {
    const std::string no_position = cycle_of(without_position());
    // Time and date are still known and stay; position, speed and course are blank, the status is
    // V and the mode N. The GSA below keeps its satellites and PDOP, with 1 for no fix.
    EXPECT_EQ(sentence_of(no_position, "RMC"), "$GPRMC,233446.00,V,,,,,,,280296,,,N");
    EXPECT_EQ(sentence_of(no_position, "GGA"), "$GPGGA,233446.00,,,,,0,03,,,M,,M,,");
    EXPECT_EQ(sentence_of(no_position, "GSA"), "$GPGSA,A,1,15,01,12,,,,,,,,,,2.00,,");
    EXPECT_EQ(sentence_of(no_position, "VTG"), "$GPVTG,,T,,M,,N,,K,N");
    const std::string no_time = cycle_of(without_time());
    // Without a time the position is blank too, although the report has one.
    EXPECT_EQ(sentence_of(no_time, "RMC"), "$GPRMC,,V,,,,,,,,,,N");
    EXPECT_EQ(sentence_of(no_time, "GGA"), "$GPGGA,,,,,,0,03,,,M,,M,,");
    EXPECT_EQ(sentence_of(no_time, "ZDA"), "$GPZDA,,,,,,");
    FixReport bad_clock = drive_fix();
    // Hours end at 23, so this one counts as no time: the time field is blank and the status V,
    // while the date, valid by itself, is still written.
    bad_clock.hour = 24;
    EXPECT_EQ(sentence_of(cycle_of(bad_clock), "RMC"), "$GPRMC,,V,,,,,,,280296,,,N");
    // Each missing value leaves its field empty but keeps its comma, so the later fields stay in
    // place. The position alone is enough for status A.
    FixReport bare = drive_fix();
    bare.has_altitude = bare.has_speed = bare.has_course = bare.has_pdop = false;
    bare.has_satellites_used = bare.has_satellites = false;
    EXPECT_EQ(sentence_of(cycle_of(bare), "RMC"),
              "$GPRMC,233446.00,A,3540.3127521,N,13945.8726554,E,,,280296,,,A");
    EXPECT_EQ(sentence_of(cycle_of(bare), "GGA"),
              "$GPGGA,233446.00,3540.3127521,N,13945.8726554,E,1,,,,M,,M,,");
    // The GSA is sent even with no satellite to list, while the GSV is left out altogether.
    EXPECT_EQ(sentence_of(cycle_of(bare), "GSA"), "$GPGSA,A,3,,,,,,,,,,,,,,,");
    EXPECT_EQ(sentence_of(cycle_of(bare), "GSV"), "");
}

struct AngleCase {
    double lat, lon;
    const char* fields;  // RMC fields 3 to 6
};

class Angles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angles, AreDegreesAndMinutesWithSevenDecimals) {
    FixReport f = drive_fix();
    f.latitude_deg = GetParam().lat;
    f.longitude_deg = GetParam().lon;
    // sentence_of takes the star away and fields_of needs one, so it is put back.
    const auto fields = fields_of(sentence_of(cycle_of(f), "RMC") + "*");
    ASSERT_GE(fields.size(), 7u);
    EXPECT_EQ(fields[3] + "," + fields[4] + "," + fields[5] + "," + fields[6], GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Angles,
    ::testing::Values(AngleCase{0, 0, "0000.0000000,N,00000.0000000,E"},
                      AngleCase{-1e-12, -1e-12, "0000.0000000,N,00000.0000000,E"},
                      AngleCase{-33.8688, 151.2093, "3352.1280000,S,15112.5580000,E"},
                      AngleCase{40.7128, -74.006, "4042.7680000,N,07400.3600000,W"},
                      AngleCase{35.9999999999, 139.99999999999, "3600.0000000,N,14000.0000000,E"},
                      AngleCase{-90, 180, "9000.0000000,S,18000.0000000,W"},
                      AngleCase{89.99999999, 190, "8959.9999994,N,17000.0000000,W"}));

// Satellites of GPS, SBAS, GLONASS, Galileo, BeiDou and QZSS under their own talkers.
TEST(NmeaCycle, SatellitesOfSeveralSystemsGoUnderTheirTalkers) {
    const std::string text = cycle_of(many_systems());
    std::string talkers;
    for (const std::string& line : lines_of(text)) talkers += line.substr(1, 5) + " ";
    // Sentences about the whole fix go under GN because several systems are in use. Each GSV keeps
    // the talker of its own system, and each system in use has its own GSA.
    EXPECT_EQ(talkers,
              "GNGGA GNRMC GNGSA GNGSA GNGSA GNGSA GNGSA GPGSV GPGSV GPGSV GPGSV GLGSV GAGSV "
              "GBGSV GQGSV GNVTG GNZDA ");
    // The count covers this talker's satellites only: the 13 GPS ones and number 46, which goes
    // with them, make 14 and need four sentences.
    EXPECT_EQ(sentence_of(text, "GSV").substr(0, 14), "$GPGSV,4,1,14,");
    std::vector<std::string> used;
    for (const std::string& line : lines_of(text))
        if (line.compare(3, 3, "GSA") == 0) used.push_back(line.substr(0, line.find('*')));
    // Numbers are those within the system, so 301 and 401 both become 01 and 199 becomes 07;
    // GLONASS keeps 70 and 81. The last field, 1 to 5, tells the systems apart, and without it the
    // two 01 could not be read back.
    const std::vector<std::string> expected = {
        "$GNGSA,A,3,03,05,09,12,17,19,25,28,02,46,,,2.00,,,1",
        "$GNGSA,A,3,70,81,,,,,,,,,,,2.00,,,2",
        "$GNGSA,A,3,01,05,,,,,,,,,,,2.00,,,3",
        "$GNGSA,A,3,01,20,,,,,,,,,,,2.00,,,4",
        "$GNGSA,A,3,01,07,,,,,,,,,,,2.00,,,5",
    };
    EXPECT_EQ(used, expected);
}

// More than twelve satellites in use: twelve to a GSA, then the rest.
TEST(NmeaCycle, TwelveSatellitesToAGsa) {
    FixReport f = drive_fix();
    f.satellite_count = 0;
    for (int prn = 1; prn <= 14; ++prn)
        f.satellites[f.satellite_count++] = satellite(prn, 10, 100, 30, true);
    const std::string text = cycle_of(f);
    std::vector<std::string> used;
    for (const std::string& line : lines_of(text))
        if (line.compare(3, 3, "GSA") == 0) used.push_back(line.substr(0, line.find('*')));
    // The second GSA repeats mode and PDOP and leaves ten places empty. With GPS alone the talker
    // is GP and no system number follows.
    const std::vector<std::string> expected = {
        "$GPGSA,A,3,01,02,03,04,05,06,07,08,09,10,11,12,2.00,,",
        "$GPGSA,A,3,13,14,,,,,,,,,,,2.00,,",
    };
    EXPECT_EQ(used, expected);
}

// Collects fixes at three places: when a line completes one, when the decoder has more waiting
// after that line, and from finish() after the last line, when no further line can complete it.
// The same epoch is filled each time, so a copy is stored.
std::vector<FixReport> decoded(const std::string& text) {
    NmeaDecoder decoder;
    std::vector<FixReport> fixes;
    FixReport epoch;
    for (const std::string& line : lines_of(text)) {
        if (decoder.take_line(line, epoch) == NmeaDecoder::Outcome::epoch_complete)
            fixes.push_back(epoch);
        while (decoder.take_pending(epoch)) fixes.push_back(epoch);
    }
    if (decoder.finish(epoch)) fixes.push_back(epoch);
    return fixes;
}

// Satellites are matched by number, because the sentences group them by system and their order may
// change. Equal counts and every number found mean the same set, as long as no number is sent
// twice. A failed ASSERT leaves only this function, not the test that called it.
void expect_same_satellites(const FixReport& got, const FixReport& sent) {
    ASSERT_TRUE(got.has_satellites);
    ASSERT_EQ(got.satellite_count, sent.satellite_count);
    for (std::size_t i = 0; i < sent.satellite_count; ++i) {
        const SatelliteReport& s = sent.satellites[i];
        bool found = false;
        for (std::size_t j = 0; j < got.satellite_count; ++j) {
            const SatelliteReport& g = got.satellites[j];
            if (g.prn != s.prn) continue;
            found = true;
            EXPECT_EQ(g.elevation_deg, s.elevation_deg) << s.prn;
            EXPECT_EQ(g.azimuth_deg, s.azimuth_deg) << s.prn;
            EXPECT_EQ(g.has_snr, s.has_snr) << s.prn;
            // Without a signal there is no value to compare; that both sides lack one is checked
            // above.
            if (s.has_snr) {
                EXPECT_EQ(g.snr_dbhz, s.snr_dbhz) << s.prn;
            }
            EXPECT_EQ(g.used, s.used) << s.prn;
        }
        EXPECT_TRUE(found) << s.prn;
    }
}

// Only a day the calendar has is written, in the RMC's date field and the ZDA's, and the
// program's own decoder takes every sentence of the cycle (it refuses 31 June and the like).
struct DateCase {
    int year, month, day;
    const char* rmc_date;  // empty: no date written
};

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, OnlyRealDaysAreWritten) {
    const DateCase& c = GetParam();
    FixReport f = drive_fix();
    f.year = static_cast<std::int16_t>(c.year);
    f.month = static_cast<std::int8_t>(c.month);
    f.day = static_cast<std::int8_t>(c.day);
    const std::string text = cycle_of(f);
    std::string rmc, zda;
    for (const std::string& line : lines_of(text)) {
        // The prefix can be fixed because the drive's satellites are all GPS, which gives the
        // talker GP.
        if (line.rfind("$GPRMC", 0) == 0) rmc = line;
        if (line.rfind("$GPZDA", 0) == 0) zda = line;
    }
    ASSERT_FALSE(rmc.empty());
    EXPECT_EQ(fields_of(rmc)[9], c.rmc_date);
    ASSERT_FALSE(zda.empty());
    // Field 2 is the day. It must be blank exactly when the RMC date is, so the two sentences
    // never disagree on whether there is a date.
    EXPECT_EQ(fields_of(zda)[2].empty(), *c.rmc_date == 0) << zda;
    NmeaDecoder decoder;
    FixReport epoch;
    for (const std::string& line : lines_of(text)) {
        EXPECT_NE(decoder.take_line(line, epoch), NmeaDecoder::Outcome::dropped) << line;
    }
}

// The RMC date is day, month and two digits of the year: 30 June 2024 is "300624". 2100 is no leap
// year, being divisible by 100 but not by 400, while 2000 is one. The zero and negative values
// must be refused as well, not printed.
INSTANTIATE_TEST_SUITE_P(NmeaCycle, Dates,
                         ::testing::Values(DateCase{2024, 6, 30, "300624"},
                                           DateCase{2024, 6, 31, ""},
                                           DateCase{2024, 2, 29, "290224"},
                                           DateCase{2023, 2, 29, ""}, DateCase{2100, 2, 29, ""},
                                           DateCase{2000, 2, 29, "290200"},
                                           DateCase{2024, 13, 1, ""}, DateCase{2024, -1, 1, ""},
                                           DateCase{2024, 1, 0, ""}));

// The program's own decoder reads every cycle back to the fix it came from.
TEST(NmeaCycle, ReadsBackToTheFixItWasWrittenFrom) {
    std::vector<FixReport> sent;
    for (int i = 0; i < 6; ++i) {
        // Cycles with 5 and with 26 satellites take turns, so satellites left over from the cycle
        // before would show as a wrong count.
        FixReport f = i % 2 ? many_systems() : drive_fix();
        // Each cycle has its own second, 10 to 15, which keeps neighbouring fixes apart for the
        // decoder.
        f.second = 10 + i;
        f.latitude_deg = -33.8688123456 + i * 1e-5;
        f.longitude_deg = -70.123456789 - i * 1e-5;
        f.altitude_msl_m = -12.5 + i;
        f.speed_mps = 0.5 * i;
        f.course_deg = 359.5 - i;
        sent.push_back(f);
    }
    std::string text;
    for (const FixReport& f : sent) append_nmea_cycle(text, f);
    const auto got = decoded(text);
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const FixReport &g = got[i], &s = sent[i];
        ASSERT_TRUE(g.has_position && g.has_time && g.has_date);
        // Seven decimals of a minute are off by at most 0.00000005 minutes, about 8e-10 degrees,
        // so 2e-9 leaves room for the arithmetic. The other limits follow the decimals written
        // too: half a hundredth for altitude and course, and for speed half a thousandth of a
        // knot, about 0.00026 m/s.
        EXPECT_NEAR(g.latitude_deg, s.latitude_deg, 2e-9);
        EXPECT_NEAR(g.longitude_deg, s.longitude_deg, 2e-9);
        EXPECT_EQ(g.hour * 3600 + g.minute * 60 + g.second,
                  s.hour * 3600 + s.minute * 60 + s.second);
        // The date of drive_fix, which all six share; the century must come back as well, though
        // the RMC gives only "96".
        EXPECT_EQ(g.year * 10000 + g.month * 100 + g.day, 19960228);
        EXPECT_NEAR(g.altitude_msl_m, s.altitude_msl_m, 0.005);
        EXPECT_NEAR(g.speed_mps, s.speed_mps, 0.0003);
        EXPECT_NEAR(g.course_deg, s.course_deg, 0.005);
        EXPECT_EQ(g.dimension, FixDimension::three_d);
        EXPECT_TRUE(g.has_pdop);
        EXPECT_EQ(g.pdop, 2);
        expect_same_satellites(g, s);
    }
}

}  // namespace
}  // namespace orbiline
