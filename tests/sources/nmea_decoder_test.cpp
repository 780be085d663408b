// The NMEA decoder's rules: when an epoch completes, what fills it, how satellites are counted.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sources/nmea.h"
#include "sources/nmea_sentences.h"
#include "sources/nmea_test_lines.h"

namespace orbiline {
namespace {

using testing::decode_lines;
using testing::sentence;
using Outcome = NmeaDecoder::Outcome;

// The date is ddmmyy and comes last among the filled fields. Tests that cross midnight pass their
// own; the others share 23 March 1994.
std::string rmc(const std::string& time, const std::string& date = "230394") {
    return sentence("GPRMC," + time + ",A,4807.038,N,01131.000,E,022.4,084.4," + date + ",,");
}
std::string gga(const std::string& time) {
    return sentence("GPGGA," + time + ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
}
// The HDOP of 1.3 differs from the 0.9 of gga(), so a test can tell which of the two was kept. The
// sentence has no time and joins the epoch that is open.
std::string gsa() {
    return sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1");
}
// The part comes first in the arguments, but second in the sentence. The 08 in view is fixed
// whatever is listed; the tests expect the number of satellites listed, such as 4 or 2, so the
// count can't come from that field.
std::string gsv(int part, int parts, const std::string& sats) {
    return sentence("GPGSV," + std::to_string(parts) + "," + std::to_string(part) + ",08," + sats);
}

// SiRF order: GGA GSA GSV RMC.
std::vector<std::string> sirf_cycle(const std::string& time) {
    return {gga(time), gsa(), gsv(1, 2, "04,40,083,46,05,17,308,41"),
            gsv(2, 2, "09,07,344,39,12,22,228,45"), rmc(time)};
}

std::vector<std::string> cycles(const std::vector<std::string>& times) {
    std::vector<std::string> lines;
    for (const std::string& time : times) {
        for (const std::string& line : sirf_cycle(time)) lines.push_back(line);
    }
    return lines;
}

TEST(NmeaEpochs, NewTimeCompletesUntilCycleIsLearned) {
    const auto run = decode_lines(cycles({"120000", "120001", "120002", "120003"}));
    // Lines 0-4, 5-9, 10-14, 15-19. The first two epochs end when the next time comes; the
    // second is the first whole cycle, which teaches RMC as its last sentence.
    EXPECT_EQ(run.completed_after[4], 0u);
    EXPECT_EQ(run.outcomes[5], Outcome::epoch_complete);
    EXPECT_EQ(run.outcomes[10], Outcome::epoch_complete);
    EXPECT_EQ(run.outcomes[14], Outcome::epoch_complete);  // on its own RMC
    // The GGA of 120003 finds no epoch open, since 120002 ended on its own RMC. It only opens the
    // next one and must not report 120002 again.
    EXPECT_EQ(run.outcomes[15], Outcome::gathered);
    EXPECT_EQ(run.outcomes[19], Outcome::epoch_complete);
    ASSERT_EQ(run.epochs.size(), 4u);
    for (const FixReport& epoch : run.epochs) {
        EXPECT_TRUE(epoch.has_position);
        EXPECT_EQ(epoch.satellite_count, 4);
        EXPECT_TRUE(epoch.has_date);
    }
    EXPECT_EQ(run.epochs[3].second, 3);
}

// Knowing the type of the last sentence is not enough for GSV, which comes in parts: the part
// number must also have reached the number of parts.
TEST(NmeaEpochs, GsvGroupEndsWithItsLastPart) {
    // u-blox order, GSV last: the epoch completes on the last part, not the first.
    std::vector<std::string> lines;
    for (const char* time : {"120000", "120001", "120002"}) {
        lines.push_back(rmc(time));
        lines.push_back(gga(time));
        lines.push_back(gsv(1, 2, "04,40,083,46"));
        lines.push_back(gsv(2, 2, "05,17,308,41"));
    }
    const auto run = decode_lines(lines);
    EXPECT_EQ(run.outcomes[10], Outcome::gathered);
    EXPECT_EQ(run.outcomes[11], Outcome::epoch_complete);
    EXPECT_EQ(run.epochs[2].satellite_count, 2);
}

// A learned last sentence brings the end forward, but a new time still ends an open epoch.
// Otherwise the epochs after 120002 would wait for an RMC that doesn't come.
TEST(NmeaEpochs, ChangedCycleFallsBackToNewTime) {
    // Learned last RMC; then the receiver stops sending RMC.
    std::vector<std::string> lines = cycles({"120000", "120001", "120002"});
    for (const char* time : {"120003", "120004", "120005"}) {
        lines.push_back(gga(time));
        lines.push_back(gsa());
    }
    const auto run = decode_lines(lines);
    ASSERT_EQ(run.epochs.size(), 6u);
    EXPECT_EQ(run.outcomes[17], Outcome::epoch_complete);  // GGA 120004 ends 120003
    EXPECT_EQ(run.epochs[3].second, 3);
    EXPECT_EQ(run.epochs[5].second, 5);  // by finish()
}

TEST(NmeaEpochs, OneLineCompletesTwoEpochs) {
    // A receiver sending RMC alone: once learned, each RMC ends the previous epoch by its new
    // time and completes its own at once.
    std::vector<std::string> lines;
    for (const char* time : {"120000", "120001", "120002", "120003"}) lines.push_back(rmc(time));
    NmeaDecoder decoder;
    FixReport epoch;
    std::vector<double> seconds;
    for (const std::string& line : lines) {
        if (decoder.take_line(line, epoch) == Outcome::epoch_complete) {
            // take_line hands over one epoch at a time, and take_pending writes the next into the
            // same report. Each second is therefore read before the next call.
            seconds.push_back(epoch.second);
            while (decoder.take_pending(epoch)) seconds.push_back(epoch.second);
        }
    }
    EXPECT_FALSE(decoder.take_pending(epoch));
    EXPECT_EQ(seconds, (std::vector<double>{0, 1, 2, 3}));
    // The last RMC completed its own epoch, so the end of the stream has nothing to add.
    EXPECT_FALSE(decoder.finish(epoch));
}

TEST(NmeaEpochs, WrongLearnedSentenceIsUnlearned) {
    // The learning cycle lost its GSV (a bad line), so GSA was learned as its last; the GSV
    // that then follows a completed epoch shows it was not, and the cycle is learned again.
    std::vector<std::string> lines = cycles({"120000"});
    // This cycle is a GGA, a GSA and an RMC, without the two GSV parts that the others have.
    lines.push_back(gga("120001"));
    lines.push_back(gsa());
    lines.push_back(rmc("120001"));
    for (const std::string& line : cycles({"120002", "120003", "120004", "120005"})) {
        lines.push_back(line);
    }
    const auto run = decode_lines(lines);
    ASSERT_EQ(run.epochs.size(), 6u);
    EXPECT_EQ(run.epochs.back().second, 5);
    // The very last line completes 120005, so this epoch did not have to wait for the end of the
    // stream.
    EXPECT_EQ(run.outcomes.back(), Outcome::epoch_complete);  // RMC learned again
    EXPECT_EQ(run.epochs.back().satellite_count, 4);
}

// finish() returns true only while an epoch is open, and closes it. A caller may call it on an
// empty stream or twice without getting a fix that isn't there or the same one again.
TEST(NmeaEpochs, FinishCompletesTheLastOnly) {
    NmeaDecoder decoder;
    FixReport epoch;
    EXPECT_FALSE(decoder.finish(epoch));
    EXPECT_EQ(decoder.take_line(gga("120000"), epoch), Outcome::gathered);
    EXPECT_TRUE(decoder.finish(epoch));
    EXPECT_EQ(epoch.hour, 12);
    EXPECT_FALSE(decoder.finish(epoch));
}

// The time falls from 23:59:59 to 00:00:00, and the date steps from 31 December 2020 to 1 January
// 2021 with no sentence to give it. The RMC of 000002 brings the same date and must not move it a
// second time.
TEST(NmeaEpochs, DateMovesOnAtMidnight) {
    // RMC gives the date; GGA-only epochs across midnight keep it moving.
    const auto run = decode_lines({rmc("235959", "311220"), gga("235959"), gga("000000"),
                                   gga("000001"), rmc("000002", "010121"), gga("000003")});
    ASSERT_EQ(run.epochs.size(), 5u);
    EXPECT_EQ(run.epochs[0].year, 2020);
    EXPECT_EQ(run.epochs[0].day, 31);
    for (std::size_t k = 1; k < 5; ++k) {
        EXPECT_TRUE(run.epochs[k].has_date);
        EXPECT_EQ(run.epochs[k].year, 2021) << k;
        EXPECT_EQ(run.epochs[k].month, 1) << k;
        EXPECT_EQ(run.epochs[k].day, 1) << k;
    }
}

// A two-digit year of 80 is 1980, where 20 in the test above is 2020. ZDA sends all four digits
// and replaces the date outright. The times only rise here, so no midnight is counted.
TEST(NmeaEpochs, DatesAsTheyCome) {
    const auto run = decode_lines({sentence("GPRMC,000105,V,,,,,,,060180,,,N"),
                                   sentence("GPZDA,000106,29,02,2024,00,00"), gga("000107")});
    ASSERT_EQ(run.epochs.size(), 3u);
    EXPECT_EQ(run.epochs[0].year, 1980);
    // A void RMC still gives its time and date; only its position is refused.
    EXPECT_FALSE(run.epochs[0].has_position);
    EXPECT_EQ(run.epochs[1].month, 2);
    EXPECT_EQ(run.epochs[2].day, 29);  // an empty date keeps the last
}

struct NoFix {
    const char* name;
    std::vector<std::string> lines;
};

void PrintTo(const NoFix& no_fix, std::ostream* out) {
    *out << no_fix.name;
}

class NmeaNoFix : public ::testing::TestWithParam<NoFix> {};

// The time has to survive in each case, since a receiver without a fix can still tell it. Exactly
// one epoch comes out, with neither a position nor a speed.
TEST_P(NmeaNoFix, HasNoPosition) {
    const auto run = decode_lines(GetParam().lines);
    ASSERT_EQ(run.epochs.size(), 1u);
    EXPECT_TRUE(run.epochs[0].has_time);
    EXPECT_FALSE(run.epochs[0].has_position);
    EXPECT_FALSE(run.epochs[0].has_speed);
}

// Several cases carry good coordinates next to a flag that refuses them: quality 0, status V, or
// mode N, which outweighs status A. In "all_zero" nothing is flagged, but a latitude and a
// longitude that are both zero count as no position.
const NoFix kNoFixes[] = {
    {"gga_quality_0", {sentence("GPGGA,120000,4807.038,N,01131.000,E,0,00,,,M,,M,,")}},
    {"rmc_void", {sentence("GPRMC,120000,V,4807.038,N,01131.000,E,1.0,84.4,230394,,")}},
    {"rmc_faa_not_valid", {sentence("GPRMC,120000,A,4807.038,N,01131.000,E,1.0,,230394,,,N")}},
    {"gsa_mode_1",
     {sentence("GPGGA,120000,,,,,0,00,,,M,,M,,"), sentence("GPGSA,A,1,,,,,,,,,,,,,,,")}},
    {"all_zero", {sentence("GPGLL,0000.0000,N,00000.0000,E,120000,,")}},
    {"empty_coordinates", {sentence("GPGGA,120000,,,,,1,04,1.0,,,,,,")}},
    {"gll_void", {sentence("GPGLL,4807.038,N,01131.000,E,120000,V,N")}},
    {"gns_no_system", {sentence("GNGNS,120000,4807.038,N,01131.000,E,NN,00,,,,,")}},
};

std::string no_fix_name(const ::testing::TestParamInfo<NoFix>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Sentences, NmeaNoFix, ::testing::ValuesIn(kNoFixes), no_fix_name);

// Coordinates are degrees and minutes run together, with two digits of degrees for latitude and
// three for longitude. 07030.0000 is 70 degrees and 30 minutes, or 70.5, and W makes it negative.
// Longitudes run from -180 up to but not including 180.
TEST(NmeaFix, SignedPositionsInEveryQuarter) {
    struct Case {
        std::string lat, ns, lon, ew;
        double latitude, longitude;
    };
    const Case cases[] = {
        {"3747.0873", "S", "17518.8938", "E", -37.784788333, 175.314896667},
        {"4134.49795459", "N", "09345.03431408", "W", 41.574965910, -93.750571901},
        {"3350.0000", "S", "07030.0000", "W", -33.833333333, -70.5},
        {"0000.0000", "N", "18000.0000", "E", 0, -180},  // 180 east is 180 west
    };
    for (const Case& c : cases) {
        const auto run = decode_lines({sentence("GPGGA,120000," + c.lat + "," + c.ns + "," + c.lon +
                                                "," + c.ew + ",1,08,0.9,5.0,M,,M,,")});
        ASSERT_EQ(run.epochs.size(), 1u);
        // The last case has latitude zero and is still a position, since its longitude isn't zero.
        EXPECT_TRUE(run.epochs[0].has_position) << c.lat;
        EXPECT_NEAR(run.epochs[0].latitude_deg, c.latitude, 1e-9) << c.lat;
        EXPECT_NEAR(run.epochs[0].longitude_deg, c.longitude, 1e-9) << c.lon;
    }
}

// RMC, GGA, GSA and VTG overlap on purpose. RMC's 10 knots would be 5.14 m/s, so the result shows
// that the later VTG counts, and that its km/h is used when its knots are empty.
TEST(NmeaFix, SpeedCourseHeightAndPrecision) {
    const auto run =
        decode_lines({sentence("GPRMC,120000,A,4807.038,N,01131.000,E,10.0,,230394,,"),
                      gga("120000"), sentence("GPGSA,A,2,04,05,09,,,,,,,,,,2.5,1.3,2.1"),
                      sentence("GPVTG,084.4,T,,M,,N,036.0,K,A")});
    ASSERT_EQ(run.epochs.size(), 1u);
    const FixReport& fix = run.epochs[0];
    EXPECT_NEAR(fix.speed_mps, 10.0, 1e-9);  // VTG's 36 km/h, after RMC's 10 knots
    EXPECT_TRUE(fix.has_course);
    EXPECT_DOUBLE_EQ(fix.course_deg, 84.4);
    EXPECT_DOUBLE_EQ(fix.altitude_msl_m, 545.4);
    EXPECT_EQ(fix.dimension, FixDimension::two_d);  // the GSA, not the GGA
    EXPECT_DOUBLE_EQ(fix.hdop, 1.3);                // the GSA's, not the GGA's 0.9
    EXPECT_DOUBLE_EQ(fix.pdop, 2.5);
    // Counted from the three numbers in the GSA, not taken from the 08 of the GGA.
    EXPECT_EQ(fix.satellites_used, 3);
}

TEST(NmeaFix, EmptyCourseIsNoCourse) {
    const auto run =
        decode_lines({sentence("GPRMC,120000,A,4807.038,N,01131.000,E,0.04,,230394,,")});
    ASSERT_EQ(run.epochs.size(), 1u);
    EXPECT_TRUE(run.epochs[0].has_speed);
    // An empty field read as 0 would be a course due north, so the flag has to stay unset,
    // although the speed of the same sentence is kept.
    EXPECT_FALSE(run.epochs[0].has_course);
}

// What may vary in a line that is still accepted: the case of the checksum, a carriage return at
// its end, and the talker.
TEST(NmeaFix, LineFormsAccepted) {
    NmeaDecoder decoder;
    FixReport epoch;
    std::string line = sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1");
    ASSERT_NE(line.substr(line.size() - 2), "00");
    for (std::size_t k = line.size() - 2; k < line.size(); ++k) {
        // The cast is needed because tolower is undefined for a negative char. Only the two
        // checksum digits change, and their value stays the same in lower case.
        line[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[k])));
    }
    EXPECT_EQ(decoder.take_line(line, epoch), Outcome::gathered) << line;
    EXPECT_EQ(decoder.take_line(gga("120000") + "\r", epoch), Outcome::gathered);
    EXPECT_EQ(decoder.take_line(sentence("BDGSA,A,3,01,,,,,,,,,,,,2.5,1.3,2.1"), epoch),
              Outcome::gathered);
    EXPECT_EQ(decoder.take_line(sentence("QZGSV,1,1,01,02,05,042,29"), epoch), Outcome::gathered);
    EXPECT_TRUE(is_nmea_sentence("$GPGGA,"));
    EXPECT_TRUE(is_nmea_sentence("!AIVDM"));
    EXPECT_TRUE(is_nmea_sentence("$PSRF"));
    // A '$' or '!' must come first and a capital letter after it, so a lone '$' and "$g" are
    // refused.
    EXPECT_FALSE(is_nmea_sentence("SONY"));
    EXPECT_FALSE(is_nmea_sentence("$"));
    EXPECT_FALSE(is_nmea_sentence("$g"));
}

TEST(NmeaSatellites, GatheredAcrossGroupsOnceEach) {
    // A dual-band receiver reports each satellite per signal; one GSV sequence runs on across
    // talkers; a GSA per system marks the used ones.
    const auto run = decode_lines({
        rmc("120000"), sentence("GNGSA,A,3,05,07,,,,,,,,,,,1.5,0.9,1.2,1"),
        sentence("GNGSA,A,3,03,,,,,,,,,,,,1.5,0.9,1.2,3"),
        sentence("GPGSV,2,1,03,05,40,083,30,07,17,308,,12,10,100,,1"),
        sentence("GPGSV,2,2,03,05,,,44,7"),  // L5 of 05, stronger
        sentence("GAGSV,1,1,01,03,60,200,38,7"),
        sentence("GLGSV,2,1,01,01,20,020,25"),  // part 2 never comes
    });
    ASSERT_EQ(run.epochs.size(), 1u);
    const FixReport& fix = run.epochs[0];
    ASSERT_TRUE(fix.has_satellites);
    // The satellites are 5, 7, 12, 303 and 65. GPS 05 comes twice and counts once, and the GLONASS
    // one counts although its group stays unfinished.
    ASSERT_EQ(fix.satellite_count, 5);
    const auto find = [&](int prn) -> const SatelliteReport& {
        for (std::size_t k = 0; k < fix.satellite_count; ++k) {
            // The numbers are those of gpsd, not of the sentence, so that GPS 03 and Galileo 03
            // can't be mixed up.
            if (fix.satellites[k].prn == prn) return fix.satellites[k];
        }
        // Static, because the lambda returns a reference that has to outlive the call. ADD_FAILURE
        // is used since the ASSERT macros return void and would not compile here.
        static const SatelliteReport none;
        ADD_FAILURE() << "no PRN " << prn;
        return none;
    };
    EXPECT_EQ(find(5).snr_dbhz, 44);
    // The stronger second report of 05 has no elevation. It raises the signal from 30 to 44, while
    // the 40 degrees of the first report stay.
    EXPECT_EQ(find(5).elevation_deg, 40);
    EXPECT_TRUE(find(5).used);
    EXPECT_TRUE(find(7).used);
    // Satellite 7 is used for the fix but has an empty signal field: the two are independent, and
    // an empty field is not a signal of 0.
    EXPECT_FALSE(find(7).has_snr);
    EXPECT_FALSE(find(12).used);
    EXPECT_TRUE(find(303).used);          // Galileo 3
    EXPECT_EQ(find(65).azimuth_deg, 20);  // GLONASS slot 1
    EXPECT_EQ(fix.satellites_used, 3);
}

TEST(NmeaSatellites, ViewKeptUntilTheNextGsv) {
    const auto run = decode_lines({gga("120000"), gsa(), gsv(1, 1, "04,40,083,46"), gga("120001"),
                                   gsa(), gga("120002"), gga("120003")});
    ASSERT_EQ(run.epochs.size(), 4u);
    EXPECT_EQ(run.epochs[1].satellite_count, 1);  // GSA only: the last view, marked anew
    // The GSA of 120001 lists 04, which is looked up in the view that the GSV of 120000 left.
    EXPECT_TRUE(run.epochs[1].satellites[0].used);
    EXPECT_FALSE(run.epochs[2].has_satellites);  // no GSA, no GSV: the table stays
}

TEST(NmeaSatellites, GpsdNumbers) {
    struct Case {
        NmeaTalker talker;
        int system_id, id, number;
    };
    // The talker names the system, except GN, where the system ID does. Each system has its own
    // range: GLONASS slot 1 becomes 65, Galileo 36 becomes 336, BeiDou 13 becomes 413 and QZSS 2
    // becomes 194. GPS 133 becomes 46, the number under which the same satellite may also be sent.
    // 0 is the answer for a number that fits nowhere, such as 999.
    const Case cases[] = {
        {NmeaTalker::gp, 0, 7, 7},
        {NmeaTalker::gp, 0, 46, 46},
        {NmeaTalker::gp, 0, 133, 46},
        {NmeaTalker::gp, 0, 193, 193},
        {NmeaTalker::gl, 0, 1, 65},
        {NmeaTalker::gl, 0, 70, 70},
        {NmeaTalker::ga, 0, 36, 336},
        {NmeaTalker::ga, 0, 102, 302},
        {NmeaTalker::gb, 0, 13, 413},
        {NmeaTalker::gb, 0, 219, 419},
        {NmeaTalker::gq, 0, 2, 194},
        {NmeaTalker::gn, 2, 82, 82},
        {NmeaTalker::gn, 3, 27, 327},
        {NmeaTalker::gn, 4, 33, 433},
        {NmeaTalker::gn, 0, 73, 73},
        {NmeaTalker::gp, 0, 0, 0},
        {NmeaTalker::gp, 0, 999, 0},
        // Before NMEA 4.10, without a system ID: QZSS 193-197, BeiDou 201-235 (gpsd's 401 on).
        {NmeaTalker::gp, 0, 197, 197},
        {NmeaTalker::gp, 0, 201, 401},
        {NmeaTalker::gp, 0, 235, 435},
        {NmeaTalker::gn, 0, 202, 402},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gpsd_satellite_number(c.talker, c.system_id, c.id), c.number)
            << static_cast<int>(c.talker) << " " << c.system_id << " " << c.id;
    }
}

}  // namespace
}  // namespace orbiline
