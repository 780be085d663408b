/*
 * Checks the step from a sentence's date and time field to the shown date and time, with and
 * without Japan time, and the small texts made from them. Decoded runs the sentence decoder first
 * and the date decoder on its result, and keeps its state between calls, so a test can change the
 * setting and decode again.
 */
#include "fix/time_date.h"

#include <gtest/gtest.h>

#include <string>

#include "sources/receiver_sentence.h"

namespace orbiline {
namespace {

// Decodes field 1 with the Japan-time setting into the fix's date and time.
struct Decoded {
    SentenceFields fields;
    DisplayFix shown;
    FixState fix;
    TimeSettings time;

    void decode(const std::string& field1, int japan) {
        time.japan_time = static_cast<std::int16_t>(japan);
        fields.set(1, field1);
        decode_receiver_sentence(fields, shown);
        decode_time_and_date(fix, shown, time);
    }
};

TEST(DateDecoding, KeepsTheReceivedTimeBesideTheShownOne) {
    // The field reads 96-02-28, weekday digit 3, 23:30:00. Nine hours more make 8:30 on the next
    // day, and the weekday, counted here from 1 for Sunday, goes from 4 to 5.
    Decoded d;
    d.decode("9602283233000", 1);
    const FixState& f = d.fix;
    EXPECT_EQ(f.received_hour, 23);
    EXPECT_EQ(f.received_minute, 30);
    EXPECT_EQ(f.hour, 8);
    EXPECT_EQ(f.day_carry, 1);
    EXPECT_EQ(f.weekday, 5);
    EXPECT_EQ(f.time_mode, "3");
    EXPECT_EQ(d.shown.year, 96);
    EXPECT_EQ(f.year, 96);
    // 15:00 plus nine hours is midnight, which carries the day, month and year: 99 becomes 100,
    // and the weekday wraps from 7 to 1.
    d.decode("9912316150000", 1);
    EXPECT_EQ(d.fix.year, 100);  // printed as 00
    EXPECT_EQ(d.fix.weekday, 1);
}

// The sign is dropped, and 100 gives the "00" that the year after 99 needs.
TEST(TwoDigitText, LastTwoDigitsWithLeadingZero) {
    struct Case {
        int n;
        const char* text;
    };
    for (const Case& c : {Case{0, "00"}, Case{7, "07"}, Case{59, "59"}, Case{100, "00"},
                          Case{1999, "99"}, Case{-5, "05"}}) {
        const auto digits = two_digit_text(c.n);
        EXPECT_EQ(std::string(digits.data(), 2), c.text) << c.n;
    }
}

TEST(DayName, OnlyIndexesOneToSevenNameADay) {
    const TimeSettings time;
    EXPECT_EQ(day_name(time, 1), "SUN");
    EXPECT_EQ(day_name(time, 7), "SAT");
    for (int w : {0, -1, 8, -32768, 32767})
        EXPECT_EQ(day_name(time, static_cast<std::int16_t>(w)), "---") << w;
}

TEST(JapanTime, ToggleFlipsTheSettingAndTakesEffectNextSentence) {
    Decoded d;
    EXPECT_EQ(d.time.japan_time, 1);
    d.decode("9602283233000", d.time.japan_time);
    EXPECT_EQ(d.fix.time_label, "JST");
    toggle_japan_time(d.time);
    EXPECT_EQ(d.time.japan_time, 0);
    d.decode("9602283233000", d.time.japan_time);
    EXPECT_EQ(d.fix.time_label, "UTC");
    toggle_japan_time(d.time);
    EXPECT_EQ(d.time.japan_time, 1);
    // Any setting other than 1 shown here, 0 or 5, toggles to 1.
    d.time.japan_time = 5;
    toggle_japan_time(d.time);
    EXPECT_EQ(d.time.japan_time, 1);
}

}  // namespace
}  // namespace orbiline
