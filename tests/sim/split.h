// Text helpers of the simulator's tests.
#pragma once
#include <string>
#include <vector>

namespace orbiline::sim {

// The parts of s between the separators (an empty part where two meet).
inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = s.find(sep, at)) != std::string::npos; at = next + 1)
        parts.push_back(s.substr(at, next - at));
    parts.push_back(s.substr(at));
    return parts;
}

}  // namespace orbiline::sim
