/*
 * Draws a polar sky chart into the plot area and prints the precision readout below it. There are
 * two paths: one plots a single channel per call from the display fix, the other plots the whole
 * satellite list of the last report at once. Both turn elevation and azimuth into a pixel by the
 * same projection, then settle the precision class and print it. The marks go onto a frame that
 * must already be drawn; the views' digest and redraw flag carry between calls what the chart
 * shows and whether it is out of date.
 */
#include "satellites/sky_plot.h"

#include <cmath>

#include "base/numbers.h"
#include "canvas/view_area.h"
#include "satellites/channel_table.h"

namespace orbiline {

namespace {

constexpr int kCentreX = 200, kCentreY = 80;
constexpr double kHorizonRadius = 100;
constexpr double kHorizonRadiusY = 41.7;  // the horizon ring's height under the default aspect
constexpr int kChartColour = 3;
constexpr std::int16_t kInUse = 15;
constexpr int kOverDopIndex = 17;

void set_chart_viewport(const SatelliteFix& d) {
    d.screen.set_viewport(kPlotAreaX1, kPlotAreaY1, kPlotAreaX2, kPlotAreaY2);
}

void draw_chart_labels(const SatelliteFix& d) {
    print_line_at(d.screen, 5, 10, "Satellite Position");
    print_at(d.screen, 7, 30, "North");
    print_at(d.screen, 20, 30, "South");
    print_at(d.screen, 13, 15, "West");
    print_at(d.screen, 13, 47, "East");
}

void draw_chart_rings(const SatelliteFix& d) {
    Screen& s = d.screen;
    s.draw_circle(kCentreX, kCentreY, kHorizonRadius, kChartColour);
    s.draw_circle(kCentreX, kCentreY, 5, kChartColour);
    s.draw_line(200, 30, 200, 130, kChartColour);
    s.draw_line(80, 80, 320, 80, kChartColour);
    // The radius of a ring is the cosine of its elevation times the horizon's: 0.866 gives 86.6
    // for 30 degrees, 0.5 gives 50 for 60 degrees.
    for (float ring : d.views.ring_cosines)
        s.draw_circle(kCentreX, kCentreY, kHorizonRadius * ring, kChartColour);
}

// Remembers the place seen last; a change asks for a fresh chart at the next table update.
void note_place(const SatelliteFix& d, std::uint32_t& last, std::uint32_t key) {
    if (key == last) return;
    last = key;
    d.views.sky_redraw_needed = 1;
}

void choose_precision_labels(const SatelliteFix& d) {
    // An index outside 1 to 17 is written back to the shared fix state as 17, the "Over 100"
    // class.
    if (d.fix.dop_index > kOverDopIndex || d.fix.dop_index < 1) d.fix.dop_index = kOverDopIndex;
    const int given = d.display_fix.precision_kind;
    // Without a given kind the dimension decides: 3 gives 1 (HDOP), 4 gives 2 (PDOP), and any
    // other result falls back to 1.
    const int kind = given != 0 ? given : d.fix.fix_dimension - 2;
    d.views.dop_kind = static_cast<std::int16_t>(kind == 1 || kind == 2 ? kind : 1);
}

}  // namespace

void draw_sky_frame(const SatelliteFix& d) {
    // Zero marks the chart as empty, so the next report's satellites are plotted even if they have
    // not moved.
    d.views.report_sky_digest = 0;
    clear_view_area(d.screen);
    set_chart_viewport(d);
    draw_chart_labels(d);
    draw_chart_rings(d);
    d.screen.reset_viewport();
}

// k counts from 1. The caller must have set channel_state for this channel first, as it decides
// whether a mark is drawn. A changed place only raises the redraw flag; the old mark stays until
// the frame is drawn again.
void plot_satellite(const SatelliteFix& d, int k) {
    const DisplayChannel& channel = d.display_fix.channels[static_cast<std::size_t>(k - 1)];
    ChannelDisplay& seen = d.views.channels[k - 1];
    set_chart_viewport(d);
    note_place(d, seen.last_sky_key, channel.sky_key);
    const double azimuth = channel.sky_azimuth_deg * kDegreesToRadians;
    const double elevation = channel.sky_elevation_deg * kDegreesToRadians;
    // The zenith falls on the centre and the horizon on the outer ring: elevation 60, azimuth 90
    // gives 0.5, so x = 250 and y = 80.
    const double across = std::cos(elevation);
    const int x = to_int16(std::sin(azimuth) * across * kHorizonRadius + kCentreX);
    const int y = to_int16(kCentreY - std::cos(azimuth) * across * kHorizonRadiusY);
    if (d.views.channel_state == kInUse) d.screen.draw_circle(x, y, 10, kInUse);
    d.screen.reset_viewport();
    choose_precision_labels(d);
    show_precision(d);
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
        // Number and use are mixed in but signal strength is not, so a changing signal alone
        // causes no redraw.
        mix(static_cast<std::uint64_t>(s.prn) << 32 | static_cast<std::uint64_t>(s.used));
        // Adding 90 keeps the elevation from going negative before the shift; 45 and 180 pack as
        // 135 << 16 | 180.
        mix(static_cast<std::uint64_t>(s.elevation_deg + 90) << 16 |
            static_cast<std::uint64_t>(s.azimuth_deg));
    }
    return digest == 0 ? 1 : digest;
}

void mark_satellite(const SatelliteFix& d, const SatelliteReport& s) {
    // The cosine is the same for -30 and 30 degrees, so a satellite below the horizon would
    // otherwise appear as one above it.
    if (!s.has_elevation || !s.has_azimuth || s.elevation_deg < 0) return;
    const PixelPoint at = sky_place(s.elevation_deg, s.azimuth_deg);
    if (!s.used) {
        d.screen.draw_circle(at.x, at.y, 4, kInUse);
        return;
    }
    d.screen.draw_circle(at.x, at.y, 10, kInUse);
    d.screen.fill_box(at.x - 2, at.y - 1, at.x + 2, at.y + 1, kInUse);
}

}  // namespace

void plot_every_satellite(const SatelliteFix& d) {
    const FixReport& fix = d.epoch;
    SatelliteViews& views = d.views;
    // A report without a satellite list leaves the marks as they are; a list with no entries
    // clears them.
    if (fix.has_satellites) {
        const std::uint64_t digest = sky_digest(fix);
        if (digest != views.report_sky_digest) {
            // A zero digest means the frame is still empty and needs no clearing. The new digest
            // is stored afterwards because draw_sky_frame resets it.
            if (views.report_sky_digest != 0) draw_sky_frame(d);
            views.report_sky_digest = digest;
            set_chart_viewport(d);
            for (std::size_t k = 0; k < fix.satellite_count; ++k)
                mark_satellite(d, fix.satellites[k]);
            d.screen.reset_viewport();
        }
    }
    choose_precision_labels(d);
    show_precision(d);
}

void show_precision(const SatelliteFix& d) {
    const SatelliteViews& views = d.views;
    const int kind = views.dop_kind == 2 ? 2 : 1;
    // The range is checked again without changing the state, since this can be called on its own;
    // index 12 prints "13 - 15".
    const int index =
        d.fix.dop_index >= 1 && d.fix.dop_index <= kOverDopIndex ? d.fix.dop_index : kOverDopIndex;
    d.screen.set_cursor(23, 42);
    d.screen.print(views.dop_kind_labels[kind - 1]);
    d.screen.print_line(views.dop_labels[index - 1]);
}

}  // namespace orbiline
