// The main cycle's hand-on to the views: each view gets from the Program the pieces it reads
// and writes (the *_of functions), and the Program-wide steps the cycle, the start-up and the
// function keys call are here under the views' own operation names. Which view has the plot
// area is decided here too: the sky plot (F8), the waypoint page (F9) and the receiver page
// (F4) take it in turn from the track plot; opening one closes the others, closing it gives the
// area back to the track.
#pragma once
#include "control/program.h"
#include "plot/track.h"
#include "satellites/receiver_page.h"
#include "satellites/satellite_fix.h"
#include "waypoints/navigation.h"

namespace orbiline {

TrackPlot track_plot_of(Program& p);
SatelliteFix satellite_fix_of(Program& p);
ReceiverPageView receiver_page_of(Program& p);
WaypointView waypoint_view_of(Program& p);

// True while the sky plot, the waypoint page or the receiver page occupies the plot area.
bool view_shown(const Program& p);

// The fixed drawings of the running screen, at start-up.
void draw_screen_frame(Program& p);
// The plot step of the fix update; the fix that starts the track starts the log writing first.
void plot_fix(Program& p);
void new_scale(Program& p);  // F3
void update_satellite_table(Program& p);
void update_receiver_page(Program& p);
void update_waypoint_page(Program& p);
void toggle_sky_plot(Program& p);       // F8
void toggle_waypoint_page(Program& p);  // F9
void toggle_receiver_page(Program& p);  // F4
// The waypoint table at start-up: from the GPX file of --waypoints, else from WAYPOI.DAT.
void load_waypoints(Program& p);

}  // namespace orbiline
