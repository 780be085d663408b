// NMEA 0183 output of the same epochs, for other GPS software: ZDA (the date with its century),
// GGA, RMC, GSA and GSV, each
// "$" body "*" two hex digits of the XOR of the body, CR LF. Positions are WGS-84 and times UTC
// whatever the receiver's datum and time mode.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/receiver.h"

namespace orbiline::sim {

// XOR of the characters of body (what lies between "$" and "*").
std::uint8_t nmea_checksum(std::string_view body);
// "$" + body + "*" + checksum + CR LF.
std::string nmea_line(std::string_view body);
// All sentences of one epoch: ZDA, GGA, RMC, GSA, then the GSV group.
std::string nmea_epoch(const Epoch& e);

}  // namespace orbiline::sim
