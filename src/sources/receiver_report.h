// The receiver sentence in the units of the world: its fields turned into a FixReport (UTC,
// signed WGS-84 degrees, metres, m/s) with the datum letter it came in.
// Times: a UTC mode letter ("0" to "6") gives UTC; a GPS-time letter ("A" to "G") is brought to
// UTC with the leap seconds valid on that date; local time ("a" to "g", or any other letter)
// gives no time. Two-digit years 80-99 are 19xx, 00-79 20xx.
// Position: only with hemisphere letters (N/S, E/W), a fix dimension of "3" (2-D) or "4" (3-D)
// and minutes and seconds below 60. Datum "A" is WGS-84; "B" (Tokyo) is converted with the
// datum service; any other letter is kept unconverted and says so (ReportDatum::unknown).
// Satellites used: the channels in the "in USE" state. Nothing is allocated.
// For NMEA out (ReportUse::nmea) the report also holds what NMEA has fields for: local time
// ("a" to "g") is the receiver's Japan setting, nine hours ahead of UTC, and becomes UTC; the
// precision class is an approximate DOP (dop_of_precision_class), the PDOP of a 3-D fix and the
// HDOP of a 2-D one; every channel field that holds a GPS satellite number (1 to 32) is a
// satellite in view, its elevation and azimuth in steps of 10 degrees, "in USE" used, and its
// signal level L (1 to 26) an approximate 2L dB-Hz (so that the signal bar shows it again).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fix/fix_report.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

class DatumService;

enum class ReportDatum : std::uint8_t { wgs84, tokyo, unknown };

struct ReceiverReport {
    FixReport fix;
    char datum_letter = ' ';  // field 10; a blank when it is empty
    ReportDatum datum = ReportDatum::unknown;
};

enum class ReportUse : std::uint8_t { gpx, nmea };

void receiver_report(const SentenceFields& fields, const DatumService& datum, ReceiverReport& out,
                     ReportUse use = ReportUse::gpx);

}  // namespace orbiline
