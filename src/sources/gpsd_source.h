// gpsd as the program's live source (--gpsd): channel 1 is the daemon's link, its lines go
// through the gpsd decoder into the display's fix. While the daemon is not there the title row
// shows "[NoGPSD]" in the free cells between the title and the file name (row 1, columns 47 to
// 54), in the style of the log's waiting mark; it goes once gpsd answers. Each TPV is shown and
// goes to the log with its fix update; the first of an epoch opens it, later ones refine it
// (ReceptionState::epoch_step). A SKY goes to the log as it comes (both as gpsd sent them); the
// SKYs before the first fix are held and begin the log ahead of its TPV. The daemon's other
// lines are passed over. The same decoding reads a replay file of
// such lines (this program's log of a gpsd session, or a gpspipe -w recording).
#pragma once
#include <string_view>

#include "sources/gpsd_connection.h"

namespace orbiline {

struct Program;

// Opens channel 1 on the daemon named in the configuration and shows the waiting mark.
void open_gpsd_source(Program& p);

// The mark for the link's state: "[NoGPSD]" unless connected.
void show_gpsd_link(Program& p, GpsdLink link);

bool is_gpsd_line(std::string_view line);

// Takes p.current_line, a gpsd JSON line; true when it completed a fix (then in p.display_fix).
bool take_gpsd_line(Program& p);

}  // namespace orbiline
