/*
 * Turns one fix report into the text of a cycle: GGA, RMC, GSA, GSV, VTG and ZDA. cycle_of first
 * judges the time, date, position and satellite systems, and the append functions take those
 * verdicts from Cycle so that the sentences agree with each other. They write through Sentences,
 * which remembers one open sentence: begin, fields and end must come in that order, without
 * nesting. A value that is missing or out of range leaves its field empty, never left out, so
 * later fields keep their places.
 */
#include "recording/nmea_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "recording/gpx_text.h"

namespace orbiline {

namespace {

// A nautical mile is 1852 m: 10 m/s gives 19.438 knots.
constexpr double kKnotsPerMps = 3600.0 / 1852.0;
constexpr double kKmhPerMps = 3.6;
// Heights and speeds beyond these are no receiver's values: their fields stay empty.
constexpr double kLowestHeightM = -10000, kHighestHeightM = 100000;
constexpr double kFastestMps = 10000 / kKnotsPerMps;  // 10000 knots
constexpr double kLargestDop = 99.99;
constexpr std::size_t kIdsPerGsa = 12;
constexpr std::size_t kSatellitesPerGsv = 4;

// A satellite system as NMEA names it: its talker, its NMEA 4.11 system ID and the gpsd numbers
// of its satellites with the offset that gives the NMEA number.
struct NmeaSystem {
    std::string_view talker;
    int system_id;
    int first, last, offset;
};
// The order matters: cycle_of takes index 0 for GPS and SBAS. The ranges include both ends and
// must not overlap, since system_of returns the first match.
constexpr std::array<NmeaSystem, 5> kSystems{{
    {"GP", 1, 1, 64, 0},  // GPS 1-32 and SBAS 33-64
    {"GL", 2, 65, 96, 0},
    {"GA", 3, 301, 336, 300},
    {"GB", 4, 401, 463, 400},
    {"GQ", 5, 193, 202, 192},
}};
// One past the last index, so it must never index kSystems. append_gsa_group also takes it to mean
// satellites of whichever system.
constexpr std::size_t kNoSystem = kSystems.size();

std::size_t system_of(int prn) {
    for (std::size_t i = 0; i < kSystems.size(); ++i)
        if (prn >= kSystems[i].first && prn <= kSystems[i].last) return i;
    return kNoSystem;
}

// The lowest value is accepted, the highest is not; NaN and infinities fail too.
bool usable(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value < highest;
}

// Sentences appended to a text: begin() writes "$" and the address, field() starts each
// field after a comma, end() the checksum and the line end.
class Sentences {
  public:
    explicit Sentences(std::string& out) : out_(out) {}
    void begin(std::string_view talker, std::string_view type) {
        start_ = out_.size();
        out_ += '$';
        out_ += talker;
        out_ += type;
    }
    void end() {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // Taken before the asterisk is added, and from after the dollar sign, as the checksum
        // covers only what lies between them.
        const unsigned sum = nmea_checksum(std::string_view(out_).substr(start_ + 1));
        out_ += '*';
        out_ += kHex[sum >> 4];
        out_ += kHex[sum & 15];
        out_ += "\r\n";
    }
    // Starts the next field and gives the text to append it to.
    std::string& field() {
        // The reference is to the whole output, not to the field alone: callers must append to it,
        // never assign, and finish before starting another field.
        out_ += ',';
        return out_;
    }
    void field(std::string_view text) { field() += text; }
    void empty_fields(std::size_t n) { out_.append(n, ','); }

  private:
    std::string& out_;
    std::size_t start_ = 0;
};

// What every sentence of the cycle needs to know about the fix.
struct Cycle {
    // Only a reference: the report must outlive the Cycle.
    const FixReport& fix;
    bool time = false, date = false, valid = false;
    bool multi = false;  // satellites of more than GPS (and SBAS)
    std::string_view talker = "GP";
};

bool has_time(const FixReport& f) {
    // Seconds reach just under 61 so that a leap second passes.
    return f.has_time && f.hour >= 0 && f.hour < 24 && f.minute >= 0 && f.minute < 60 &&
           usable(f.second, 0, 61);
}

// A day the calendar has (no 31 June, no 29 February of a common year), in years of four digits.
bool has_date(const FixReport& f) {
    using namespace std::chrono;
    return f.has_date && f.year >= 1 && f.year <= 9999 &&
           year_month_day{year{f.year}, month{static_cast<unsigned>(f.month)},
                          day{static_cast<unsigned>(f.day)}}
               .ok();
}

bool has_position(const FixReport& f) {
    // Longitudes up to one and a half turns either way are accepted here, because append_position
    // brings them into range; latitudes have no such second chance.
    return f.has_position && std::isfinite(f.latitude_deg) && std::abs(f.latitude_deg) <= 90 &&
           usable(f.longitude_deg, -540, 540);
}

std::size_t satellite_count(const FixReport& f) {
    // Capped at the array's size, so that loops over the satellites cannot run past it.
    return f.has_satellites ? std::min<std::size_t>(f.satellite_count, f.satellites.size()) : 0;
}

Cycle cycle_of(const FixReport& f) {
    Cycle c{f};
    c.time = has_time(f);
    c.date = has_date(f);
    // A position without a time is not valid either: its fields stay empty and RMC says V.
    c.valid = c.time && has_position(f);
    for (std::size_t i = 0; i < satellite_count(f); ++i) {
        const std::size_t system = system_of(f.satellites[i].prn);
        // Satellites in view count here, used or not. Index 0 does not, so GPS with SBAS keeps the
        // GP talker.
        if (system != 0 && system != kNoSystem) c.multi = true;
    }
    if (c.multi) c.talker = "GN";
    return c;
}

// hhmmss.ss
void append_time(std::string& out, const Cycle& c) {
    if (!c.time) return;
    long hundredths = std::lround(c.fix.second * 100);
    // Rounding must not make a 60th second: 59.997 gives 6000 hundredths, cut to 5999 and written
    // 59.99. A leap second is held to 60.99 in the same way.
    if (c.fix.second < 60) hundredths = std::min(hundredths, 5999L);
    hundredths = std::min(hundredths, 6099L);
    append_int(out, c.fix.hour, 2);
    append_int(out, c.fix.minute, 2);
    append_int(out, hundredths / 100, 2);
    out += '.';
    append_int(out, hundredths % 100, 2);
}

// An angle's magnitude as degrees and minutes with seven decimals, then its hemisphere letter.
void append_angle(Sentences& s, double degrees, int degree_digits, char positive, char negative) {
    constexpr long long kUnitsPerDegree = 600000000;  // 1e-7 minutes
    constexpr long long kUnitsPerMinute = 10000000;
    // Rounded once, before the split, so that a carry reaches the degrees and minutes never show
    // 60. For -12.5 the units are 7500000000: 12 degrees, and a remainder of 300000000 that makes
    // 30 minutes, 1230.0000000 in a latitude.
    const long long units = std::llround(std::abs(degrees) * kUnitsPerDegree);
    std::string& out = s.field();
    append_int(out, static_cast<long>(units / kUnitsPerDegree), degree_digits);
    const long long minutes = units % kUnitsPerDegree;
    append_int(out, static_cast<long>(minutes / kUnitsPerMinute), 2);
    out += '.';
    append_int(out, static_cast<long>(minutes % kUnitsPerMinute), 7);
    // A tiny negative angle that rounds to zero gets the positive letter.
    s.field() += degrees < 0 && units != 0 ? negative : positive;
}

double longitude_in_range(double lon) {
    // fmod keeps the sign of its dividend, hence the correction below. 190 gives 10, then -170;
    // -190 gives -10, then 350, then 170. Exactly 180 becomes -180 and is written as W.
    double l = std::fmod(lon + 180.0, 360.0);
    if (l < 0) l += 360.0;
    return l - 180.0;
}

void append_position(Sentences& s, const Cycle& c) {
    if (!c.valid) {
        // Latitude, longitude and their two hemisphere letters.
        s.empty_fields(4);
        return;
    }
    append_angle(s, c.fix.latitude_deg, 2, 'N', 'S');
    append_angle(s, longitude_in_range(c.fix.longitude_deg), 3, 'E', 'W');
}

void append_if(Sentences& s, bool given, double value, int decimals) {
    // The field is started even when no value is given, which keeps its comma.
    std::string& out = s.field();
    if (given) append_fixed(out, value, decimals);
}

bool has_dop(bool given, double dop) {
    // The small margin lets 99.99 itself through, as usable excludes its upper end.
    return given && usable(dop, 0, kLargestDop + 0.001);
}

bool has_speed(const Cycle& c) {
    return c.valid && c.fix.has_speed && usable(c.fix.speed_mps, 0, kFastestMps);
}

bool has_course(const Cycle& c) {
    return c.valid && c.fix.has_course && usable(c.fix.course_deg, 0, 360);
}

void append_knots(Sentences& s, const Cycle& c) {
    append_if(s, has_speed(c), c.fix.speed_mps * kKnotsPerMps, 3);
}

void append_course(Sentences& s, const Cycle& c) {
    append_if(s, has_course(c), c.fix.course_deg, 2);
}

std::string_view mode_letter(const Cycle& c) {
    return c.valid ? "A" : "N";
}

// $GPRMC,233139.00,A,3540.8364817,N,13945.6979537,E,0.000,,280296,,,A*hh
void append_rmc(Sentences& s, const Cycle& c) {
    s.begin(c.talker, "RMC");
    append_time(s.field(), c);
    s.field(c.valid ? "A" : "V");
    append_position(s, c);
    append_knots(s, c);
    append_course(s, c);
    std::string& date = s.field();
    if (c.date) {
        append_int(date, c.fix.day, 2);
        append_int(date, c.fix.month, 2);
        append_int(date, c.fix.year % 100, 2);
    }
    s.empty_fields(2);  // magnetic variation
    s.field(mode_letter(c));
    s.end();
}

// $GPGGA,233139.00,3540.8364817,N,13945.6979537,E,1,07,,5.00,M,,M,,*hh
void append_gga(Sentences& s, const Cycle& c) {
    const FixReport& f = c.fix;
    s.begin(c.talker, "GGA");
    append_time(s.field(), c);
    append_position(s, c);
    s.field(c.valid ? "1" : "0");
    std::string& used = s.field();
    // Held to 99 because the field has two digits.
    if (f.has_satellites_used && f.satellites_used >= 0)
        append_int(used, std::min<long>(f.satellites_used, 99), 2);
    append_if(s, has_dop(f.has_hdop, f.hdop), f.hdop, 2);
    // Needs a valid fix as well: a height alone is not written.
    const bool altitude =
        c.valid && f.has_altitude && usable(f.altitude_msl_m, kLowestHeightM, kHighestHeightM);
    append_if(s, altitude, f.altitude_msl_m, 2);
    s.field("M");
    s.field();  // geoid separation: not known
    s.field("M");
    s.empty_fields(2);  // differential age and station
    s.end();
}

// The used satellites of one system (kNoSystem: of every system) in GSA sentences of twelve;
// with_id adds the system ID of NMEA 4.11. A group without any writes one sentence only when
// asked to (always_one).
// $GPGSA,A,3,15,22,07,,,,,,,,,,3.00,,*hh
void append_gsa_group(Sentences& s, const Cycle& c, std::size_t system, bool with_id,
                      bool always_one) {
    const FixReport& f = c.fix;
    std::size_t ids = 0;
    bool open = false;
    const auto begin = [&] {
        s.begin(c.talker, "GSA");
        s.field("A");
        // 1 is no fix, 2 two-dimensional, 3 three-dimensional; a valid fix not marked three_d is
        // given as 2.
        s.field() += !c.valid ? '1' : f.dimension == FixDimension::three_d ? '3' : '2';
        open = true;
        ids = 0;
    };
    const auto end = [&] {
        // Fills up to twelve ID places so that the DOP fields stay where readers expect them.
        s.empty_fields(kIdsPerGsa - ids);
        append_if(s, has_dop(f.has_pdop, f.pdop), f.pdop, 2);
        append_if(s, has_dop(f.has_hdop, f.hdop), f.hdop, 2);
        s.field();  // VDOP: not known
        // with_id needs a real system: kNoSystem would index past the table.
        if (with_id) append_int(s.field(), kSystems[system].system_id);
        s.end();
        open = false;
    };
    for (std::size_t i = 0; i < satellite_count(f); ++i) {
        const SatelliteReport& sat = f.satellites[i];
        const std::size_t of = system_of(sat.prn);
        if (!sat.used || of == kNoSystem || (system != kNoSystem && of != system)) continue;
        // A full sentence is closed only when another satellite comes, so exactly twelve make one
        // sentence. Fifteen make two, the second with three IDs and nine empty places.
        if (open && ids == kIdsPerGsa) end();
        if (!open) begin();
        append_int(s.field(), sat.prn - kSystems[of].offset, 2);
        ++ids;
        // One satellite written is enough: no empty sentence is wanted after the loop.
        always_one = false;
    }
    if (always_one) begin();
    if (open) end();
}

bool any_used(const FixReport& f, std::size_t system) {
    for (std::size_t i = 0; i < satellite_count(f); ++i)
        if (f.satellites[i].used && system_of(f.satellites[i].prn) == system) return true;
    return false;
}

void append_gsa(Sentences& s, const Cycle& c) {
    bool wrote = false;
    if (c.multi) {
        // With several systems the NMEA numbers repeat (301 and 1 both become 1), so each system
        // gets sentences of its own, told apart by system ID.
        for (std::size_t system = 0; system < kSystems.size(); ++system) {
            if (!any_used(c.fix, system)) continue;
            append_gsa_group(s, c, system, true, false);
            wrote = true;
        }
    }
    // Reached with GPS and SBAS alone, or when no listed system has a used satellite; the cycle
    // thus has at least one GSA.
    if (!wrote) append_gsa_group(s, c, kNoSystem, false, true);
}

void append_in_view(Sentences& s, const SatelliteReport& sat, int offset) {
    append_int(s.field(), sat.prn - offset, 2);
    std::string& elevation = s.field();
    if (sat.has_elevation && sat.elevation_deg >= 0 && sat.elevation_deg <= 90)
        append_int(elevation, sat.elevation_deg, 2);
    std::string& azimuth = s.field();
    if (sat.has_azimuth && sat.azimuth_deg >= 0 && sat.azimuth_deg < 360)
        append_int(azimuth, sat.azimuth_deg, 3);
    std::string& snr = s.field();
    // The limits are those of rounding: 0.5 becomes 1 and anything below 99.5 at most 99, so the
    // value fits two digits and is never 0.
    if (sat.has_snr && usable(sat.snr_dbhz, 0.5, 99.5))
        append_int(snr, std::lround(sat.snr_dbhz), 2);
}

// The satellites in view of one system, four to a sentence.
// $GPGSV,2,1,08,15,40,090,26,22,20,180,44,03,10,270,,07,60,020,36*hh
void append_gsv(Sentences& s, const Cycle& c, std::size_t system) {
    const FixReport& f = c.fix;
    const NmeaSystem& sys = kSystems[system];
    std::size_t in_view = 0;
    // Counted ahead, since each sentence states the total and the number of parts.
    for (std::size_t i = 0; i < satellite_count(f); ++i)
        if (system_of(f.satellites[i].prn) == system) ++in_view;
    // Rounds up: 8 satellites take 2 sentences, 9 take 3.
    const std::size_t parts = (in_view + kSatellitesPerGsv - 1) / kSatellitesPerGsv;
    std::size_t n = 0;
    for (std::size_t i = 0; i < satellite_count(f); ++i) {
        if (system_of(f.satellites[i].prn) != system) continue;
        // Every fourth satellite closes the sentence before it, if there is one, and opens the
        // next.
        if (n % kSatellitesPerGsv == 0) {
            if (n > 0) s.end();
            s.begin(sys.talker, "GSV");
            append_int(s.field(), static_cast<long>(parts));
            append_int(s.field(), static_cast<long>(n / kSatellitesPerGsv + 1));
            append_int(s.field(), static_cast<long>(in_view), 2);
        }
        append_in_view(s, f.satellites[i], sys.offset);
        ++n;
    }
    // Closes the last sentence, full or not; a system with nothing in view has written none.
    if (n > 0) s.end();
}

// $GPVTG,123.00,T,,M,12.345,N,22.863,K,A*hh
void append_vtg(Sentences& s, const Cycle& c) {
    s.begin(c.talker, "VTG");
    append_course(s, c);
    s.field("T");
    s.field();  // magnetic course
    s.field("M");
    append_knots(s, c);
    s.field("N");
    append_if(s, has_speed(c), c.fix.speed_mps * kKmhPerMps, 3);
    s.field("K");
    s.field(mode_letter(c));
    s.end();
}

// $GPZDA,233139.00,28,02,1996,00,00*hh
void append_zda(Sentences& s, const Cycle& c) {
    s.begin(c.talker, "ZDA");
    append_time(s.field(), c);
    if (c.date) {
        append_int(s.field(), c.fix.day, 2);
        append_int(s.field(), c.fix.month, 2);
        append_int(s.field(), c.fix.year, 4);
        s.field("00");  // the zone: UTC
        s.field("00");
    } else {
        // Day, month, year and the two zone fields.
        s.empty_fields(5);
    }
    s.end();
}

}  // namespace

unsigned nmea_checksum(std::string_view body) {
    unsigned sum = 0;
    // The cast stops a negative char from setting bits above the low eight; end() relies on a sum
    // below 256 to index its hex digits.
    for (char ch : body) sum ^= static_cast<unsigned char>(ch);
    return sum;
}

// Appends without clearing, so a caller that reuses its buffer must empty it first.
void append_nmea_cycle(std::string& out, const FixReport& fix) {
    const Cycle c = cycle_of(fix);
    Sentences s(out);
    append_gga(s, c);
    append_rmc(s, c);
    append_gsa(s, c);
    for (std::size_t system = 0; system < kSystems.size(); ++system) append_gsv(s, c, system);
    append_vtg(s, c);
    append_zda(s, c);
}

}  // namespace orbiline
