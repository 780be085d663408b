/*
 * Decodes the fields of one checked sentence into an NmeaSentence, in units and satellite numbers
 * common to all sentence types. decode_sentence picks the decoder by type; each decoder reads its
 * fields through small shared readers, gives up at the first malformed one, and ends in commit,
 * which stamps talker and type. Order matters in the decoders with a position: validity has to be
 * settled first, because read_position and the fix dimension depend on it. Satellite numbers from
 * GSA and GSV both pass through gpsd_satellite_number, so that the two lists can be matched.
 */
#include "sources/nmea_sentences.h"

namespace orbiline {

namespace {

// A knot is one nautical mile of 1852 m per hour.
constexpr double kMpsPerKnot = 1852.0 / 3600.0;
constexpr double kMpsPerKmh = 1000.0 / 3600.0;
constexpr double kMaxSpeedKnots = 10000;
// The standard gives a DOP as x.x without a limit; receivers send 99.99 and more under poor
// geometry, which is a value like any other.
constexpr double kMaxDop = 1e6;

// The system whose numbering a satellite ID follows; `mixed` when neither talker nor system ID
// tells.
enum class Gnss : std::uint8_t { mixed, gps, glonass, galileo, beidou, qzss };

// A talker that names one system decides alone, and the system ID is then ignored. Only for GN
// does the ID count: 3 gives Galileo, while 0 or anything above 5 gives mixed.
Gnss gnss_of(NmeaTalker talker, int system_id) {
    switch (talker) {
        case NmeaTalker::gp:
            return Gnss::gps;
        case NmeaTalker::gl:
            return Gnss::glonass;
        case NmeaTalker::ga:
            return Gnss::galileo;
        case NmeaTalker::gb:
            return Gnss::beidou;
        case NmeaTalker::gq:
            return Gnss::qzss;
        default:
            break;
    }
    static constexpr Gnss kBySystemId[] = {Gnss::mixed,   Gnss::gps,    Gnss::glonass,
                                           Gnss::galileo, Gnss::beidou, Gnss::qzss};
    return system_id >= 0 && system_id <= 5 ? kBySystemId[system_id] : Gnss::mixed;
}

bool in(int id, int low, int high) {
    return id >= low && id <= high;
}

// The time of field k when it has one; a malformed time is an error.
bool read_time_field(const NmeaFields& f, std::size_t k, NmeaSentence& s) {
    // An empty time is no error and leaves `has_time` as it was.
    if (f[k].empty()) return true;
    s.has_time = read_time(f[k], s.time);
    return s.has_time;
}

// Latitude and longitude from field k on; both or neither. All zeros without a valid fix are
// a receiver's way of saying it has none.
bool read_position(const NmeaFields& f, std::size_t k, NmeaSentence& s) {
    // Needs `s.validity` to be final, as the test for zeros below uses it.
    bool has_latitude = false, has_longitude = false;
    if (!read_latitude(f[k], f[k + 1], has_latitude, s.latitude_deg) ||
        !read_longitude(f[k + 2], f[k + 3], has_longitude, s.longitude_deg) ||
        has_latitude != has_longitude) {
        return false;
    }
    // 180 east and 180 west are the same meridian; keeping one form puts longitudes in [-180,
    // 180).
    if (s.longitude_deg == 180.0) s.longitude_deg = -180.0;
    // Zeros are dropped for an unknown validity as well as an invalid one; with a valid fix, 0/0
    // is kept as a real place. Absent coordinates also leave zeros here, but then `has_latitude`
    // is false.
    const bool zero = s.latitude_deg == 0 && s.longitude_deg == 0;
    s.has_coordinates = has_latitude && !(zero && s.validity != NmeaValidity::valid);
    return true;
}

bool read_status(std::string_view text, NmeaValidity& validity) {
    // An empty status leaves the validity as it was; a decoder that requires a status has to test
    // for that itself.
    if (text.empty()) return true;
    if (text == "A") {
        validity = NmeaValidity::valid;
    } else if (text == "V") {
        validity = NmeaValidity::invalid;
    } else {
        return false;
    }
    return true;
}

// The FAA mode letter of NMEA 2.3: N says the data are not valid.
void apply_faa_mode(std::string_view text, NmeaValidity& validity) {
    // This can only withdraw validity, never grant it, so it must run after read_status, which
    // would otherwise overwrite the N.
    if (text == "N") validity = NmeaValidity::invalid;
}

bool read_course(std::string_view text, NmeaSentence& s) {
    if (!read_optional(text, 0, 360, s.has_course, s.course_deg)) return false;
    // 360 and 0 are the same direction; folding them keeps the course in [0, 360).
    if (s.course_deg == 360) s.course_deg = 0;
    return true;
}

bool read_knots(std::string_view text, NmeaSentence& s) {
    double knots = 0;
    if (!read_optional(text, 0, kMaxSpeedKnots, s.has_speed, knots)) return false;
    // An empty field leaves `knots` at 0, so the speed is stored as 0 with `has_speed` false; the
    // flag is what tells a standstill from no data.
    s.speed_mps = knots * kMpsPerKnot;
    return true;
}

bool read_hdop(std::string_view text, NmeaSentence& s) {
    return read_optional(text, 0, kMaxDop, s.has_hdop, s.hdop);
}

bool read_used_count(std::string_view text, NmeaSentence& s) {
    if (text.empty()) return true;
    int used = 0;
    if (!read_unsigned(text, 99, used)) return false;
    s.has_satellites_used = true;
    s.satellites_used = static_cast<std::int16_t>(used);
    return true;
}

bool read_altitude(std::string_view text, NmeaSentence& s) {
    return read_optional(text, -10000, 100000, s.has_altitude, s.altitude_msl_m);
}

// Reads validity, satellite count and altitude, so it must run after all three are set.
FixDimension dimension_of(const NmeaSentence& s) {
    if (s.validity == NmeaValidity::invalid) return FixDimension::none;
    if (s.validity == NmeaValidity::unknown) return FixDimension::unknown;
    // Fewer than four satellites fix no height: the altitude is the receiver's held one.
    const bool too_few = s.has_satellites_used && s.satellites_used < 4;
    return s.has_altitude && !too_few ? FixDimension::three_d : FixDimension::two_d;
}

// Always true, so that it can end a chain of readers. It must come last, after everything that can
// fail.
bool commit(const NmeaFields& f, NmeaSentence& s) {
    s.talker = f.talker;
    s.type = f.type;
    return true;
}

// One satellite of a GSV group: number, elevation, azimuth, signal.
// A field as GSV sends its angles and signals, up to three digits, read without the general
// number reader; any other form (a sign, a fraction) goes to it.
bool read_gsv_number(std::string_view text, double low, double high, bool& present, double& value) {
    if (text.empty() || text.size() > 3) return read_optional(text, low, high, present, value);
    unsigned number = 0;
    for (char c : text) {
        const auto digit = static_cast<unsigned>(c - '0');
        // A character below '0' wraps round to a large unsigned value, so this one comparison
        // catches both sides. "-5" thus goes to read_optional, which accepts it as an elevation.
        if (digit > 9) return read_optional(text, low, high, present, value);
        number = number * 10 + digit;
    }
    if (number < low || number > high) return false;
    present = true;
    value = number;
    return true;
}

bool read_in_view(const NmeaFields& f, std::size_t k, NmeaSentence& s) {
    if (f[k].empty()) return true;  // an unused slot
    int id = 0;
    if (!read_unsigned(f[k], 999, id)) return false;
    SatelliteReport sat;
    // No system ID is passed, so the talker alone decides the numbering, and a GN group is read as
    // mixed.
    sat.prn = gpsd_satellite_number(f.talker, 0, id);
    double elevation = 0, azimuth = 0, snr = 0;
    if (!read_gsv_number(f[k + 1], -90, 90, sat.has_elevation, elevation) ||
        !read_gsv_number(f[k + 2], 0, 360, sat.has_azimuth, azimuth) ||
        !read_gsv_number(f[k + 3], 0, 99, sat.has_snr, snr)) {
        return false;
    }
    // This test comes after the angles and signal are read, so a malformed field fails the
    // sentence even for a satellite that is then left out. Satellites with no known number, or
    // beyond the room in the list, are dropped without an error.
    if (sat.prn == 0 || s.in_view_count == NmeaSentence::kMaxInView) return true;
    sat.elevation_deg = static_cast<std::int16_t>(elevation);
    // An azimuth of 360 becomes 0. The conversions cut off any fraction.
    sat.azimuth_deg = static_cast<std::int16_t>(static_cast<int>(azimuth) % 360);
    sat.snr_dbhz = static_cast<float>(snr);
    s.in_view[s.in_view_count++] = sat;
    return true;
}

// Fields 1 to 9 of GGA and GNS, which share them: time, position, satellites used, HDOP and
// altitude; the fix quality (field 6) has been read into `s`.
bool read_fix_data(const NmeaFields& f, NmeaSentence& s) {
    if (!read_time_field(f, 1, s) || !read_position(f, 2, s) || !read_used_count(f[7], s) ||
        !read_hdop(f[8], s) || !read_altitude(f[9], s)) {
        return false;
    }
    // The dimension is worked out last because it uses the count and altitude just read.
    s.dimension = dimension_of(s);
    return commit(f, s);
}

}  // namespace

// Maps a receiver's satellite ID to one number range per system, so that equal IDs of different
// systems stay apart. An ID in none of the known ranges gives 0, which callers treat as unknown
// and skip.
std::int16_t gpsd_satellite_number(NmeaTalker talker, int system_id, int id) {
    int number = 0;
    switch (gnss_of(talker, system_id)) {
        case Gnss::mixed:
        case Gnss::gps:
            // Without a system ID: 193-200 are QZSS and 201-237 BeiDou (u-blox's numbers, which
            // gpsd moves to 401 and up).
            if (in(id, 1, 96) || in(id, 193, 200) || in(id, 301, 336) || in(id, 401, 463)) {
                number = id;
            } else if (in(id, 201, 237)) {
                number = id + 200;
            } else if (in(id, 120, 158)) {
                number = id - 87;  // an SBAS PRN as its NMEA number
            }
            break;
        case Gnss::glonass:
            // Slots 1 to 32 move up to 65 to 96, while IDs already in the higher range stay: 7
            // becomes 71, and 71 stays 71.
            number = in(id, 1, 32) ? id + 64 : in(id, 33, 96) ? id : 0;
            break;
        case Gnss::galileo:
            // Receivers number Galileo in several ways, and all end at 301 to 336: 5, 105 and 305
            // each give 305.
            number = in(id, 1, 36)      ? id + 300
                     : in(id, 101, 136) ? id + 200
                     : in(id, 301, 336) ? id
                                        : 0;
            break;
        case Gnss::beidou:
            // Likewise for BeiDou: 6, 206 and 406 each give 406.
            number = in(id, 1, 63)      ? id + 400
                     : in(id, 201, 263) ? id + 200
                     : in(id, 401, 463) ? id
                                        : 0;
            break;
        case Gnss::qzss:
            number = in(id, 1, 10) ? id + 192 : in(id, 193, 202) ? id : 0;
            break;
    }
    return static_cast<std::int16_t>(number);
}

// $GNGGA,001043.00,4404.14036,N,12118.85961,W,1,12,0.98,1113.0,M,-21.3,M*47
bool decode_gga(const NmeaFields& f, NmeaSentence& s) {
    int quality = 0;
    // An empty quality leaves the validity unknown. Zero means no fix; each value from 1 to 9
    // counts as valid. This has to precede read_fix_data, which needs the validity.
    if (!f[6].empty()) {
        if (!read_unsigned(f[6], 9, quality)) return false;
        s.validity = quality == 0 ? NmeaValidity::invalid : NmeaValidity::valid;
    }
    return read_gga_details(f, s.details) && read_fix_data(f, s);
}

// $GNRMC,001031.00,A,4404.13993,N,12118.86023,W,0.146,,100117,,,A*7B
bool decode_rmc(const NmeaFields& f, NmeaSentence& s) {
    // Unlike in GLL, an empty status is an error here. The mode letter in field 12 may be missing,
    // and then reads as empty and changes nothing.
    if (f[2].empty() || !read_status(f[2], s.validity)) return false;
    apply_faa_mode(f[12], s.validity);
    read_mode_indicator(f[12], s.details);
    if (!read_time_field(f, 1, s) || !read_position(f, 3, s) || !read_knots(f[7], s) ||
        !read_course(f[8], s)) {
        return false;
    }
    if (!f[9].empty()) {
        if (!read_short_date(f[9], s.date)) return false;
        s.has_date = true;
    }
    // RMC has no altitude field, so a fix is stated as 2D at most.
    s.dimension = s.validity == NmeaValidity::invalid ? FixDimension::none : FixDimension::two_d;
    return commit(f, s);
}

// $GNGSA,A,3,80,71,73,79,69,,,,,,,,1.83,1.09,1.47*17 (NMEA 4.11 adds the system ID)
bool decode_gsa(const NmeaFields& f, NmeaSentence& s) {
    int mode = 0, system_id = 0;
    // An empty mode stays 0 and gives an unknown dimension, but a written "0" is refused.
    if (!f[2].empty() && (!read_unsigned(f[2], 3, mode) || mode == 0)) return false;
    // Field 18 is the system ID of NMEA 4.11; some receivers put another number there.
    if (!read_unsigned(f[18], 15, system_id)) system_id = 0;
    static constexpr FixDimension kByMode[] = {FixDimension::unknown, FixDimension::none,
                                               FixDimension::two_d, FixDimension::three_d};
    s.dimension = kByMode[mode];
    const std::size_t last_id = f.count >= 18 ? 14 : f.count - 1u;
    for (std::size_t k = 3; k <= last_id; ++k) {
        if (f[k].empty()) continue;
        int id = 0;
        if (!read_unsigned(f[k], 999, id)) return false;
        const std::int16_t number = gpsd_satellite_number(f.talker, system_id, id);
        // IDs that map to no known number are left out of the list, and the sentence still counts.
        if (number != 0) s.used[s.used_count++] = number;
    }
    // Only the full form of at least 18 fields has the DOPs at fixed places, PDOP in field 15 and
    // HDOP in field 16.
    if (f.count >= 18 &&
        (!read_optional(f[15], 0, kMaxDop, s.has_pdop, s.pdop) || !read_hdop(f[16], s))) {
        return false;
    }
    return read_gsa_details(f, s.details) && commit(f, s);
}

// $GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74 (4.10 adds a signal ID)
bool decode_gsv(const NmeaFields& f, NmeaSentence& s) {
    int parts = 0, part = 0, in_view = 0;
    // Parts count from 1, so 0 is refused, as is a part beyond the total. The satellite total is
    // checked for its form only; the list is filled from the satellites actually present.
    if (f.count < 4 || !read_unsigned(f[1], 99, parts) || !read_unsigned(f[2], 99, part) ||
        parts == 0 || part == 0 || part > parts ||
        (!f[3].empty() && !read_unsigned(f[3], 999, in_view))) {
        return false;
    }
    s.parts = static_cast<std::uint8_t>(parts);
    s.part = static_cast<std::uint8_t>(part);
    // Four header fields are followed by groups of four, so a single field left over is the signal
    // ID. The 20 fields above leave none and are all read; with a signal ID there are 21, and
    // reading stops before the last.
    const std::size_t quads_end = (f.count - 4u) % 4 == 1 ? f.count - 1u : f.count;
    for (std::size_t k = 4; k < quads_end; k += 4) {
        if (!read_in_view(f, k, s)) return false;
    }
    if (!read_gsv_signal(f, s.details)) return false;
    // The signal ID stands at the end of the sentence and is known only now, so the satellites are
    // marked in a second pass.
    for (std::size_t k = 0; k < s.in_view_count; ++k)
        mark_signal(s.details.signal_id, s.in_view[k]);
    return commit(f, s);
}

// $GPVTG,220.86,T,,M,2.550,N,4.724,K,A*34 (before NMEA 3.01: $GPVTG,220.86,,2.550,4.724*hh)
bool decode_vtg(const NmeaFields& f, NmeaSentence& s) {
    // The unit letters tell the two layouts apart, and either one is enough. In the first example
    // knots are in field 5 and km/h in field 7, in the older form in fields 3 and 4.
    const bool lettered = f[2] == "T" || f[8] == "K";
    const std::string_view knots = lettered ? f[5] : f[3];
    const std::string_view kmh = lettered ? f[7] : f[4];
    if (!read_course(f[1], s)) return false;
    // Knots carry more digits than km/h in every receiver seen; km/h when they are missing.
    if (!knots.empty()) return read_knots(knots, s) && commit(f, s);
    double speed_kmh = 0;
    // The limit is the knots limit converted to km/h, 18520. Both units lead to the same speed:
    // 2.550 knots and 4.724 km/h are each about 1.31 m/s.
    if (!read_optional(kmh, 0, kMaxSpeedKnots * 1.852, s.has_speed, speed_kmh)) return false;
    s.speed_mps = speed_kmh * kMpsPerKmh;
    return commit(f, s);
}

// $GNGLL,4404.14012,N,12118.85993,W,001037.00,A,A*67
bool decode_gll(const NmeaFields& f, NmeaSentence& s) {
    if (!read_status(f[6], s.validity)) return false;
    apply_faa_mode(f[7], s.validity);
    read_mode_indicator(f[7], s.details);
    if (!read_time_field(f, 5, s) || !read_position(f, 1, s)) return false;
    // Without a status the position is kept but the dimension stays unknown.
    s.dimension = s.validity == NmeaValidity::valid ? FixDimension::two_d : FixDimension::unknown;
    if (s.validity == NmeaValidity::invalid) s.dimension = FixDimension::none;
    return commit(f, s);
}

// $GPZDA,160012.71,11,03,2004,-1,00*7D
bool decode_zda(const NmeaFields& f, NmeaSentence& s) {
    if (!read_time_field(f, 1, s)) return false;
    // The date is all or nothing: once one part is present, an empty one fails in its reader. The
    // year needs exactly four digits, so "04" is not taken for the year 4.
    if (!f[2].empty() || !f[3].empty() || !f[4].empty()) {
        int day = 0, month = 0, year = 0;
        if (!read_unsigned(f[2], 31, day) || !read_unsigned(f[3], 12, month) || f[4].size() != 4 ||
            !read_unsigned(f[4], 9999, year)) {
            return false;
        }
        s.date = {static_cast<std::int16_t>(year), static_cast<std::int8_t>(month),
                  static_cast<std::int8_t>(day)};
        // The range checks above still let through day 0 or 31 April; the calendar check decides
        // before `has_date` is set.
        if (!is_valid_date(s.date)) return false;
        s.has_date = true;
    }
    return commit(f, s);
}

// $GPGNS,112257.00,3844.24011,N,00908.43828,W,AN,03,10.5,,*57
bool decode_gns(const NmeaFields& f, NmeaSentence& s) {
    if (!f[6].empty()) {
        // There is one letter per satellite system, and a single one other than N makes the fix
        // valid: "AN" is valid, "NN" is not. A later N does not undo it, as the loop only ever
        // sets valid.
        s.validity = NmeaValidity::invalid;
        for (char c : f[6]) {
            if (std::string_view("ADEFMNPRS").find(c) == std::string_view::npos) return false;
            if (c != 'N') s.validity = NmeaValidity::valid;
        }
    }
    return read_gns_details(f, s.details) && read_fix_data(f, s);
}

// $GNGST,223746.00,837,2.5,2.4,127,0.98,1.0,3.0*75
bool decode_gst(const NmeaFields& f, NmeaSentence& s) {
    // GST brings a time and its details but no position, so validity and dimension are left alone.
    return read_time_field(f, 1, s) && read_gst_details(f, s.details) && commit(f, s);
}

// `out` must come in fresh: empty fields can leave earlier values standing, and satellites are
// appended to the lists. After false it may be partly filled and is not to be used.
bool decode_sentence(const NmeaFields& f, NmeaSentence& out) {
    switch (f.type) {
        case NmeaType::gga:
            return decode_gga(f, out);
        case NmeaType::rmc:
            return decode_rmc(f, out);
        case NmeaType::gsa:
            return decode_gsa(f, out);
        case NmeaType::gsv:
            return decode_gsv(f, out);
        case NmeaType::vtg:
            return decode_vtg(f, out);
        case NmeaType::gll:
            return decode_gll(f, out);
        case NmeaType::zda:
            return decode_zda(f, out);
        case NmeaType::gns:
            return decode_gns(f, out);
        case NmeaType::gst:
            return decode_gst(f, out);
        default:
            return false;
    }
}

}  // namespace orbiline
