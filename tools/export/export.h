// orbiline-export: recorded files of every kind the program replays, converted to one GPX 1.1
// file without drawing anything. Each input file gives a <trk> named after it (a new one when
// the datum of its positions changes); a log's comment file (the same name beginning with C,
// next to it) gives a <wpt> per comment, ahead of all tracks, and the comment also goes into
// the desc of the point of its sentence. --waypoints turns a WAYPOI.DAT into <wpt>s.
// With nmea, every fix of the recordings becomes the NMEA cycle --nmea-out writes for it.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace orbiline {

struct ExportOptions {
    std::vector<std::string> logs;
    std::string output = "-";  // "-": standard output
    std::string waypoint_file;
    char waypoint_datum = 'B';  // the datum of WAYPOI.DAT positions: "A" WGS-84, "B" Tokyo
    bool nmea = false;          // NMEA 0183 instead of GPX: one cycle per fix, as --nmea-out
};

// Returns the exit status: 0 done, 2 a file that cannot be read or written, 3 the output's disk
// is full (the file is then valid GPX up to its last point), 4 PROJ is not installed and a
// position needs converting (positions in WGS-84 need no PROJ). Messages go to err.
int run_export(const ExportOptions& options, std::ostream& err);

// The comment file that belongs to a log: the same directory, the name's first character C.
std::string comment_file_of(const std::string& log_path);

}  // namespace orbiline
