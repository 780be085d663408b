// NMEA 0183 output of the same epochs, for other GPS software and for the program's NMEA
// source: each sentence "$" body "*" two hex digits of the XOR of the body, CR LF. Positions are
// WGS-84 and times UTC whatever the receiver's datum and time mode; several fixes a second carry
// the fraction in their times.
//
// Five cycles, as receivers send them:
// - classic: ZDA (the date with its century), GGA, RMC, GSA, GSV; GPS only, talker GP.
// - ublox: RMC VTG GGA GSA GSV GLL GST, as a dual-band u-blox receiver speaking NMEA 4.10:
//   talker GN for the fix sentences when more than one system is tracked, one GSA a system with
//   the system ID (1 GPS, 2 GLONASS, 3 Galileo, 4 BeiDou), one GSV group a signal under the
//   system's own talker (GP, GL, GA, GB) with the signal ID: L1 C/A 1 then L5 Q 8 for GPS,
//   L1OF 1 for GLONASS, E1 7 then E5a 1 for Galileo, B1I 1 then B2a 5 for BeiDou (the second
//   band 3 dB-Hz weaker); the navigation status in RMC; GST's error statistics from the DOPs;
//   times to the hundredth, minutes to five decimals.
// - sirf: GGA GSA GSV RMC, as a SiRF receiver speaking NMEA 3.0: no system or signal IDs (so
//   only GPS and GLONASS, whose numbers 65-88 tell them apart); times to the thousandth.
// - gsvfirst: GSV GSA VTG RMC GGA, the untimed sentences first and GGA last, otherwise as sirf.
// - vtgfirst: VTG RMC GGA GSA GSV, VTG before the fix's RMC, otherwise as ublox.
// While the receiver has no fix: GGA quality 0, RMC and GLL status V, GSA mode 1 with no
// satellites, all position fields empty.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/gnss.h"
#include "sim/receiver.h"

namespace orbiline::sim {

enum class NmeaOrder { Classic, Ublox, Sirf, GsvFirst, VtgFirst };

struct NmeaSettings {
    NmeaOrder order = NmeaOrder::Classic;
    GnssSet systems = kGpsOnly;  // the systems the receiver tracks (the epoch's others)
};

// "classic", "ublox", "sirf", "gsvfirst" or "vtgfirst"; nullopt for anything else.
std::optional<NmeaOrder> nmea_order_named(std::string_view name);
// What a receiver of that kind tracks unless told otherwise: a u-blox all four systems, the
// others GPS.
GnssSet default_systems(NmeaOrder order);
// Whether the cycle can say which system a satellite belongs to for every system in the set.
bool systems_fit(NmeaOrder order, GnssSet systems);

// XOR of the characters of body (what lies between "$" and "*").
std::uint8_t nmea_checksum(std::string_view body);
// "$" + body + "*" + checksum + CR LF.
std::string nmea_line(std::string_view body);
// All sentences of one epoch, in the cycle's order.
std::string nmea_epoch(const Epoch& e, const NmeaSettings& settings = {});

}  // namespace orbiline::sim
