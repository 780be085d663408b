// The log file (live mode: every sentence from the first fix on, F5 pauses) and the comment file
// (F2), with the status text at row 2, column 62.
#pragma once
#include <string>

namespace orbiline {

struct Program;

// The clock as a 32-bit real of seconds since midnight, with hundredths.
float seconds_since_midnight(Program& p);
void make_log_file_name(Program& p);
void show_log_waiting(Program& p);
void toggle_log_writing(Program& p);  // F5
void log_received_line(Program& p);
void write_comment(Program& p);  // F2
void open_comment_file(Program& p);

}  // namespace orbiline
