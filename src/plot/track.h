// Track drawing: one point per sentence with the cursor marker, scrolling by one grid square at
// the edges, the steps of a new scale, clearing the plot area and taking it back from a view.
// Nothing is computed before the first fix whose latitude begins with "N"; from then on every
// sentence is projected, but drawn only while no other view (sky plot, waypoint page, receiver
// page) occupies the plot area. The track lives only as pixels: the marker is taken away by
// putting back the 25 pixels saved from under it.
#pragma once
#include "canvas/screen.h"
#include "fix/fix_state.h"
#include "platform/keyboard.h"
#include "plot/plot_state.h"

namespace orbiline {

// What the plot step reads and writes.
struct TrackPlot {
    Screen& screen;
    PlotState& plot;
    const FixState& fix;
    Keyboard& keyboard;  // beeps when the track starts
    float plot_scale;    // km per grid square
    bool view_shown;     // another view occupies the plot area
};

// Whether this fix starts the track: none has started it, and it may.
bool track_starts(const PlotState& plot, bool may_start_track);
// The plot step of the fix update.
void plot_fix(const TrackPlot& track, bool may_start_track);
// The first northern fix: factors, reference point, beep, start marker.
void start_track(const TrackPlot& track);
// Puts the marker over the latest point when its 5x5 box lies within the frame; cursor_shown
// tells whether a marker stands on the screen.
void draw_cursor(Screen& screen, PlotState& plot);
// Moves the plot area's picture one grid square and the reference point (at the fix) with it.
void scroll_plot(Screen& screen, PlotState& plot, const FixState& fix, ScrollRequest request);
// After a new scale: the mark where it begins (unless a view is shown) and the reference point
// there. Before the track has started no point has been computed, so the start position stays
// the reference.
void restart_at_current_fix(Screen& screen, PlotState& plot, const FixState& fix, bool view_shown);
// Clears the inside of the frame and redraws the frame and grid.
void clear_plot_area(Screen& screen, const PlotState& plot);
// Takes the area back from a closing view: cleared from the row under the frame's top, the
// dotted grid, the reference point's marker, no cursor marker. The track drawn before is not
// restored.
void give_plot_area_back(Screen& screen, PlotState& plot);

}  // namespace orbiline
