// The one calendar: 29 February only in leap years, every day of two centuries in order with
// its weekday, and the leap-second table against the IERS list that tzdata ships (the copy in
// tests/data, and the system's own when tzdata is installed).
#include "fix/calendar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace orbiline {
namespace {

namespace fs = std::filesystem;

TEST(Calendar, TwentyNinthOfFebruaryOnlyInLeapYears) {
    struct Case {
        int year, month, day;
        bool valid;
    };
    const Case cases[] = {{2023, 2, 29, false}, {2024, 2, 29, true},  {1900, 2, 29, false},
                          {2000, 2, 29, true},  {2100, 2, 29, false}, {2001, 2, 29, false},
                          {2023, 2, 28, true},  {2023, 4, 31, false}, {2023, 12, 31, true},
                          {2023, 13, 1, false}, {2023, 0, 1, false},  {2023, 1, 0, false},
                          {2023, 1, 32, false}, {2023, 1, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(calendar::valid_date(c.year, c.month, c.day), c.valid)
            << c.year << "-" << c.month << "-" << c.day;
}

// Counting days one by one from 1970-01-01 (a Thursday) meets every date the calendar knows,
// each once, with the weekday going round.
TEST(Calendar, EveryDayOfTwoCenturiesInOrder) {
    std::int64_t days = 0;
    int weekday = 4;
    for (int year = 1970; year < 2170; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                if (!calendar::valid_date(year, month, day)) continue;
                ASSERT_EQ(calendar::days_from_civil(year, month, day), days);
                const calendar::CivilDate back = calendar::civil_from_days(days);
                ASSERT_EQ(back.year * 10000 + back.month * 100 + back.day,
                          year * 10000 + month * 100 + day);
                ASSERT_EQ(calendar::weekday_of(year, month, day), weekday);
                ++days;
                weekday = (weekday + 1) % 7;
            }
    EXPECT_EQ(calendar::civil_from_days(-1).year, 1969);
    EXPECT_EQ(calendar::day_of(-1), -1);
    EXPECT_EQ(calendar::day_of(86399), 0);
}

struct ListedLeap {
    std::int64_t unix_seconds;  // the instant TAI-UTC changed
    int tai_minus_utc;
};

// The entries of a leap-seconds.list: NTP seconds (from 1900) and TAI-UTC after them.
std::vector<ListedLeap> listed_leaps(const fs::path& file) {
    constexpr std::int64_t kNtpToUnix = 2208988800;
    std::vector<ListedLeap> leaps;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::int64_t ntp = 0;
        int offset = 0;
        if (fields >> ntp >> offset) leaps.push_back({ntp - kNtpToUnix, offset});
    }
    return leaps;
}

// GPS time began at TAI-UTC 19: every later entry is a leap second of the table, at its
// instant, and the table has no other.
void expect_table_matches(const fs::path& file) {
    const std::vector<ListedLeap> leaps = listed_leaps(file);
    ASSERT_GT(leaps.size(), 20u) << file;
    std::size_t after_1980 = 0;
    for (const ListedLeap& leap : leaps) {
        if (leap.tai_minus_utc <= 19) continue;
        ++after_1980;
        SCOPED_TRACE(leap.unix_seconds);
        EXPECT_EQ(calendar::gps_minus_utc(leap.unix_seconds), leap.tai_minus_utc - 19);
        EXPECT_EQ(calendar::gps_minus_utc(leap.unix_seconds - 1), leap.tai_minus_utc - 20);
        const calendar::CivilDate before = calendar::civil_from_days(leap.unix_seconds / 86400 - 1);
        EXPECT_TRUE(calendar::ends_with_leap_second(before.year, before.month, before.day));
    }
    EXPECT_EQ(after_1980, calendar::kLeapSecondsAfter.size()) << file;
}

TEST(LeapSeconds, TableIsTheListTzdataShips) {
    expect_table_matches(fs::path(ORBILINE_SOURCE_DIR) / "tests/data/leap-seconds.list");
}

TEST(LeapSeconds, TableIsTheSystemsList) {
    const fs::path system = "/usr/share/zoneinfo/leap-seconds.list";
    if (!fs::exists(system)) GTEST_SKIP() << "tzdata is not installed";
    expect_table_matches(system);
}

TEST(LeapSeconds, GpsReadingsBackToUtc) {
    const std::int64_t new_year_2017 = calendar::days_from_civil(2017, 1, 1) * 86400;
    // A receiver on GPS time reads 18 s ahead from 2017 on, 17 s in the second before.
    EXPECT_EQ(calendar::utc_of_gps_reading(new_year_2017 + 18), new_year_2017);
    EXPECT_EQ(calendar::utc_of_gps_reading(new_year_2017 + 16), new_year_2017 - 1);
    EXPECT_EQ(calendar::utc_of_gps_reading(calendar::days_from_civil(1980, 1, 6) * 86400),
              calendar::days_from_civil(1980, 1, 6) * 86400);
    EXPECT_FALSE(calendar::ends_with_leap_second(2016, 12, 30));
    EXPECT_FALSE(calendar::ends_with_leap_second(2023, 2, 29));
}

}  // namespace
}  // namespace orbiline
