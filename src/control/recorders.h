// The main cycle's recorder steps. Each hands a recorder of recording/ the pieces of the program
// it reads and writes, runs it under the error recovery of its site (log file, comment file,
// GPX track), and shows on the screen what the recorder tells: the log's state at row 2, column
// 62 and the O_FILE row.
#pragma once
#include <string>
#include <string_view>

#include "recording/nmea_output.h"

namespace orbiline {

struct Program;

// Live start-up: creates the log under the name chosen, or the next free one, which the O_FILE
// row then shows; the log waits for the first fix.
void open_log_file(Program& p);
void show_log_waiting(Program& p);
void toggle_log_writing(Program& p);  // F5, and the first fix
void log_received_line(Program& p);
void log_gathered_line(Program& p);
void log_sky_line(Program& p);  // a gpsd SKY line
void log_fix_lines(Program& p);
// The fix's point of the --gpx track, from the source's own report of it.
void record_track_point(Program& p);
// F2: the comment file, made at the first comment; its lines; the comment in the track.
void open_comment_file(Program& p);
void write_comment_line(Program& p, std::string_view text);
void note_gpx_comment(Program& p, std::string_view comment);
void show_fix_on_host(Program& p);
void record_nmea_fix(Program& p);

// Before start-up: ProgramEnd (status 2) when a target cannot be made.
void open_gpx_track(Program& p, const std::string& path);
void open_nmea_out(Program& p, const NmeaTarget& target);
// The end of the run; finish_nmea_out is false when writing the target failed.
void finish_gpx_track(Program& p);
bool finish_nmea_out(Program& p);

}  // namespace orbiline
