// Dates and times through the real program, from NMEA replays: the date row in UTC at start and
// in the machine's local time after F7 (with its zone's abbreviation), a receiver that sends no
// date, 29 February only in leap years, and a leap second in the GPX track.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>

#include "support/files.h"
#include "support/gpx_check.h"
#include "support/run_binary.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

namespace fs = std::filesystem;

std::string nmea(const std::string& body) {
    return testing::nmea_sentence(body) + "\r\n";
}

// One epoch: RMC (with its date, when given) and GGA at hhmmss.
std::string epoch(const std::string& hhmmss, const std::string& ddmmyy) {
    std::string text;
    if (!ddmmyy.empty())
        text +=
            nmea("GPRMC," + hhmmss + ".00,A,3540.2050,N,13945.2050,E,30.0,90.0," + ddmmyy + ",,,A");
    text += nmea("GPGGA," + hhmmss + ".00,3540.2050,N,13945.2050,E,1,08,0.9,45.0,M,39.0,M,,");
    return text;
}

class CalendarRun : public ::testing::Test {
  protected:
    void write(const std::string& text) {
        std::ofstream(dir / "in.nmea", std::ios::binary) << text;
    }
    // The date row (row 2) at the end of a headless replay, with TZ set to tz.
    // Columns 1 to 39: the grid locator follows at 40.
    std::string date_row(const std::string& keys, const std::string& tz = "UTC0") {
        const auto r = run({"--keys", keys, "--text", "out.txt"}, tz);
        EXPECT_EQ(r.status, 0) << r.err;
        std::istringstream rows(testing::read_file(dir / "out.txt"));
        std::string row;
        std::getline(rows, row);
        std::getline(rows, row);
        return row.substr(0, 39);
    }
    testing::RunResult run(std::vector<std::string> extra, const std::string& tz = "UTC0") {
        std::vector<std::string> args{"--headless", "--mode",  "0",       "--file",
                                      "in.nmea",    "--start", "259,112", "--plot-mode",
                                      "0",          "--scale", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        return testing::run_program(testing::built_program("orbiline"), args, dir.string(),
                                    {{"GPS", ""}, {"ASP", ""}, {"SPD", ""}, {"TZ", tz}});
    }
    testing::ScratchDirectory scratch{"orbiline-calendar"};
    const fs::path& dir = scratch.path();
};

// UTC at start; F7 gives the zone TZ names (POSIX rules, so no zone files are needed), summer
// time included, with the date and weekday of that zone and its abbreviation where the three
// columns before the grid locator hold it ("Loc" where not); F7 again gives UTC back.
TEST_F(CalendarRun, UtcAtStartAndTheMachinesLocalTimeAfterF7) {
    write(epoch("223000", "300626") + epoch("223001", "300626") + epoch("223002", "300626"));
    struct Case {
        const char* keys;
        const char* tz;
        const char* row;
    };
    const Case cases[] = {
        {"", "JST-9", "DATE..TIME=26/06/30 (TUE) 22:30:02 UTC "},
        {"at:1 F7", "JST-9", "DATE..TIME=26/07/01 (WED) 07:30:02 JST "},
        {"at:1 F7", "EST5EDT,M3.2.0,M11.1.0", "DATE..TIME=26/06/30 (TUE) 18:30:02 EDT "},
        {"at:1 F7", "AEST-10AEDT,M10.1.0,M4.1.0/3", "DATE..TIME=26/07/01 (WED) 08:30:02 Loc "},
        {"at:1 F7", "<+0530>-5:30", "DATE..TIME=26/07/01 (WED) 04:00:02 Loc "},
        {"at:1 F7 at:2 F7", "JST-9", "DATE..TIME=26/06/30 (TUE) 22:30:02 UTC "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " TZ=" + c.tz);
        EXPECT_EQ(date_row(c.keys, c.tz), c.row);
    }
}

// A receiver that sends GGA alone has no date: the date is unknown, before 15:00 UTC as after
// (in Japan time that is the next day), and in local time too; the time is shown as it came.
TEST_F(CalendarRun, WithoutADateTheDateIsUnknownAtEveryHour) {
    for (const char* time : {"143000", "163000"}) {
        for (const char* keys : {"", "at:1 F7"}) {
            SCOPED_TRACE(std::string(time) + " " + keys);
            write(epoch(time, "") + epoch(std::string(time, 5) + "1", ""));
            const std::string expected =
                std::string("DATE..TIME=--/--/-- (---) ") + std::string(time, 2) + ":30:01 UTC ";
            EXPECT_EQ(date_row(keys, "JST-9"), expected);
        }
    }
}

// The track's times: 29 February of a common year is no date (that RMC gives no point with
// it), of a leap year it is; the leap second at the end of 2016 is written as the last
// millisecond before it, since xs:dateTime has no 60th second; the file passes the schema.
TEST_F(CalendarRun, GpxTimesAreValidDates) {
    write(epoch("120000", "280223") + epoch("120001", "290223") + epoch("120002", "290224") +
          epoch("235959", "311216") + epoch("235960", "311216") + epoch("000000", "010117"));
    const auto r = run({"--gpx", "t.gpx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(testing::gpx_schema_errors(dir / "t.gpx"), "");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((dir / "t.gpx").c_str()));
    std::vector<std::string> times;
    for (auto seg : doc.child("gpx").child("trk").children("trkseg"))
        for (auto p : seg.children("trkpt")) times.push_back(p.child_value("time"));
    for (const std::string& t : times) EXPECT_EQ(t.find("2023-02-29"), std::string::npos) << t;
    auto has = [&](const std::string& t) {
        return std::find(times.begin(), times.end(), t) != times.end();
    };
    EXPECT_TRUE(has("2023-02-28T12:00:00Z"));
    EXPECT_TRUE(has("2024-02-29T12:00:02Z"));
    EXPECT_TRUE(has("2016-12-31T23:59:59Z"));
    EXPECT_TRUE(has("2016-12-31T23:59:59.999Z"));
    EXPECT_TRUE(has("2017-01-01T00:00:00Z"));
}

}  // namespace
}  // namespace orbiline
