/*
 * Gathers characters up to a line end and matches the last four at a carriage return, so noise
 * before a command does no harm.
 */
#include "sim/command.h"

namespace orbiline::sim {

namespace {
constexpr std::size_t kKeep = 16;
}

std::optional<char> CommandReader::feed(std::string_view bytes) {
    std::optional<char> letter;
    for (char c : bytes) {
        if (c == '\r') {
            const std::size_t n = line_.size();
            if (n >= 4 && line_.compare(n - 4, 3, "@SK") == 0) letter = line_[n - 1];
            line_.clear();
        } else if (c == '\n') {
            line_.clear();
        } else {
            line_ += c;
            // Trimming the front keeps the tail that the match needs.
            if (line_.size() > kKeep) line_.erase(0, line_.size() - kKeep);
        }
    }
    return letter;
}

}  // namespace orbiline::sim
