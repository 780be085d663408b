// The position forms of the receiver page: UTM/UPS and MGRS against GeographicLib's own
// GeoConvert, the locator against the display's six-character one, and the degree texts.
#include "fix/position_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fix/fix_state.h"
#include "fix/grid_locator.h"
#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline {
namespace {

// The name is printed when a check fails; the coordinates are signed degrees, north and east
// positive.
struct Point {
    const char* where;
    double latitude, longitude;
};

// The four quarters, zone borders (and Norway's and Svalbard's wider zones), the equator and
// the antimeridian, and either side of the latitudes where UTM gives way to UPS.
const std::vector<Point> kPoints{
    {"Tokyo Station", 35.681236, 139.767125},
    {"Sydney", -33.868820, 151.209296},
    {"Rio de Janeiro", -22.906847, -43.172897},
    {"New York", 40.712776, -74.005974},
    {"west of 6E", 47.5, 5.999999},
    {"east of 6E", 47.5, 6.000001},
    {"Norway's 32V", 60.39, 5.32},
    {"Svalbard's 33X", 78.22, 15.65},
    {"equator south", -0.000001, 12.5},
    {"antimeridian", 51.0, 179.999999},
    {"UTM's north end", 83.999, -20.0},
    {"UPS north", 84.001, -20.0},
    {"near the north pole", 89.999, 45.0},
    {"UTM's south end", -79.999, 100.0},
    {"UPS south", -80.001, 100.0},
    {"south pole", -90.0, 0.0},
};

// GeoConvert's lines for the points, with `option` (-u UTM/UPS, -m MGRS) to the metre.
std::vector<std::string> geoconvert(const std::string& option) {
    testing::ScratchDirectory dir("orbiline-geoconvert");
    const auto input = dir.path() / "in.txt";
    {
        // The inner block closes the stream, so the points are written out before GeoConvert opens
        // the file.
        std::ofstream out(input);
        out << std::fixed;
        // The default six significant digits would cut 139.767125 to 139.767 and move the point by
        // several metres.
        out.precision(9);
        for (const Point& p : kPoints) out << p.latitude << ' ' << p.longitude << '\n';
    }
    // The shell is there for the redirection, as GeoConvert reads the points from its standard
    // input.
    const testing::RunResult r = testing::run_program(
        "/bin/sh", {"-c", "GeoConvert " + option + " -p 0 < " + input.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A difference is only noted here, so the caller must check the size again before it indexes
    // the lines.
    EXPECT_EQ(lines.size(), kPoints.size());
    return lines;
}

// GeoConvert writes MGRS in one piece, while the form sets its parts apart with blanks.
std::string without_blanks(std::string text) {
    std::erase(text, ' ');
    return text;
}

TEST(GridForms, AreGeoConvertsOwnInAllQuartersAtZoneBordersAndNearThePoles) {
    const std::vector<std::string> utm = geoconvert("-u"), mgrs = geoconvert("-m");
    ASSERT_EQ(utm.size(), kPoints.size());
    ASSERT_EQ(mgrs.size(), kPoints.size());
    GridForms forms;
    for (std::size_t k = 0; k < kPoints.size(); ++k) {
        const Point& p = kPoints[k];
        grid_forms(p.latitude, p.longitude, forms);
        ASSERT_TRUE(forms.valid) << p.where;
        EXPECT_EQ(forms.utm, utm[k]) << p.where;
        EXPECT_EQ(without_blanks(forms.mgrs), mgrs[k]) << p.where;
        // The limits differ: UPS begins above 84 north but already below 80 south. The points at
        // 83.999 and 84.001, and at -79.999 and -80.001, stand on either side of them.
        EXPECT_EQ(forms.polar, std::abs(p.latitude) > 84 || p.latitude < -80) << p.where;
    }
}

// Zone, square letters, easting and northing. In the polar case MGRS has 09639 where UPS has
// 2009640: MGRS cuts off what is below the metre, and the UPS text rounds it.
TEST(GridForms, WriteMgrsInItsFourParts) {
    GridForms forms;
    grid_forms(35.681236, 139.767125, forms);
    EXPECT_EQ(forms.mgrs, "54S UE 88435 49293");
    grid_forms(89.5, 10, forms);
    EXPECT_EQ(forms.mgrs, "Z AG 09639 45331");  // UPS: a zone of one letter
    EXPECT_EQ(forms.utm, "n 2009640 1945331");
}

TEST(GridForms, GiveNothingOutsideTheRanges) {
    GridForms forms;
    // NAN compares false with both limits, so a check that looks for values beyond them would let
    // it through.
    for (const auto& [lat, lon] : {std::pair{91.0, 0.0}, {0.0, 181.0}, {NAN, 0.0}}) {
        grid_forms(lat, lon, forms);
        EXPECT_FALSE(forms.valid);
        EXPECT_EQ(forms.utm, "");
        EXPECT_EQ(forms.mgrs, "");
    }
}

// Away from the locator's own borders, where the display's single precision decides otherwise.
TEST(Locator, EightCharactersBeginWithTheDisplaysSix) {
    // The points are picked by their place in kPoints, so an entry put in before them changes
    // which ones are tested.
    for (const Point& p :
         {kPoints[0], kPoints[1], kPoints[2], kPoints[3], kPoints[6], kPoints[7]}) {
        FixState fix;
        // Splits without rounding, so no carry can arise: 35.681236 gives 35, then 40 whole
        // minutes, and the remaining 52.45 seconds.
        const auto dms = [](double v, float& d, float& m, float& s) {
            const double a = std::abs(v);
            d = static_cast<float>(std::floor(a));
            m = static_cast<float>(std::floor((a - d) * 60));
            s = static_cast<float>((a - d) * 3600 - m * 60.0);
        };
        fix.lat_hemisphere = p.latitude < 0 ? "S" : "N";
        fix.lon_hemisphere = p.longitude < 0 ? "W" : "E";
        dms(p.latitude, fix.lat_degrees, fix.lat_minutes, fix.lat_seconds);
        dms(p.longitude, fix.lon_degrees, fix.lon_minutes, fix.lon_seconds);
        FormText<8> locator;
        maidenhead_locator(p.latitude, p.longitude, locator);
        EXPECT_EQ(std::string(locator.view().substr(0, 6)), compute_grid_locator(fix)) << p.where;
    }
}

// For Tokyo the last pair divides the subsquare VQ into tenths: 0.2055 of its width gives 2 and
// 0.3497 of its height gives 3. At 90, 180 the division would give an eighteenth field, S, which
// does not exist, so the corner is held in the last cell.
TEST(Locator, KnownLocatorsAndTheCorners) {
    const struct {
        double latitude, longitude;
        const char* locator;
    } cases[] = {{35.681236, 139.767125, "PM95VQ23"},
                 {0, 0, "JJ00AA00"},
                 {-90, -180, "AA00AA00"},
                 {90, 180, "RR99XX99"},
                 {41.714775, -72.727260, "FN31PR21"}};
    for (const auto& c : cases) {
        FormText<8> locator;
        maidenhead_locator(c.latitude, c.longitude, locator);
        EXPECT_EQ(locator.view(), c.locator) << c.latitude << ' ' << c.longitude;
    }
}

// 35.9999999 has 59.999994 minutes, which would print as 60.0000 and so carry into N36. The tiny
// west longitude keeps its minus and its W though its digits are all zero, unlike the display's
// position, which turns to E.
TEST(DegreeTexts, SignedDecimalsAndMinutesThatNeverReachSixty) {
    const struct {
        double latitude, longitude;
        const char* decimal;
        const char* minutes;
    } cases[] = {
        {35.681236, 139.767125, "35.681236 139.767125", "N35 40.8742 E139 46.0275"},
        {-33.86882, -151.209296, "-33.868820 -151.209296", "S33 52.1292 W151 12.5578"},
        {35.9999999, -0.0000001, "36.000000 -0.000000", "N36 00.0000 W000 00.0000"},
        {-89.5, 179.99999, "-89.500000 179.999990", "S89 30.0000 E179 59.9994"},
    };
    for (const auto& c : cases) {
        FormText<32> text;
        decimal_degrees_text(c.latitude, c.longitude, text);
        EXPECT_EQ(text.view(), c.decimal);
        degrees_minutes_text(c.latitude, c.longitude, text);
        EXPECT_EQ(text.view(), c.minutes);
    }
}

}  // namespace
}  // namespace orbiline
