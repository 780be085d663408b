/*
 * Drives the waypoint page with typed keys and reads the outcome back from the screen's text and
 * pixels. Keys enter through the fake host, p.pump() passes them on, and update_waypoint_page
 * takes one and rewrites the values. The choice is held in p.page.selected_waypoint, where 0 means
 * none and other values are entry numbers. A pixel set by hand in the plot area tells a full
 * redraw from a mere rewrite of the values. Two tests at the end build their own program, for an
 * empty table and for coordinates cut short.
 */
#include "waypoints/waypoint_page.h"

#include <gtest/gtest.h>

#include <string>

#include "control/program.h"
#include "control/views.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

// Five waypoints loaded and the page shown.
class WaypointPageTest : public ::testing::Test {
  protected:
    WaypointPageTest() {
        const char* names[] = {"ALPHA", "BRAVO", "CHARLIE-ONE", "DELTA", "ECHO"};
        for (int n = 1; n <= 5; ++n) {
            Waypoint& w = p.waypoints.entry(n);
            w.name = names[n - 1];
            // For n = 3 the texts are N3543123 and E13975123. The second has 75 in the minutes,
            // and the page is expected to show it unchanged.
            w.latitude_text = "N354" + std::to_string(n) + "123";
            w.longitude_text = "E139" + std::to_string(n + 4) + "5123";
        }
        // Set by hand because no file is loaded; it decides which letters are valid, here A to E.
        p.waypoints.count = 5;
        // The present position, 35:40:00 north and 139:45:00 east, as 128400 and 503100 seconds of
        // arc.
        p.fix.lat_total_seconds = 35 * 3600 + 40 * 60;
        p.fix.lon_total_seconds = 139 * 3600 + 45 * 60;
        p.plot.metres_per_second_lat = 30.8;
        p.plot.metres_per_second_lon = 25.1;
        // Comes last because the names are drawn at this point, without waiting for an update.
        toggle_waypoint_page(p);
    }
    // The user types keys, then a sentence arrives.
    void type_then_refresh(std::string_view keys) {
        host.type(keys);
        p.pump();
        update_waypoint_page(p);
    }
    // For function and arrow keys, which a string of characters cannot express.
    void press_then_refresh(const Key& key) {
        host.press(key);
        p.pump();
        update_waypoint_page(p);
    }
    // A pixel inside the plot area that only a redraw of the page clears.
    void mark_area() { p.screen.set_point(400, 150); }
    bool area_marked() const { return p.screen.pixel(400, 150); }
    // Fourteen cells: three blanks, then up to eleven characters of the name, as CHARLIE-ONE fills
    // them.
    std::string shown_name() const { return p.screen.read_text(9, 36, 14); }

    FakeHost host;
    Program p{host};
};

TEST_F(WaypointPageTest, ShowsTheLayoutWithTheNamesUnderTheirLetters) {
    const Screen& s = p.screen;
    EXPECT_EQ(s.read_text(5, 10, 22), "WayPoint Information  ");
    EXPECT_EQ(s.read_text(6, 10, 46), "         < CAUTION! Don't USE for Navigation.>");
    EXPECT_EQ(s.read_text(7, 17, 7), "Forward");
    EXPECT_EQ(s.read_text(8, 34, 23), "-----  Point Name -----");
    EXPECT_EQ(s.read_text(10, 34, 23), "-----  Latitude   -----");
    EXPECT_EQ(s.read_text(12, 34, 23), "-----  Longitude  -----");
    EXPECT_EQ(s.read_text(14, 34, 23), "-----  Distance   -----");
    EXPECT_EQ(s.read_text(21, 10, 18), "< WayPoint Entry >");
    // Each name gets six cells, so CHARLIE-ONE is cut to CHARLI, and shorter ones are padded to
    // keep the columns nine cells apart.
    EXPECT_EQ(s.read_text(22, 10, 44), "A:ALPHA  B:BRAVO  C:CHARLI D:DELTA  E:ECHO  ");
    EXPECT_EQ(s.read_text(23, 10, 44), "F:       G:       H:       I:       J:      ");
    EXPECT_EQ(p.page.waypoint_page_shown, 1);
}

TEST_F(WaypointPageTest, LetterSelectsAndShowsThePointAtOnce) {
    mark_area();
    // A lower-case letter counts like its capital.
    type_then_refresh("c");
    EXPECT_EQ(p.page.selected_waypoint, 3);
    EXPECT_FALSE(area_marked());  // the page was redrawn
    EXPECT_EQ(shown_name(), "   CHARLIE-ONE");
    EXPECT_EQ(p.screen.read_text(11, 39, 12), "N 35:43:12.3");
    EXPECT_EQ(p.screen.read_text(13, 39, 12), "E139:75:12.3");
    EXPECT_EQ(p.screen.read_text(19, 10, 10), "Direction=");
    // Latitude differs by 192.3 seconds, times 30.8 gives 5923 m; longitude by 1812.3 seconds,
    // times 25.1 gives 45489 m. The root of the summed squares is 45873 m, shown as 45.87 km.
    EXPECT_EQ(p.screen.read_text(15, 40, 10), "  45.87 km");

    mark_area();
    update_waypoint_page(p);  // later sentences only rewrite the values
    EXPECT_TRUE(area_marked());
    EXPECT_EQ(shown_name(), "   CHARLIE-ONE");
}

// Keys that are no valid choice with five points: the selection stays, nothing is redrawn.
struct BadKeyCase {
    const char* what;
    Key key;
};

void PrintTo(const BadKeyCase& c, std::ostream* os) {
    *os << c.what;
}

class BadKey : public WaypointPageTest, public ::testing::WithParamInterface<BadKeyCase> {};

TEST_P(BadKey, LeavesTheSelectionAndThePage) {
    // A valid choice comes first, so that an unchanged selection can be told from one that was
    // never made.
    type_then_refresh("B");
    ASSERT_EQ(p.page.selected_waypoint, 2);
    mark_area();
    press_then_refresh(GetParam().key);
    EXPECT_EQ(p.page.selected_waypoint, 2);
    EXPECT_TRUE(area_marked());
    EXPECT_EQ(shown_name(), "   BRAVO      ");
    EXPECT_FALSE(p.keyboard.has_key());  // the key was read all the same
}

// With five points, G and J are letters without an entry, and the rest are no letters at all. The
// byte E9 is negative where char is signed, so it also tries the lower end of the range check.
INSTANTIATE_TEST_SUITE_P(Keys, BadKey,
                         ::testing::Values(BadKeyCase{"AboveCount", Key::character('G')},
                                           BadKeyCase{"LastLetter", Key::character('j')},
                                           BadKeyCase{"Digit", Key::character('5')},
                                           BadKeyCase{"Blank", Key::character(' ')},
                                           BadKeyCase{"FunctionKey", Key::function(4)},
                                           BadKeyCase{"Arrow", Key::special(kScanUp)},
                                           BadKeyCase{"HighByte", Key::character('\xE9')}),
                         [](const auto& info) { return info.param.what; });

TEST_F(WaypointPageTest, AtSignClearsAndAnInvalidKeyRestoresTheChoiceBefore) {
    type_then_refresh("C");
    mark_area();
    type_then_refresh("@");
    EXPECT_EQ(p.page.selected_waypoint, 0);
    EXPECT_FALSE(area_marked());
    EXPECT_EQ(shown_name(), std::string(14, ' '));
    update_waypoint_page(p);
    EXPECT_EQ(p.screen.read_text(11, 39, 12), std::string(12, ' '));

    // The choice made before the @ is remembered: C gave 3, @ gave 0, and Z, which names no entry,
    // brings 3 back.
    type_then_refresh("Z");
    EXPECT_EQ(p.page.selected_waypoint, 3);
    EXPECT_EQ(shown_name(), "   CHARLIE-ONE");
}

TEST_F(WaypointPageTest, OneKeyPerSentence) {
    // One pump delivers both keys, but an update reads only one; B waits in the keyboard until the
    // next.
    type_then_refresh("AB");
    EXPECT_EQ(p.page.selected_waypoint, 1);
    update_waypoint_page(p);
    EXPECT_EQ(p.page.selected_waypoint, 2);
}

TEST_F(WaypointPageTest, SelectionSurvivesClosingAndReopening) {
    type_then_refresh("D");
    toggle_waypoint_page(p);
    toggle_waypoint_page(p);
    // Reopening draws the page without the values; the kept selection shows again at the next
    // update.
    EXPECT_EQ(shown_name(), std::string(14, ' '));
    update_waypoint_page(p);
    EXPECT_EQ(shown_name(), "   DELTA      ");
}

TEST(WaypointPageEmpty, TenEmptyNamesAndNoKeyIsRead) {
    FakeHost host;
    Program p(host);
    toggle_waypoint_page(p);
    EXPECT_EQ(p.screen.read_text(22, 10, 44), "A:       B:       C:       D:       E:      ");
    host.type("A");
    p.pump();
    update_waypoint_page(p);
    EXPECT_EQ(p.page.selected_waypoint, 0);
    // With no waypoints the key stays in the keyboard, unlike an invalid key on a filled page,
    // which is consumed.
    EXPECT_TRUE(p.keyboard.has_key());
}

// The separators are written even where digits run out. N354 gives degrees 35, minutes 4 and no
// seconds, hence 35:4:. and E1 leaves just 1::. after its letter. Blanks fill the rest of the
// twelve cells, which would wipe a longer text shown before.
TEST(CoordinateTexts, ShortTextsLeaveOutWhatIsMissing) {
    FakeHost host;
    Program p(host);
    Waypoint& w = p.waypoints.entry(1);
    w.name = "SHORT";
    w.latitude_text = "N354";
    w.longitude_text = "E1";
    p.waypoints.count = 1;
    p.page.selected_waypoint = 1;
    update_waypoint_page(p);
    EXPECT_EQ(p.screen.read_text(11, 39, 12), "N 35:4:.    ");
    EXPECT_EQ(p.screen.read_text(13, 39, 12), "E1::.       ");
}

}  // namespace
}  // namespace orbiline
