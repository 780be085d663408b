// The log file (live mode: every line as received from the first fix's cycle on, F5 pauses) and the
// comment file (F2), with the status text at row 2, column 62.
#pragma once
#include <string>

namespace orbiline {

struct Program;

// The clock as a 32-bit real of seconds since midnight, with hundredths.
float seconds_since_midnight(Program& p);
void make_log_file_name(Program& p);
// Log and comment files are created new, never emptied or followed through a link: a name that
// is taken gives way to the next free one of its form (the last three characters counted up).
// Counts log_file_name up to the first name free for the log and its comment file; ChannelError
// 58 when none is.
void choose_log_file_name(Program& p);
// Creates the log file (channel 2), counting the name on when it was taken since it was chosen;
// the O_FILE row then shows the name.
void open_log_file(Program& p);
void show_log_waiting(Program& p);
void toggle_log_writing(Program& p);  // F5
void log_received_line(Program& p);
// A line of an epoch still gathering: logged, or, until the first fix, kept with its cycle.
void log_gathered_line(Program& p);
// The fix update's log step: once, the line that completed the fix; before it, at the first
// fix, the lines of its cycle kept so far.
void log_fix_lines(Program& p);
void write_comment(Program& p);  // F2
void open_comment_file(Program& p);

}  // namespace orbiline
