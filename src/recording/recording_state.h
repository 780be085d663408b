// State of the log and comment files.
#pragma once
#include <cstdint>
#include <string>

namespace orbiline {

struct RecordingState {
    std::int16_t log_paused = 0;
    std::int16_t comment_file_open = 0;
    std::string comment_file_name;
    std::string comment_text;
};

}  // namespace orbiline
