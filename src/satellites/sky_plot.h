// The sky plot (F8) in the plot area: a polar chart of the sky, north up, horizon as the outer
// ring, with every satellite whose channel is "in USE" as a small circle (for a receiver of
// today every satellite in view, those used told apart), and the precision readout ("HDOP = "
// or "PDOP = " with its class) under it.
// Chart drawing happens inside the viewport of the plot area, relative to its corner; the chart
// centre is (200, 80). The chart is redrawn whole, before the next table update, only when a
// channel's elevation or azimuth changes (sky_redraw_needed). Opening and closing the chart, and
// which view has the plot area, is the main cycle's (F8 closes the waypoint page and the
// receiver page, and disarms F9 and F4).
#pragma once
#include "satellites/satellite_fix.h"

namespace orbiline {

// Clears the plot area and draws the empty chart with its labels.
void draw_sky_frame(const SatelliteFix& satellites);
// Channel k's satellite (drawn when channel_state is 15), then the precision readout.
void plot_satellite(const SatelliteFix& satellites, int k);
// For a receiver of today (NMEA, gpsd): every satellite of the fix with a place, a large circle
// with a dot for one used in the fix, a small circle for the others, and the precision readout.
// The chart is drawn again only when a satellite came, went, moved or changed its use.
void plot_every_satellite(const SatelliteFix& satellites);
void show_precision(const SatelliteFix& satellites);

}  // namespace orbiline
