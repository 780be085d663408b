// One decoder per NMEA sentence type: the fields of a checked sentence in, what the sentence
// says out, in the units of FixReport. A decoder fills a fresh (default) NmeaSentence in place:
// a field that is not of its form or out of its range makes it return false, and the output,
// then partly filled, is to be dropped whole. Satellite numbers come out as gpsd numbers them.
#pragma once
#include <array>
#include <cstdint>

#include "fix/fix_report.h"
#include "sources/nmea_details.h"
#include "sources/nmea_fields.h"

namespace orbiline {

enum class NmeaValidity : std::uint8_t { unknown, valid, invalid };

// What one sentence says; each decoder fills only the parts its type has.
struct NmeaSentence {
    static constexpr std::size_t kMaxUsed = 16;
    static constexpr std::size_t kMaxInView = 9;  // as many as kMaxFields hold

    NmeaTalker talker = NmeaTalker::gp;
    NmeaType type = NmeaType::gga;
    bool has_time = false;
    NmeaTime time;
    bool has_date = false;
    NmeaDate date;
    bool has_coordinates = false;
    double latitude_deg = 0, longitude_deg = 0;
    NmeaValidity validity = NmeaValidity::unknown;  // of the position
    FixDimension dimension = FixDimension::unknown;
    bool has_altitude = false;
    double altitude_msl_m = 0;
    bool has_speed = false;
    double speed_mps = 0;
    bool has_course = false;
    double course_deg = 0;
    bool has_hdop = false, has_pdop = false;
    double hdop = 0, pdop = 0;
    bool has_satellites_used = false;
    std::int16_t satellites_used = 0;
    // GSA: the satellites used
    std::uint8_t used_count = 0;
    std::array<std::int16_t, kMaxUsed> used{};
    // GSV: one part of a group
    std::uint8_t part = 0, parts = 0;
    std::uint8_t in_view_count = 0;
    std::array<SatelliteReport, kMaxInView> in_view{};
    // What the receiver page reads besides
    NmeaSentenceDetails details;

    bool ends_group() const { return type != NmeaType::gsv || part == parts; }
};

bool decode_gga(const NmeaFields& f, NmeaSentence& out);
bool decode_rmc(const NmeaFields& f, NmeaSentence& out);
bool decode_gsa(const NmeaFields& f, NmeaSentence& out);
bool decode_gsv(const NmeaFields& f, NmeaSentence& out);
bool decode_vtg(const NmeaFields& f, NmeaSentence& out);
bool decode_gll(const NmeaFields& f, NmeaSentence& out);
bool decode_zda(const NmeaFields& f, NmeaSentence& out);
bool decode_gns(const NmeaFields& f, NmeaSentence& out);
bool decode_gst(const NmeaFields& f, NmeaSentence& out);
// The decoder of the fields' type.
bool decode_sentence(const NmeaFields& f, NmeaSentence& out);

// The satellite `id` of a sentence as gpsd numbers it: the system comes from the talker, or
// for GN from the NMEA 4.11 system ID (0 when there is none). 0 for an id with no number.
std::int16_t gpsd_satellite_number(NmeaTalker talker, int system_id, int id);

}  // namespace orbiline
