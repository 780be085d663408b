// gpsd as the program's live source (--gpsd): channel 1 is the daemon's link, its lines go
// through the gpsd decoder into the display's fix. While the daemon is not there the title row
// shows "[NoGPSD]" in the free cells between the title and the file name (row 1, columns 47 to
// 54), in the style of the log's waiting mark; it goes once gpsd answers. The channel only notes
// the link's changes; the mark is drawn from the reception step (after each read, and while it
// waits). Each TPV is shown and goes to the log with its fix update; the first of an epoch opens
// it, later ones refine it (ReceptionState::epoch_step). A SKY goes to the log as it comes (both
// as gpsd sent them); the SKYs before the first fix are held and begin the log ahead of its TPV.
#pragma once

namespace orbiline {

struct Program;

// Opens channel 1 on the daemon named in the configuration and shows the waiting mark.
void open_gpsd_source(Program& p);

// Draws the mark for the link's state ("[NoGPSD]" unless connected) when the link has changed
// since it was drawn.
void show_gpsd_link(Program& p);

// Takes p.current_line, a gpsd JSON line; true when it completed a fix (then in p.display_fix).
bool take_gpsd_line(Program& p);

}  // namespace orbiline
