#include "satellites/sky_plot.h"

#include <cmath>

#include "console/numbers.h"
#include "control/program.h"
#include "satellites/channel_table.h"
#include "satellites/plot_area.h"

namespace orbiline {

namespace {

constexpr int kCentreX = 200, kCentreY = 80;
constexpr double kHorizonRadius = 100;
constexpr double kHorizonRadiusY = 41.7;  // the horizon ring's height under the default aspect
constexpr int kChartColour = 3;
constexpr std::int16_t kInUse = 15;
constexpr int kOverDopIndex = 17;

void set_chart_viewport(Program& p) {
    p.screen.set_viewport(kPlotAreaX1, kPlotAreaY1, kPlotAreaX2, kPlotAreaY2);
}

void draw_chart_labels(Program& p) {
    print_line_at(p, 5, 10, "Satellite Position");
    print_at(p, 7, 30, "North");
    print_at(p, 20, 30, "South");
    print_at(p, 13, 15, "West");
    print_at(p, 13, 47, "East");
}

void draw_chart_rings(Program& p) {
    Screen& s = p.screen;
    s.draw_circle(kCentreX, kCentreY, kHorizonRadius, kChartColour);
    s.draw_circle(kCentreX, kCentreY, 5, kChartColour);
    s.draw_line(200, 30, 200, 130, kChartColour);
    s.draw_line(80, 80, 320, 80, kChartColour);
    for (float ring : p.satellites.ring_cosines)
        s.draw_circle(kCentreX, kCentreY, kHorizonRadius * ring, kChartColour);
}

// Remembers the place seen last; a change asks for a fresh chart at the next table update.
void note_place(Program& p, std::uint32_t& last, std::uint32_t key) {
    if (key == last) return;
    last = key;
    p.satellites.sky_redraw_needed = 1;
}

void choose_precision_labels(Program& p) {
    if (p.fix.dop_index > kOverDopIndex || p.fix.dop_index < 1) p.fix.dop_index = kOverDopIndex;
    const int kind = p.fix.fix_dimension - 2;
    p.satellites.dop_kind = static_cast<std::int16_t>(kind == 1 || kind == 2 ? kind : 1);
}

}  // namespace

void toggle_sky_plot(Program& p) {
    p.key_events.disarm(9);
    p.key_events.disarm(4);
    toggle_view(p, p.satellites.sky_plot_shown, draw_sky_frame);
}

void draw_sky_frame(Program& p) {
    clear_view_area(p);
    set_chart_viewport(p);
    draw_chart_labels(p);
    draw_chart_rings(p);
    p.screen.reset_viewport();
}

void plot_satellite(Program& p, int k) {
    const DisplayChannel& channel = p.display_fix.channels[static_cast<std::size_t>(k - 1)];
    ChannelDisplay& seen = p.satellites.channels[k - 1];
    set_chart_viewport(p);
    note_place(p, seen.last_sky_key, channel.sky_key);
    const double azimuth = channel.sky_azimuth_deg * kDegreesToRadians;
    const double elevation = channel.sky_elevation_deg * kDegreesToRadians;
    const double across = std::cos(elevation);
    const int x = to_int16(std::sin(azimuth) * across * kHorizonRadius + kCentreX);
    const int y = to_int16(kCentreY - std::cos(azimuth) * across * kHorizonRadiusY);
    if (p.satellites.channel_state == kInUse) p.screen.draw_circle(x, y, 10, kInUse);
    p.screen.reset_viewport();
    choose_precision_labels(p);
    show_precision(p);
}

void show_precision(Program& p) {
    const SatelliteViews& views = p.satellites;
    const int kind = views.dop_kind == 2 ? 2 : 1;
    const int index =
        p.fix.dop_index >= 1 && p.fix.dop_index <= kOverDopIndex ? p.fix.dop_index : kOverDopIndex;
    p.screen.set_cursor(23, 42);
    p.screen.print(views.dop_kind_labels[kind - 1]);
    p.screen.print_line(views.dop_labels[index - 1]);
}

}  // namespace orbiline
