/*
 * Checks that opening a view takes the plot area from the one shown before, and that closing it
 * leaves the area redrawn without the old track. A ViewCase carries the toggle function, accessors
 * for the two shown flags and the other view's key, so the same two tests serve each pairing. The
 * closing test compares pixels with a second program on its own fake host, where only the grid and
 * marker are drawn.
 */
#include <gtest/gtest.h>

#include "canvas/view_area.h"
#include "control/program.h"
#include "control/views.h"
#include "plot/frame.h"
#include "support/fake_host.h"

namespace orbiline {
namespace {

// Returned by reference, so a test can set the flag as well as read it.
std::int16_t& sky_shown(Program& p) {
    return p.satellites.sky_plot_shown;
}
std::int16_t& page_shown(Program& p) {
    return p.page.waypoint_page_shown;
}
std::int16_t& receiver_shown(Program& p) {
    return p.receiver.receiver_page_shown;
}

// One of the views that take the plot area's place, and another one.
struct ViewCase {
    const char* what;
    void (*toggle)(Program&);
    std::int16_t& (*shown)(Program&);
    std::int16_t& (*other_shown)(Program&);
    int other_key;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.what;
}

class View : public ::testing::TestWithParam<ViewCase> {
  protected:
    View() {
        p.plot.origin_x = 250;
        p.plot.origin_y = 120;
    }
    FakeHost host;
    Program p{host};
};

TEST_P(View, OpeningTakesTheAreaAndDisarmsTheOtherKey) {
    const ViewCase& c = GetParam();
    c.other_shown(p) = 1;
    p.plot.cursor_shown = 1;
    p.key_events.arm(c.other_key);
    c.toggle(p);
    EXPECT_EQ(c.shown(p), 1);
    EXPECT_EQ(c.other_shown(p), 0);
    EXPECT_EQ(p.plot.cursor_shown, 0);
    EXPECT_EQ(p.key_events.state(c.other_key), KeyEvents::State::Disarmed);
}

TEST_P(View, ClosingLeavesOnlyTheGridAndTheReferenceMarker) {
    const ViewCase& c = GetParam();
    // With the area filled beforehand, whatever closing fails to clear differs from the expected
    // picture.
    p.screen.fill_box(kPlotAreaX1, kPlotAreaY1, kPlotAreaX2, kPlotAreaY2);  // the track before
    c.toggle(p);
    p.plot.cursor_shown = 1;
    c.toggle(p);
    EXPECT_EQ(c.shown(p), 0);
    EXPECT_EQ(p.plot.cursor_shown, 0);

    FakeHost other_host;
    Program expected(other_host);
    draw_plot_grid(expected.screen, expected.plot);
    expected.screen.draw_circle(250, 120, 3, 15);
    EXPECT_EQ(
        p.screen.save_block(kPlotAreaX1, kPlotAreaY1 + 1, kPlotAreaX2, kPlotAreaY2).pixels,
        expected.screen.save_block(kPlotAreaX1, kPlotAreaY1 + 1, kPlotAreaX2, kPlotAreaY2).pixels);
    // 253 is the centre 250 plus the radius 3, so two equally blank areas would not pass.
    EXPECT_TRUE(p.screen.pixel(253, 120));
}

INSTANTIATE_TEST_SUITE_P(
    Views, View,
    ::testing::Values(ViewCase{"SkyPlot", toggle_sky_plot, sky_shown, page_shown, 9},
                      ViewCase{"WaypointPage", toggle_waypoint_page, page_shown, sky_shown, 8},
                      ViewCase{"ReceiverPage", toggle_receiver_page, receiver_shown, page_shown, 9},
                      ViewCase{"SkyPlotOverReceiverPage", toggle_sky_plot, sky_shown,
                               receiver_shown, 4}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace orbiline
