#include "satellites/sky_plot.h"

#include <cmath>

#include "base/numbers.h"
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
    const int given = p.display_fix.precision_kind;
    const int kind = given != 0 ? given : p.fix.fix_dimension - 2;
    p.satellites.dop_kind = static_cast<std::int16_t>(kind == 1 || kind == 2 ? kind : 1);
}

}  // namespace

void toggle_sky_plot(Program& p) {
    p.key_events.disarm(9);
    p.key_events.disarm(4);
    toggle_view(p, p.satellites.sky_plot_shown, draw_sky_frame);
}

void draw_sky_frame(Program& p) {
    p.satellites.report_sky_digest = 0;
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

namespace {

// The place of a satellite on the chart, inside the chart's viewport.
PixelPoint sky_place(double elevation_deg, double azimuth_deg) {
    const double azimuth = azimuth_deg * kDegreesToRadians;
    const double across = std::cos(elevation_deg * kDegreesToRadians);
    return {to_int16(std::sin(azimuth) * across * kHorizonRadius + kCentreX),
            to_int16(kCentreY - std::cos(azimuth) * across * kHorizonRadiusY)};
}

std::uint64_t sky_digest(const FixReport& fix) {
    std::uint64_t digest = 1469598103934665603ull;  // FNV-1a over the satellites' places
    const auto mix = [&digest](std::uint64_t v) { digest = (digest ^ v) * 1099511628211ull; };
    for (std::size_t k = 0; k < fix.satellite_count; ++k) {
        const SatelliteReport& s = fix.satellites[k];
        if (!s.has_elevation || !s.has_azimuth) continue;
        mix(static_cast<std::uint64_t>(s.prn) << 32 | static_cast<std::uint64_t>(s.used));
        mix(static_cast<std::uint64_t>(s.elevation_deg + 90) << 16 |
            static_cast<std::uint64_t>(s.azimuth_deg));
    }
    return digest == 0 ? 1 : digest;
}

void mark_satellite(Program& p, const SatelliteReport& s) {
    if (!s.has_elevation || !s.has_azimuth || s.elevation_deg < 0) return;
    const PixelPoint at = sky_place(s.elevation_deg, s.azimuth_deg);
    if (!s.used) {
        p.screen.draw_circle(at.x, at.y, 4, kInUse);
        return;
    }
    p.screen.draw_circle(at.x, at.y, 10, kInUse);
    p.screen.fill_box(at.x - 2, at.y - 1, at.x + 2, at.y + 1, kInUse);
}

}  // namespace

void plot_every_satellite(Program& p) {
    const FixReport& fix = p.reception.epoch;
    SatelliteViews& views = p.satellites;
    if (fix.has_satellites) {
        const std::uint64_t digest = sky_digest(fix);
        if (digest != views.report_sky_digest) {
            if (views.report_sky_digest != 0) draw_sky_frame(p);
            views.report_sky_digest = digest;
            set_chart_viewport(p);
            for (std::size_t k = 0; k < fix.satellite_count; ++k)
                mark_satellite(p, fix.satellites[k]);
            p.screen.reset_viewport();
        }
    }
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
