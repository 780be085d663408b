// The waypoint table from a GPX file (--waypoints FILE.gpx) instead of WAYPOI.DAT: the first
// ten <wpt> in file order, or the first ten <rtept> when the file has no <wpt>. A point whose
// latitude or longitude is missing or out of range is left out. The name is the GPX <name>, cut
// to the eleven characters the page shows, with every character the screen cannot show as "?";
// a point without a name is called by its number in the file. Positions are WGS-84 in the file
// and are kept in both datums the receiver may report (WGS-84 and, converted with the datum
// service, Tokyo), so that distance and direction are taken in the receiver's own datum. A file
// that cannot be read or parsed leaves the table empty, as a missing WAYPOI.DAT does; what was
// left out and why is told on standard error.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "waypoints/waypoint_state.h"

namespace orbiline {

class DatumService;

// The table from the file at path; the datum service is made and loaded in `datum` when the file
// could be read.
void load_gpx_waypoints(const std::string& path, std::unique_ptr<DatumService>& datum,
                        WaypointTable& table);
// Fills table from the GPX text; returns the messages for the user (one per line, empty when
// all went well).
std::string read_gpx_waypoints(std::string_view file_name, std::string_view gpx,
                               const DatumService& datum, WaypointTable& table);
// Sets the entry's position texts for the datum letter the receiver reports ("B" Tokyo, any
// other WGS-84). An entry from WAYPOI.DAT stays as it is.
void use_receiver_datum(Waypoint& entry, std::string_view datum_letter);
// "N" DD MM SS and tenths of a second (degree_digits 2) or "E" DDD MM SS tenths (3).
std::string coordinate_text(double degrees, int degree_digits, char positive, char negative);

}  // namespace orbiline
