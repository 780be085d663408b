/*
 * Checks how field 1 of a receiver sentence becomes the date row, and how a position becomes the
 * grid locator beside it. A table of fields is run through decoding and printing, and the text is
 * read back from the screen. Further tests cover state left by an earlier sentence and fields that
 * hold garbage.
 */
#include "status/date_row.h"

#include <gtest/gtest.h>

#include <string>

#include "fix/time_date.h"
#include "sources/receiver_sentence.h"

namespace orbiline {
namespace {

// Decodes field 1 with the Japan-time setting and prints the date row.
struct DateRow {
    // These objects outlive a call of show(), so a second call on the same DateRow sees what the
    // first left behind.
    Screen screen;
    SentenceFields fields;
    DisplayFix shown;
    FixState fix;
    TimeSettings time;

    // The order matters: the sentence is decoded into shown, the time and date are worked out from
    // shown into fix, and the row is printed from both.
    std::string show(const std::string& field1, int japan) {
        time.japan_time = static_cast<std::int16_t>(japan);
        fields.set(1, field1);
        decode_receiver_sentence(fields, shown);
        decode_time_and_date(fix, shown, time);
        show_date_row(screen, fix, time, shown);
        return screen.read_text(2, 1, 40);
    }
};

// Field 1 holds two digits each for year, month and day, one weekday character, then hours,
// minutes and seconds. With the Japan setting nine hours are added: 9602283233000 is 96/02/28,
// weekday 3 (WED), 23:30:00, which becomes 08:30:00 on 96/02/29 (THE). Digits count weekdays from
// 0 for Sunday, while letters start at A for Sunday, so C is TUE before any carry.
struct RowCase {
    const char* name;
    const char* field1;
    int japan;
    const char* row;  // columns 1-40
};

class DateRowCases : public ::testing::TestWithParam<RowCase> {};

// The expected text includes the trailing blanks, so the width is checked too. Days past the end
// of a month roll over even with the setting off: 96/04/31 is shown as 96/05/01, with the weekday
// unchanged.
TEST_P(DateRowCases, PrintsTheRow) {
    DateRow d;
    EXPECT_EQ(d.show(GetParam().field1, GetParam().japan), GetParam().row) << GetParam().field1;
}

// clang-format off
constexpr RowCase kRows[] = {
    {"CarryIntoLeapDay",    "9602283233000", 1, "DATE..TIME=96/02/29 (THE) 08:30:00 JST  "},
    {"CarryIntoMarch",      "9502283233000", 1, "DATE..TIME=95/03/01 (THE) 08:30:00 JST  "},
    {"Year92IsLeap",        "9202283233000", 1, "DATE..TIME=92/02/29 (THE) 08:30:00 JST  "},
    {"Year97IsCommon",      "9702283233000", 1, "DATE..TIME=97/03/01 (THE) 08:30:00 JST  "},
    {"Year0IsLeap",         "0002283233000", 1, "DATE..TIME=00/02/29 (THE) 08:30:00 JST  "},
    {"Year4IsLeap",         "0402283233000", 1, "DATE..TIME=04/02/29 (THE) 08:30:00 JST  "},
    {"Year8IsLeap",         "0802283233000", 1, "DATE..TIME=08/02/29 (THE) 08:30:00 JST  "},
    {"Year23IsCommon",      "2302283233000", 1, "DATE..TIME=23/03/01 (THE) 08:30:00 JST  "},
    {"Year99RollsOver",     "9912316150000", 1, "DATE..TIME=00/01/01 (SUN) 00:00:00 JST  "},
    {"SecondBeforeMidnight","9912316145959", 1, "DATE..TIME=99/12/31 (SAT) 23:59:59 JST  "},
    {"SettingOffIsUtc",     "9602283233000", 0, "DATE..TIME=96/02/28 (WED) 23:30:00 UTC  "},
    {"GpsTimeLabel",        "960115C200000", 1, "DATE..TIME=96/01/16 (WED) 05:00:00 GPS  "},
    {"LocalTimeLabel",      "960115g101112", 0, "DATE..TIME=96/01/15 (SAT) 10:11:12 Loc  "},
    {"SixCharacterField",   "960115",        0, "DATE..TIME=96/01/15 (SUN) 00:00:00 Loc  "},
    {"SixCharactersJapan",  "960115",        1, "DATE..TIME=96/01/15 (SUN) 09:00:00 Loc  "},
    {"BlankTime",           "9601152      ", 1, "DATE..TIME=96/01/15 (TUE) 09:00:00 JST  "},
    {"DayBeyondApril",      "9604312120000", 0, "DATE..TIME=96/05/01 (TUE) 12:00:00 UTC  "},
    {"MonthAbove12",        "9613052120000", 0, "DATE..TIME=97/01/01 (TUE) 12:00:00 UTC  "},
    {"MonthZeroKeepsDay",   "9600312120000", 0, "DATE..TIME=96/00/31 (TUE) 12:00:00 UTC  "},
    {"BlankDayCarried",     "9601  3233000", 1, "DATE..TIME=96/01/01 (THE) 08:30:00 JST  "},
    {"WeekdayBelowOne",     "9601159120000", 0, "DATE..TIME=96/01/15 (---) 12:00:00 GPS  "},
    {"LetterAboveG",        "960115z120000", 0, "DATE..TIME=96/01/15 (SUN) 12:00:00 Loc  "},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Fields, DateRowCases, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The first sentence passes midnight (23:30 plus 9 hours) and the second does not (10:00 plus 9 is
// 19:00). A carry left over from the first would show the second as 02/29.
TEST(DateDecoding, CarryActsWithinItsOwnSentenceOnly) {
    DateRow d;
    d.show("9602283233000", 1);
    EXPECT_EQ(d.show("9602283100000", 1), "DATE..TIME=96/02/28 (WED) 19:00:00 JST  ");
    EXPECT_EQ(d.fix.day_carry, 0);
}

// Whatever field 1 holds, decoding stays within range and the row keeps its layout.
TEST(DateDecoding, GarbageFieldsNeverBreakTheRow) {
    const char* fields[] = {"",
                            "\xff\xff\xff\xff\xff\xff\xff\xff",
                            "-9-9-9 -9-9-9",
                            "~~~~~~~~~~~~~",
                            "&H&H&H0&H&H&H",
                            "9E9E9E/9E9E9E",
                            "99999999999999"};
    for (const char* field : fields) {
        // A fresh DateRow for each field keeps one field's leftovers from hiding the effect of the
        // next.
        DateRow d;
        EXPECT_NO_THROW(d.show(field, 1)) << field;
        // The name must be three characters for whatever weekday was decoded, or the columns after
        // it would shift.
        EXPECT_EQ(day_name(d.time, d.fix.weekday).size(), 3u) << field;
        EXPECT_GE(d.fix.year, -100) << field;
        EXPECT_LE(d.fix.year, 100) << field;
    }
}

// The position is 35.658 N, 139.741 E. Shifted to 125.658 and 319.741, the tens of latitude give M
// and the twenties of longitude P; the remainders give 9 and 5, then U (1.741 x 12 = 20.9) and P
// (0.658 x 24 = 15.8).
TEST(Locator, UpdatePrintsAtRowTwoColumnForty) {
    Screen screen;
    FixState fix;
    fix.lat_hemisphere = "N";
    fix.lat_degrees = 35;
    fix.lat_minutes = 39;
    fix.lat_seconds = 29.1f;
    fix.lon_hemisphere = "E";
    fix.lon_degrees = 139;
    fix.lon_minutes = 44;
    fix.lon_seconds = 28.8f;
    update_grid_locator(screen, fix);
    EXPECT_EQ(fix.grid_locator, "PM95UP");
    EXPECT_EQ(screen.read_text(2, 40, 9), "GL=PM95UP");
}

}  // namespace
}  // namespace orbiline
