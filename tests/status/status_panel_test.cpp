/*
 * Checks the status rows by feeding whole receiver sentences through the panel fixture, then
 * reading back both the screen text and the decoded values in p.fix. Fixture tests mostly start
 * from the southern() sentence and replace the fields they examine before calling feed(). The
 * speed unit lives in the panel state, not in the sentence, so it has to be set before the feed.
 * The unit toggle and the check points between rows are tested on objects of their own.
 */
#include "status/status_panel.h"

#include <gtest/gtest.h>

#include "support/panel_fixture.h"

namespace orbiline {
namespace {

using testing::SentenceParts;

class StatusRows : public PanelFixture, public ::testing::Test {};

TEST_F(StatusRows, PrintsEveryPieceAtItsPlace) {
    SentenceParts s = southern();
    // Latitude is a hemisphere letter, two digits of degrees, two of minutes and three of tenths
    // of a second: 35, 05, 03.2. Longitude has three digits of degrees, so E00900005 is 9 degrees,
    // 0 minutes, 0.5 seconds. The row shows leading zeros as blanks.
    s.latitude = "S3505032";
    s.longitude = "E00900005";
    s.height = "  -45";
    s.heading = "270";
    s.dop = "B";
    s.dimension = "4";
    feed(s);
    EXPECT_EQ(text(3, 1, 34), "Position=S35: 5: 3.2  E  9: 0: 0.5");
    EXPECT_EQ(text(4, 60, 6), "Height");
    EXPECT_EQ(text(5, 60, 5), "  -45");
    EXPECT_EQ(text(3, 60, 9), "Angle=270");
    EXPECT_EQ(text(3, 37, 8), "Sat.=4-B");
    EXPECT_EQ(text(2, 50, 11), " 10.00km/gr");
    EXPECT_EQ(p.fix.height, -45);
    EXPECT_EQ(p.fix.heading, 270);
    EXPECT_EQ(p.fix.fix_dimension, 4);
    EXPECT_EQ(p.fix.dop_index, 2);
}

TEST_F(StatusRows, DecodesThePositionIntoSecondsAndDegrees) {
    SentenceParts s = southern();
    s.latitude = "S3505032";
    s.longitude = "W13945123";
    feed(s);
    const FixState& f = p.fix;
    EXPECT_EQ(f.lat_hemisphere, "S");
    EXPECT_EQ(f.lon_hemisphere, "W");
    EXPECT_FLOAT_EQ(f.lat_seconds, 3.2f);
    // The total is 126303.2 seconds. It is positive for a southern latitude as well: the side is
    // held in the hemisphere letter alone.
    EXPECT_FLOAT_EQ(f.lat_total_seconds, 35 * 3600 + 5 * 60 + 3.2f);
    // The division must be done in double from the stored float total; dividing in float would
    // lose digits that this comparison sees.
    EXPECT_DOUBLE_EQ(f.lat_decimal_degrees, static_cast<double>(f.lat_total_seconds) / 3600);
    EXPECT_FLOAT_EQ(f.lon_degrees, 139);
    EXPECT_FLOAT_EQ(f.lon_minutes, 45);
    EXPECT_FLOAT_EQ(f.lon_total_seconds, 139 * 3600 + 45 * 60 + 12.3f);
}

// The field is in km/h and the factor converts it; the star in the label marks knots. The result
// is rounded, not cut: 100 x 0.5399568 is 53.996 and shows 54, and 1 gives 0.54 and shows 1.
struct SpeedCase {
    float factor;
    const char* field;
    const char* label;  // row 4, columns 1-6
    const char* value;  // row 5, columns 4-6
    std::int16_t speed;
};

class SpeedRow : public PanelFixture, public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedRow, ShowsTheUnitMarkAndTheConvertedSpeed) {
    p.panel.speed_factor = GetParam().factor;
    SentenceParts s = southern();
    s.speed = GetParam().field;
    feed(s);
    EXPECT_EQ(text(4, 1, 6), GetParam().label);
    EXPECT_EQ(text(5, 4, 3), GetParam().value);
    EXPECT_EQ(p.fix.speed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Units, SpeedRow,
                         ::testing::Values(SpeedCase{0.5399568f, "100", "Speed*", " 54", 54},
                                           SpeedCase{1, "100", "Speed ", "100", 100},
                                           SpeedCase{1, "  0", "Speed ", "  0", 0},
                                           SpeedCase{0.5399568f, "  1", "Speed*", "  1", 1}));

// The comparisons are exact, so switching back must restore 1.0 itself and not a value close to
// it.
TEST(SpeedUnit, ToggleSwitchesBetweenKilometresAndKnots) {
    PanelState panel;
    EXPECT_EQ(panel.speed_factor, 1.0f);
    toggle_speed_unit(panel);
    EXPECT_EQ(panel.speed_factor, 0.5399568f);
    toggle_speed_unit(panel);
    EXPECT_EQ(panel.speed_factor, 1.0f);
}

// A key command run at the check point after the height row (the first) changes what the later
// rows of the same update show: the rows read the unit and the scale at their own turn.
TEST(StatusRowCheckPoints, ACommandBetweenRowsShowsInTheRowsAfterIt) {
    struct Case {
        const char* name;
        int row, col, length;
        const char* before;  // without the command
        const char* after;   // with it
    };
    for (const Case& c : {Case{"F6 the unit", 4, 1, 6, "Speed ", "Speed*"},
                          Case{"F3 the scale", 2, 50, 11, " 10.00km/gr", "  2.50km/gr"}}) {
        SCOPED_TRACE(c.name);
        // Each case runs twice on fresh objects, so the run without the key proves that the
        // command made the difference.
        for (const bool pressed : {false, true}) {
            Screen screen;
            KeyEvents keys;
            FixState fix;
            PanelState panel;
            const DisplayFix shown;
            float plot_scale = 10;
            // The handler changes the same panel and plot_scale that the update is given. The
            // update has to read them by reference, since a copy of the scale taken at the call
            // would still print 10.00.
            keys.on_key(1, [&] {
                toggle_speed_unit(panel);
                plot_scale = 2.5f;
            });
            // The key is armed before it is pressed, and the press must be accepted, or the second
            // run would test nothing.
            keys.arm(1);
            if (pressed) {
                ASSERT_TRUE(keys.press(1));
            }
            update_status_panel(screen, keys, fix, panel, shown, plot_scale);
            // Holds in both runs: by the end of the update a pressed key's command has been taken
            // up.
            EXPECT_FALSE(keys.pending(1));
            EXPECT_EQ(screen.read_text(c.row, c.col, c.length), pressed ? c.after : c.before);
        }
    }
}

// An unknown letter is shown as received, padded to six characters like the known names, so it
// covers a longer name printed earlier.
struct DatumCase {
    const char* field;
    const char* label;
    const char* shown;  // row 3, columns 47-57
};

class Datum : public PanelFixture, public ::testing::TestWithParam<DatumCase> {};

TEST_P(Datum, NamesTheKnownDatumsAndShowsOthersAsReceived) {
    SentenceParts s = southern();
    s.datum = GetParam().field;
    feed(s);
    EXPECT_EQ(p.fix.datum_label, GetParam().label);
    EXPECT_EQ(text(3, 47, 11), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Letters, Datum,
                         ::testing::Values(DatumCase{"A", "WGS-84", "Cal.=WGS-84"},
                                           DatumCase{"B", "TOKYO ", "Cal.=TOKYO "},
                                           DatumCase{"C", "C     ", "Cal.=C     "}));

TEST_F(StatusRows, PrecisionIndexFollowsTheLetterAndIsZeroWhenMissing) {
    struct Case {
        const char* letter;
        std::int16_t index;
    };
    // The index is the character code minus 64: A is 65 and gives 1, Q is 81 and gives 17, the
    // digit 1 is 49 and gives -15, and a is 97 and gives 33.
    for (const Case& c : {Case{"A", 1}, Case{"Q", 17}, Case{"1", 49 - 64}, Case{"a", 33}}) {
        SentenceParts s = southern();
        s.dop = c.letter;
        feed(s);
        EXPECT_EQ(p.fix.dop_index, c.index) << c.letter;
    }
    // Cutting the sentence to 60 characters leaves no precision letter. The loop ended with index
    // 33, so 0 shows that the old value is not kept.
    feed_line(testing::make_sentence(southern()).substr(0, 60));
    EXPECT_EQ(p.fix.dop_index, 0);
}

// Receiver fields that spell numbers beyond 16 bits are held at the limits; the update goes on.
TEST_F(StatusRows, OversizedNumbersDoNotEndTheProgram) {
    SentenceParts s = southern();
    s.height = "99999";
    // Three characters are enough to overflow, because the exponent form is read as a number: 9E9
    // is nine thousand million and is held at 32767. In the second feed -9E9 stops at -32768,
    // while -99 is in range and stays as it is.
    s.speed = "9E9";
    s.heading = "9E9";
    s.dimension = "4";
    ASSERT_NO_THROW(feed(s));
    EXPECT_EQ(p.fix.height, 32767);
    EXPECT_EQ(p.fix.speed, 32767);
    EXPECT_EQ(p.fix.heading, 32767);
    s.height = "-9E9";
    s.speed = "-99";
    ASSERT_NO_THROW(feed(s));
    EXPECT_EQ(p.fix.height, -32768);
    EXPECT_EQ(p.fix.speed, -99);
}

TEST_F(StatusRows, ShortSentenceShowsEmptyFieldsWithoutFailing) {
    // With just the first six characters present, the height reads as 0 and the missing time field
    // takes the label Loc.
    ASSERT_NO_THROW(feed_line("SONY01"));
    EXPECT_EQ(p.fix.height, 0);
    EXPECT_EQ(p.fix.time_label, "Loc");
    EXPECT_EQ(text(2, 1, 11), "DATE..TIME=");
}

}  // namespace
}  // namespace orbiline
