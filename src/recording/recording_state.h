// State of the log and comment files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orbiline {

struct RecordingState {
    std::int16_t log_paused = 0;
    std::int16_t comment_file_open = 0;
    std::string comment_file_name;
    std::string comment_text;
    // Live, until the first fix: the lines of the epoch being gathered, so that the log begins
    // with the whole cycle of the first fix. Their storage is kept from cycle to cycle.
    std::vector<std::string> held_lines;
    std::size_t held_count = 0;
    std::size_t held_written = 0;  // of them, written before a write failed
    // gpsd's SKY lines before the first fix, for the log to begin with: the last one that listed
    // satellites and the last one after it (the satellites and DOPs the first fix shows)
    std::string first_sky, later_sky;
};

}  // namespace orbiline
