// The receiver's sentence, 108 characters plus CR LF:
//   1-4 "SONY", 5-6 sentence number 01..99 (never 00), 7-19 date and time (see clock.h),
//   20-27 latitude "N" DD MM SSS (tenths of a second), 28-36 longitude "E" DDD MM SSS,
//   37-41 height m, 42-44 speed km/h, 45-47 heading degrees (numbers right-aligned with blanks),
//   48-60 receiver notes (satellites above the mask, in use, HDOP, PDOP),
//   61 precision class letter, 62 fix dimension ("3" 2-D, "4" 3-D, "0" none), 63 datum letter,
//   64-103 eight channels of five letters (satellite, elevation, azimuth, state, level),
//   104-108 blanks.
// Without a fix the position, height, speed, heading and notes' DOPs are blank and the
// precision letter is that of "Over 100".
#pragma once
#include <string>

#include "sim/clock.h"
#include "sim/receiver.h"

namespace orbiline::sim {

constexpr int kSentenceLength = 108;

// "N" DD MM SSS and "E" DDD MM SSS (tenths of a second), as in the sentence and WAYPOI.DAT.
std::string latitude_text(double degrees);
std::string longitude_text(double degrees);

// Letters of a channel field.
char satellite_letter(int prn);         // 1..24 "A".."X", 25.. "a"..
char elevation_letter(double degrees);  // tens of degrees: "A" 0 .. "J" 90; below 0 "b" -10 ..
char azimuth_letter(double degrees);    // "A" 0 .. "S" 180 east about; west "a" -10 .. "q" -170
char level_letter(int level);           // 1 "A" .. 26 "Z"
std::string channel_field(const ChannelReport& c);

// The sentence number of the i-th sentence (from 0): 01, 02, ... 99, 01, ...
int sentence_number(std::size_t i);

// The 108 characters (no line end).
std::string receiver_sentence(const Epoch& e, int number, TimeMode mode, int local_offset_minutes);

}  // namespace orbiline::sim
