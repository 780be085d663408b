// What goes on the line for each second: the receiver sentence (or the NMEA group) with its
// CR LF, and on demand the faults a real link shows: junk lines between sentences (never an
// accepted sentence: wrong case, number 00, blanks, stray text, binary bytes), and sentences
// cut short. Every choice comes from the seed and the sentence index alone.
#pragma once
#include <cstdint>
#include <string>

#include "sim/clock.h"
#include "sim/nmea.h"
#include "sim/receiver.h"

namespace orbiline::sim {

struct StreamSettings {
    bool nmea = false;
    bool noise = false;
    bool short_lines = false;
    TimeMode mode = TimeMode::Utc;
    int local_offset_minutes = 540;
    std::uint64_t seed = 1;
    NmeaSettings nmea_format;  // with nmea
};

// One junk line with its CR LF; it never passes the receiver-sentence test.
std::string junk_line(std::uint64_t seed, std::size_t index, int k);

// Everything sent for the epoch of second index.
std::string stream_bytes(const StreamSettings& s, const Epoch& e, std::size_t index);

}  // namespace orbiline::sim
