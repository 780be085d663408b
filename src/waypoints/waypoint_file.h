// Reading WAYPOI.DAT into the waypoint table, once at start-up, through channel 4.
// The path is the directory prefix followed at once by the file name. Every eight items form a
// record: name, latitude text, longitude text, a 16-bit number, four more texts. A record is
// counted before its items are read, so a record cut short by the end of the file or a bad item
// stays with the items read before; a record with no name and no position is no waypoint and is
// not counted (blank lines at the end of the file). At most ten records are taken; the rest of the
// file is ignored. A missing or unreadable file is no error for the user: the start-up ends the
// reading quietly through error recovery and the table keeps what was read (nothing at all when
// the file is missing). A wait cut short (a file that is a pipe, the end asked for meanwhile)
// ends the reading as the end of the file does.
#pragma once
#include <string>

#include "platform/channel.h"
#include "waypoints/waypoint_state.h"

namespace orbiline {

// Opens channel 4 on the file. Throws ChannelError when it cannot be opened.
void open_waypoint_file(Channel& channel, const std::string& path);
// Fills the table from channel 4 and closes it. Throws ChannelError when an item cannot be read.
void read_waypoints(Channel& channel, WaypointTable& table);
// Closes channel 4 when a failed reading left it open.
void close_waypoint_file(Channel& channel);

}  // namespace orbiline
