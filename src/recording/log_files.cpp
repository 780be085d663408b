#include "recording/log_files.h"

#include "control/program.h"

namespace orbiline {

float seconds_since_midnight(Program&) {
    return 0;
}
void make_log_file_name(Program&) {}
void show_log_waiting(Program&) {}
void toggle_log_writing(Program&) {}
void log_received_line(Program&) {}
void write_comment(Program&) {}
void open_comment_file(Program&) {}

}  // namespace orbiline
