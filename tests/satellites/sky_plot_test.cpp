#include "satellites/sky_plot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/program.h"
#include "control/views.h"
#include "satellites/channel_table.h"
#include "support/fake_host.h"
#include "support/sentences.h"

namespace orbiline {
namespace {

using orbiline::testing::make_sentence;
using orbiline::testing::SentenceParts;

constexpr int kAreaX = 56, kAreaY = 25;

// The chart area above the precision readout, as pixels.
std::vector<std::uint8_t> chart_pixels(const Program& p) {
    return p.screen.save_block(kAreaX, kAreaY, 462, 175).pixels;
}

// An empty chart with in-use circles at the given chart positions, drawn the plain way.
std::vector<std::uint8_t> expected_chart(const std::vector<PixelPoint>& circles) {
    FakeHost host;
    Program q(host);
    draw_sky_frame(satellite_fix_of(q));
    for (const PixelPoint& c : circles) q.screen.draw_circle(kAreaX + c.x, kAreaY + c.y, 10, 15);
    return chart_pixels(q);
}

// Lit pixels of the chart area, as a bounding box.
struct Extent {
    int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1;
};
Extent lit_extent(const Program& p) {
    Extent e;
    for (int y = kAreaY; y <= 175; ++y)
        for (int x = kAreaX; x <= 462; ++x)
            if (p.screen.pixel(x, y)) {
                e.x1 = std::min(e.x1, x), e.x2 = std::max(e.x2, x);
                e.y1 = std::min(e.y1, y), e.y2 = std::max(e.y2, y);
            }
    return e;
}

class SkyPlot : public ::testing::Test {
  protected:
    void receive(const SentenceParts& parts) {
        p.current_line = make_sentence(parts);
        read_receiver_sentence(p);
        update_satellite_table(satellite_fix_of(p), p.key_events);
    }
    FakeHost host;
    Program p{host};
};

struct PositionCase {
    const char* what;
    char elevation, azimuth;
    int x, y;  // the circle's centre, relative to the chart corner
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.what;
}

class Position : public SkyPlot, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(Position, InUseSatelliteIsCircledAtItsPlace) {
    const PositionCase& c = GetParam();
    p.fields.set(11, std::string("C") + c.elevation + c.azimuth + "FM");
    decode_receiver_sentence(p.fields, p.display_fix);
    p.satellites.channel_state = 15;
    plot_satellite(satellite_fix_of(p),
                   1);  // on an empty screen: only the circle is in the chart area
    const Extent e = lit_extent(p);
    EXPECT_EQ(e.x1, kAreaX + c.x - 10);
    EXPECT_EQ(e.x2, kAreaX + c.x + 10);
    EXPECT_EQ((e.y1 + e.y2) / 2, kAreaY + c.y);
    EXPECT_EQ(e.y1 + e.y2, 2 * (kAreaY + c.y));  // symmetric about its centre row
}

INSTANTIATE_TEST_SUITE_P(Angles, Position,
                         ::testing::Values(PositionCase{"EastHorizon", 'A', 'J', 300, 80},
                                           PositionCase{"Zenith", 'J', 'A', 200, 80},
                                           PositionCase{"South30", 'D', 'S', 200, 116},
                                           PositionCase{"NorthWest60", 'G', 'b', 183, 60},
                                           PositionCase{"NorthHorizon", 'A', 'A', 200, 38},
                                           PositionCase{"NegativeElevation", 'd', 'J', 287, 80}),
                         [](const auto& info) { return info.param.what; });

TEST_F(SkyPlot, OnlyInUseChannelsAreCircledAndUnknownStatesInherit) {
    toggle_sky_plot(p);
    SentenceParts parts;
    parts.channels = {"CAJFM",   // in USE: east point
                      "DJAGM",   // unknown state after an in-use channel: circled at the zenith
                      "EDSBM",   // LOCK
                      "FGbCM",   // Will
                      "GAADM",   // HOLD
                      "HAAEM",   // HELTH
                      "IAA5M",   // below "A": keeps HELTH
                      "JGbFM"};  // in USE
    receive(parts);
    EXPECT_EQ(chart_pixels(p), expected_chart({{300, 80}, {200, 80}, {183, 60}}));
}

TEST_F(SkyPlot, ChangedLetterRedrawsTheChartAtTheNextUpdate) {
    toggle_sky_plot(p);
    SentenceParts parts;
    for (auto& f : parts.channels) f = "AAABM";
    parts.channels[0] = "CAJFM";
    receive(parts);
    EXPECT_EQ(p.satellites.sky_redraw_needed, 1);  // the letters seen first
    receive(parts);
    EXPECT_EQ(p.satellites.sky_redraw_needed, 0);
    EXPECT_EQ(chart_pixels(p), expected_chart({{300, 80}}));

    parts.channels[0] = "CJAFM";  // the satellite moves to the zenith
    receive(parts);
    EXPECT_EQ(p.satellites.sky_redraw_needed, 1);
    EXPECT_EQ(chart_pixels(p), expected_chart({{300, 80}, {200, 80}}));  // the old one stays
    receive(parts);
    EXPECT_EQ(p.satellites.sky_redraw_needed, 0);
    EXPECT_EQ(chart_pixels(p), expected_chart({{200, 80}}));
}

struct PrecisionCase {
    std::int16_t dimension, dop_index;
    const char* readout;
};

class Precision : public SkyPlot, public ::testing::WithParamInterface<PrecisionCase> {};

TEST_P(Precision, ReadoutFollowsDimensionAndClass) {
    p.fix.fix_dimension = GetParam().dimension;
    p.fix.dop_index = GetParam().dop_index;
    p.fields.set(11, "AAAAA");
    decode_receiver_sentence(p.fields, p.display_fix);
    plot_satellite(satellite_fix_of(p), 1);
    EXPECT_EQ(p.screen.read_text(23, 42, 15), GetParam().readout);
    EXPECT_GE(p.fix.dop_index, 1);
    EXPECT_LE(p.fix.dop_index, 17);
}

INSTANTIATE_TEST_SUITE_P(Readouts, Precision,
                         ::testing::Values(PrecisionCase{4, 11, "PDOP = 11 - 12 "},
                                           PrecisionCase{3, 1, "HDOP =  1      "},
                                           PrecisionCase{0, 5, "HDOP =  5      "},
                                           PrecisionCase{2, 16, "HDOP = 51 - 99 "},
                                           PrecisionCase{9, 10, "HDOP = 10      "},
                                           PrecisionCase{4, 0, "PDOP = Over 100"},
                                           PrecisionCase{3, 20, "HDOP = Over 100"},
                                           PrecisionCase{4, -3, "PDOP = Over 100"}));

TEST_F(SkyPlot, OpeningDrawsTheEmptyChartAndClosesTheWaypointPage) {
    p.page.waypoint_page_shown = 1;
    p.plot.cursor_shown = 1;
    p.key_events.arm(9);
    p.screen.fill_box(100, 150, 200, 170);  // track pixels under the chart
    toggle_sky_plot(p);
    EXPECT_EQ(p.satellites.sky_plot_shown, 1);
    EXPECT_EQ(p.page.waypoint_page_shown, 0);
    EXPECT_EQ(p.plot.cursor_shown, 0);
    EXPECT_EQ(p.key_events.state(9), KeyEvents::State::Disarmed);
    EXPECT_EQ(p.screen.read_text(5, 10, 18), "Satellite Position");
    // the north-south axis runs into the cell of the "t" of both labels
    EXPECT_EQ(p.screen.read_text(7, 30, 3) + p.screen.read_text(7, 34, 1), "Norh");
    EXPECT_EQ(p.screen.read_text(20, 30, 3) + p.screen.read_text(20, 34, 1), "Souh");
    EXPECT_EQ(p.screen.read_text(13, 15, 4), "West");
    EXPECT_EQ(p.screen.read_text(13, 47, 4), "East");
    EXPECT_FALSE(p.screen.pixel(150, 160));
    // the axes and the zenith mark
    EXPECT_TRUE(p.screen.pixel(kAreaX + 80, kAreaY + 80));
    EXPECT_TRUE(p.screen.pixel(kAreaX + 200, kAreaY + 30));
    EXPECT_TRUE(p.screen.pixel(kAreaX + 205, kAreaY + 80));
    EXPECT_FALSE(p.screen.pixel(kAreaX + 79, kAreaY + 80));
}

}  // namespace
}  // namespace orbiline

namespace orbiline {
namespace {

// A receiver of today: every satellite with a place is marked, used ones with a dot inside a
// large circle, the others with a small circle; one without a place is not marked. At 45
// degrees of elevation, between the chart's rings, a satellite north-east of the centre is at
// (250, 59), one south-east at (250, 101).
class EverySatellite : public ::testing::Test {
  protected:
    EverySatellite() {
        p.reception.fix_from_report = true;
        FixReport& f = p.reception.epoch;
        f.has_satellites = true;
        f.satellite_count = 3;
        place(0, 5, 45, 45, true);
        place(1, 303, 45, 135, false);
        f.satellites[2].prn = 20;  // in view, no place
        toggle_sky_plot(p);
        plot_every_satellite(satellite_fix_of(p));
    }
    void place(std::size_t k, int prn, int elevation, int azimuth, bool used) {
        SatelliteReport& s = p.reception.epoch.satellites[k];
        s.prn = static_cast<std::int16_t>(prn);
        s.has_elevation = s.has_azimuth = true;
        s.elevation_deg = static_cast<std::int16_t>(elevation);
        s.azimuth_deg = static_cast<std::int16_t>(azimuth);
        s.used = used;
    }
    bool lit(int x, int y) const { return p.screen.pixel(kAreaX + x, kAreaY + y); }
    // A pixel lit on the row y between x1 and x2.
    bool any_lit(int x1, int x2, int y) const {
        for (int x = x1; x <= x2; ++x)
            if (lit(x, y)) return true;
        return false;
    }

    FakeHost host;
    Program p{host};
};

TEST_F(EverySatellite, UsedOnesAreToldApart) {
    EXPECT_TRUE(lit(250, 59));             // the used one's dot
    EXPECT_TRUE(any_lit(258, 262, 59));    // and its large ring
    EXPECT_FALSE(lit(250, 101));           // the other: no dot
    EXPECT_TRUE(any_lit(253, 255, 101));   // a small ring
    EXPECT_FALSE(any_lit(257, 265, 101));  // not a large one
}

TEST_F(EverySatellite, ChartIsDrawnAgainOnlyWhenTheSkyChanges) {
    p.screen.set_point(kAreaX + 250, kAreaY + 120);  // a pixel only a fresh chart clears
    plot_every_satellite(satellite_fix_of(p));
    EXPECT_TRUE(lit(250, 120));
    p.reception.epoch.satellites[1].used = true;
    plot_every_satellite(satellite_fix_of(p));
    EXPECT_FALSE(lit(250, 120));
    EXPECT_TRUE(lit(250, 101));  // now used: a dot
}

// The receiver sentence's sky is its channels' alone, as it always was.
TEST_F(EverySatellite, TheReceiverSentenceKeepsItsChannels) {
    const auto channels_only = [](Program& q) {
        q.current_line = testing::make_sentence();
        read_receiver_sentence(q);
        if (q.satellites.sky_plot_shown == 0) toggle_sky_plot(q);
        draw_sky_frame(satellite_fix_of(q));
        update_satellite_table(satellite_fix_of(q), q.key_events);
        return chart_pixels(q);
    };
    FakeHost other_host;
    Program other{other_host};
    EXPECT_EQ(channels_only(p), channels_only(other));
}

}  // namespace
}  // namespace orbiline
