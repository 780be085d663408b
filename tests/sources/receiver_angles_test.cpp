// One reading of the receiver sentence's position texts for the display record, the report and
// the waypoint page: the display shows every text as it came, the report takes only a valid
// angle, and both read the same pieces; a waypoint with the shown text lies where the plot puts
// the fix.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fix/angle_text.h"
#include "fix/datum.h"
#include "sources/receiver_report.h"
#include "sources/receiver_sentence.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

struct AngleCase {
    const char* name;
    const char* latitude;  // field 2
    const char* shown;     // the display's letter, degrees, minutes and seconds
    bool reported;         // the report has a position
    double degrees;        // its latitude
};

class ReceiverAngles : public ::testing::TestWithParam<AngleCase> {};

std::string shown_of(const DisplayFix& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g %g %.1f", std::string(f.lat_hemisphere.view()).c_str(),
                  static_cast<double>(f.lat_degrees), static_cast<double>(f.lat_minutes),
                  static_cast<double>(f.lat_seconds));
    return text;
}

TEST_P(ReceiverAngles, DisplayShowsTheTextAndTheReportTakesOnlyValidAngles) {
    testing::SentenceParts parts;
    parts.latitude = GetParam().latitude;
    parts.datum = "A";
    SentenceFields fields;
    cut_fields(testing::make_sentence(parts), fields);
    const DatumService datum;
    ReceiverReport report;
    receiver_report(fields, datum, report);
    DisplayFix shown;
    decode_receiver_sentence(fields, shown);

    EXPECT_EQ(shown_of(shown), GetParam().shown);
    ASSERT_EQ(report.fix.has_position, GetParam().reported);
    if (GetParam().reported) {
        EXPECT_NEAR(report.fix.latitude_deg, GetParam().degrees, 1e-12);
    }
    const float plotted =
        3600.0f * shown.lat_degrees + 60.0f * shown.lat_minutes + shown.lat_seconds;
    EXPECT_EQ(read_angle_text(fields[2], 2).seconds_of_arc(), plotted);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReceiverAngles,
    ::testing::Values(
        AngleCase{"north", "N3540123", "N 35 40 12.3", true, 35 + 40 / 60.0 + 12.3 / 3600},
        AngleCase{"south", "S3330300", "S 33 30 30.0", true, -(33 + 30 / 60.0 + 30.0 / 3600)},
        AngleCase{"blanksInPieces", "N35 4 12", "N 35 4 1.2", true, 35 + 4 / 60.0 + 1.2 / 3600},
        AngleCase{"shortText", "N35", "N 35 0 0.0", true, 35},
        AngleCase{"minutes60", "N3560123", "N 35 60 12.3", false, 0},
        AngleCase{"seconds60", "N3540600", "N 35 40 60.0", false, 0},
        AngleCase{"lowerCaseLetter", "n3540123", "n 35 40 12.3", false, 0},
        AngleCase{"digitForLetter", "03540123", "0 35 40 12.3", false, 0},
        AngleCase{"negativeDegrees", "N-540123", "N -5 40 12.3", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// WAYPOI.DAT's texts: either case of the letter signs the waypoint page's seconds; the report's
// reading takes only the upper-case letters.
TEST(WaypointAngles, LetterCasesAndTheReportsLetters) {
    const AngleText lower = read_angle_text("s3330300", 2);
    EXPECT_TRUE(lower.letter_is('s'));
    EXPECT_FLOAT_EQ(lower.seconds_of_arc(), 33 * 3600 + 30 * 60 + 30.0f);
    double degrees = 0;
    EXPECT_FALSE(signed_degrees(lower, 'N', 'S', degrees));
    EXPECT_TRUE(signed_degrees(read_angle_text("W07040150", 3), 'E', 'W', degrees));
    EXPECT_NEAR(degrees, -(70 + 40 / 60.0 + 15.0 / 3600), 1e-12);
    EXPECT_FALSE(signed_degrees(read_angle_text("", 3), 'E', 'W', degrees));
}

}  // namespace
}  // namespace orbiline
