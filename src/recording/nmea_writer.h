// NMEA 0183 text of one fix: the cycle GGA, RMC, GSA, GSV, VTG, ZDA, in that order, that
// --nmea-out and orbiline-export --nmea write for every fix, from the source-neutral FixReport.
// (GGA before RMC, as most receivers send them: readers such as gpsbabel give a GGA the time of
// the RMC that follows it.)
// Every sentence ends "*hh" (the XOR of the characters between "$" and "*") and CR LF.
// - A fix is valid when it has a position and a whole UTC time: RMC "A", GGA quality 1. Any
//   other fix gives RMC "V", GGA quality 0 and VTG mode "N", with its position, height, speed
//   and course fields empty; a time it has is still written. A height outside -10 km to 100 km
//   or a speed of 10000 knots or more is no receiver's value and leaves its field empty.
// - Positions with seven decimals of minutes; height above mean sea level (geoid separation
//   empty); speed in knots (RMC, VTG) and km/h (VTG); course true; empty where the fix has none.
// - DOPs, satellites used and the satellites in view only where the fix has them. GPS and SBAS
//   satellites go under the talker GP; GLONASS (GL), Galileo (GA), BeiDou (GB) and QZSS (GQ)
//   under their own, numbered as NMEA 4.11 numbers them. A fix with satellites of more than GPS
//   writes its RMC, GGA, VTG and ZDA as GN and one GNGSA per system with its system ID.
// - One GSV group per system of the satellites in view, four to a sentence; none when the fix
//   has no satellite list.
// Appending to a string that keeps its storage allocates nothing once the string is grown.
#pragma once
#include <string>
#include <string_view>

#include "fix/fix_report.h"

namespace orbiline {

void append_nmea_cycle(std::string& out, const FixReport& fix);

// The checksum of a sentence's characters between "$" and "*".
unsigned nmea_checksum(std::string_view body);

}  // namespace orbiline
