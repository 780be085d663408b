// The report's UTC date and time of an instant, as the receiver sentence and gpsd set them:
// days before 1970, the last second of a day, a leap day, a fraction, and years out of range.
#include "fix/report_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace orbiline {
namespace {

struct TimeCase {
    std::int64_t seconds;
    double fraction;
    const char* utc;  // "none": nothing set
};

std::string time_of(const FixReport& f) {
    if (!f.has_time || !f.has_date) return "none";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%06.3f", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

class ReportTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReportTime, DateAndTimeOfTheInstant) {
    FixReport f;
    set_utc_time(f, GetParam().seconds, GetParam().fraction, 1980, 2099);
    EXPECT_EQ(time_of(f), GetParam().utc);
}

INSTANTIATE_TEST_SUITE_P(Instants, ReportTime,
                         ::testing::Values(TimeCase{315964800, 0, "1980-01-06 00:00:00.000"},
                                           TimeCase{951868799, 0.25, "2000-02-29 23:59:59.250"},
                                           TimeCase{1714564800, 0.999, "2024-05-01 12:00:00.999"},
                                           TimeCase{4102444799, 0, "2099-12-31 23:59:59.000"},
                                           TimeCase{4102444800, 0, "none"},  // 2100
                                           TimeCase{315532799, 0, "none"},   // 1979-12-31
                                           TimeCase{-1, 0, "none"}));

TEST(ReportTime, BeforeNineteenSeventyWithoutLimits) {
    FixReport f;
    ASSERT_TRUE(set_utc_time(f, -1));
    EXPECT_EQ(time_of(f), "1969-12-31 23:59:59.000");
}

}  // namespace
}  // namespace orbiline
