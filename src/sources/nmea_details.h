// What NMEA sentences say beyond the fix the display shows, for the receiver page: the fix
// quality (GGA's indicator, the mode indicators of GNS, RMC and GLL), GGA's and GNS's geoid
// separation, age of corrections and station, the decimals the DOPs were sent with and GSA's
// VDOP, GST's error statistics, and the signal ID of an NMEA 4.10 GSV. The readers take checked
// fields and return false for a field that is not of its form (the sentence is then dropped
// whole); an empty field is not given. Gathered per epoch like the rest, nothing allocated.
#pragma once
#include <cstdint>

#include "fix/fix_report.h"
#include "sources/nmea_fields.h"

namespace orbiline {

struct NmeaSentenceDetails {
    FixQuality quality = FixQuality::unknown;
    SentValue geoid_separation_m, dgps_age_s;
    bool has_station = false;
    std::int16_t station = 0;
    std::int8_t hdop_decimals = -1, pdop_decimals = -1;
    SentValue vdop;
    SentValue rms_m, sigma_latitude_m, sigma_longitude_m, sigma_altitude_m;  // GST
    std::uint8_t signal_id = 0;                                              // GSV; 0: none given
};

bool read_gga_details(const NmeaFields& f, NmeaSentenceDetails& d);
bool read_gns_details(const NmeaFields& f, NmeaSentenceDetails& d);
// RMC's mode indicator (field 12) or GLL's (field 7).
bool read_mode_indicator(std::string_view text, NmeaSentenceDetails& d);
bool read_gsa_details(const NmeaFields& f, NmeaSentenceDetails& d);
// GST: fields 2 (RMS of the residuals) and 6 to 8 (standard deviations of latitude,
// longitude and height), in metres.
bool read_gst_details(const NmeaFields& f, NmeaSentenceDetails& d);
// The signal ID that follows the satellites of an NMEA 4.10 GSV, if any.
bool read_gsv_signal(const NmeaFields& f, NmeaSentenceDetails& d);
// The number of decimals of a number's text.
std::int8_t decimals_of(std::string_view text);

struct NmeaEpochDetails {
    FixQuality fix_quality = FixQuality::unknown;   // GGA, GNS
    FixQuality weak_quality = FixQuality::unknown;  // RMC, GLL
    SentValue geoid_separation_m, dgps_age_s;
    bool has_station = false;
    std::int16_t station = 0;
    std::int8_t hdop_decimals = -1, pdop_decimals = -1;  // of the HDOP and PDOP the epoch uses
    std::int8_t fix_hdop_decimals = -1;                  // GGA's or GNS's
    SentValue vdop;
    SentValue rms_m, sigma_latitude_m, sigma_longitude_m, sigma_altitude_m;
};

struct NmeaSentence;
void gather_details(NmeaEpochDetails& e, const NmeaSentence& s);
void complete_details(const NmeaEpochDetails& e, FixReport& out);
// A satellite's signal, when the GSV named one, as the first of its signals.
void mark_signal(std::uint8_t signal_id, SatelliteReport& sat);

}  // namespace orbiline
