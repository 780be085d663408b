/*
 * Folds the sentences of one receiver cycle into an NmeaEpoch and makes a FixReport of it.
 * gather_sentence records what each sentence said, keeping GSA, GGA or GNS, weaker and untimed
 * sources apart; complete_epoch then chooses between them, so a stronger source wins even when it
 * comes first. NmeaCarried outlives the epoch: it holds the date, last time, kind of fix and
 * satellites, is updated as epochs are completed, and fills in for an epoch that lacks them. The
 * caller restarts the epoch after completing it.
 */
#include "sources/nmea_epoch.h"

#include <algorithm>

#include "fix/calendar.h"
#include "sources/satellite_merge.h"

namespace orbiline {

namespace {

constexpr std::int32_t kMsPerDay = 24 * 3600 * 1000;

bool said_no_fix(const NmeaSentence& s) {
    return s.validity == NmeaValidity::invalid;
}

// A sentence without a time says nothing about the epoch's position when a timed one does:
// what it says is kept apart and used only by an epoch that has no timed sentence at all.
void gather_untimed_position(NmeaEpoch& e, const NmeaSentence& s) {
    if (said_no_fix(s)) e.untimed_invalid = true;
    if (s.has_coordinates && !said_no_fix(s)) {
        e.untimed_coordinates = true;
        e.untimed_latitude_deg = s.latitude_deg;
        e.untimed_longitude_deg = s.longitude_deg;
    }
}

void gather_position(NmeaEpoch& e, const NmeaSentence& s) {
    if (!s.has_time) {
        gather_untimed_position(e, s);
        return;
    }
    // One timed sentence saying invalid is enough: complete_position then reports no position,
    // even where another gave coordinates.
    if (said_no_fix(s)) e.said_invalid = true;
    if (s.has_coordinates && !said_no_fix(s)) {
        e.has_coordinates = true;
        e.latitude_deg = s.latitude_deg;
        e.longitude_deg = s.longitude_deg;
    }
    if (s.has_altitude && !said_no_fix(s)) {
        e.has_altitude = true;
        e.altitude_msl_m = s.altitude_msl_m;
    }
}

// Neither time nor validity is asked for, so an untimed VTG counts too; complete_position passes
// the motion on only with a position.
void gather_motion(NmeaEpoch& e, const NmeaSentence& s) {
    if (s.has_speed) {
        e.has_speed = true;
        e.speed_mps = s.speed_mps;
    }
    if (s.has_course) {
        e.has_course = true;
        e.course_deg = s.course_deg;
    }
}

void gather_fix_quality(NmeaEpoch& e, const NmeaSentence& s) {
    // An untimed sentence other than a GSA may supply a HDOP only while there is none, and a timed
    // GGA or GNS with one overwrites it later.
    if (!s.has_time && s.type != NmeaType::gsa) {
        if (s.has_hdop && !e.has_fix_hdop) e.has_fix_hdop = true, e.fix_hdop = s.hdop;
        return;
    }
    if (s.type == NmeaType::gsa) {
        // A receiver may send one GSA for each system, so the highest dimension stated in the
        // epoch is kept; this relies on the order of the FixDimension enumerators.
        e.gsa_dimension = std::max(e.gsa_dimension, s.dimension);
        if (s.has_hdop) e.has_gsa_hdop = true, e.gsa_hdop = s.hdop;
        if (s.has_pdop) e.has_pdop = true, e.pdop = s.pdop;
        return;
    }
    if (s.type == NmeaType::gga || s.type == NmeaType::gns) {
        if (s.dimension != FixDimension::unknown) e.fix_dimension = s.dimension;
        if (s.has_hdop) e.has_fix_hdop = true, e.fix_hdop = s.hdop;
        if (s.has_satellites_used) e.has_fix_used = true, e.fix_used = s.satellites_used;
        return;
    }
    if (s.dimension != FixDimension::unknown) e.weak_dimension = s.dimension;
}

// Whether `prn` is in the list [begin, end) that `set` holds: the set answers for the numbers
// it can hold, the list itself for any other.
bool is_listed(const SatelliteSet& set, const std::int16_t* begin, const std::int16_t* end,
               std::int16_t prn) {
    if (SatelliteSet::in_range(prn)) return set.contains(prn);
    return std::find(begin, end, prn) != end;
}

void gather_used(NmeaEpoch& e, const NmeaSentence& s) {
    // Set even by a GSA that lists no satellite, which makes the epoch report 0 used rather than
    // fall back on GGA's count. Several GSAs add up, each number counted once, and numbers beyond
    // the array's size are left out.
    e.has_gsa = true;
    for (std::size_t k = 0; k < s.used_count; ++k) {
        const std::int16_t prn = s.used[k];
        if (is_listed(e.used_set, e.used.data(), e.used.data() + e.used_count, prn)) continue;
        if (e.used_count < e.used.size()) {
            e.used[e.used_count++] = prn;
            e.used_set.insert(prn);
        }
    }
}

void gather_in_view(NmeaEpoch& e, const NmeaSentence& s) {
    e.has_gsv = true;
    for (std::size_t k = 0; k < s.in_view_count; ++k) {
        const SatelliteReport& sat = s.in_view[k];
        const auto end = e.in_view.begin() + e.in_view_count;
        // A number in range and not yet in the set is new, which saves the search. One in the set,
        // or one the set cannot hold, is looked up in the list and merged when found, so a
        // satellite sent again keeps a single entry.
        if (!SatelliteSet::in_range(sat.prn) || e.in_view_set.contains(sat.prn)) {
            const auto found =
                std::find_if(e.in_view.begin(), end,
                             [&](const SatelliteReport& old) { return old.prn == sat.prn; });
            if (found != end) {
                merge_satellite(*found, sat);
                continue;
            }
        }
        if (e.in_view_count < e.in_view.size()) {
            e.in_view[e.in_view_count++] = sat;
            e.in_view_set.insert(sat.prn);
        }
    }
}

bool end_sentence(NmeaEpoch& e, const NmeaSentence& s) {
    if (!s.ends_group()) return false;
    // Has to be the same formula as slot_of in the decoder, which reads these ordinals.
    const std::size_t slot =
        static_cast<std::size_t>(s.talker) * static_cast<std::size_t>(NmeaType::count) +
        static_cast<std::size_t>(s.type);
    // The first sentence of a talker and type gets 1, leaving 0 to mean none yet, which `holds` in
    // the decoder relies on. A talker's second GSA gets 2, so the decoder can tell which of them
    // ends the cycle. The count stops at 255 rather than wrap back to 0.
    if (e.ordinals[slot] < 255) ++e.ordinals[slot];
    e.has_last = true;
    e.last = {s.talker, s.type, e.ordinals[slot]};
    return true;
}

void advance_day(NmeaDate& date) {
    // Goes through a day number so that month and year ends come out right: 31 December becomes 1
    // January of the next year.
    const calendar::CivilDate next =
        calendar::civil_from_days(calendar::days_from_civil(date.year, date.month, date.day) + 1);
    date.year = static_cast<std::int16_t>(next.year);
    date.month = static_cast<std::int8_t>(next.month);
    date.day = static_cast<std::int8_t>(next.day);
}

// The epoch's own date, or the last one, moved on when the time went past midnight.
void complete_date(const NmeaEpoch& e, NmeaCarried& c, FixReport& out) {
    // The epoch's own date is taken as it is. Without one, a time more than half a day before the
    // last means a new day: 23:59:59 to 00:00:00 steps back 86,399,000 ms, above 43,200,000. A
    // time one second earlier does not move the date.
    if (e.has_date) {
        c.has_date = true;
        c.date = e.date;
    } else if (c.has_date && e.time_ms >= 0 && c.last_time_ms - e.time_ms > kMsPerDay / 2) {
        advance_day(c.date);
    }
    if (e.time_ms >= 0) c.last_time_ms = e.time_ms;
    out.has_date = c.has_date;
    out.year = c.date.year;
    out.month = c.date.month;
    out.day = c.date.day;
}

bool is_fix_kind(FixDimension d) {
    return d == FixDimension::two_d || d == FixDimension::three_d;
}

// The kind of a fix that the timed sentences say is valid: the GSA's 2D or 3D, else the GGA's or
// GNS's, else the one stated last by any of them, else RMC's or GLL's 2D. A GSA saying there is
// no fix does not undo a fix its epoch's timed sentences report.
FixDimension kind_of_fix(const NmeaEpoch& e, const NmeaCarried& c) {
    if (is_fix_kind(e.gsa_dimension)) return e.gsa_dimension;
    if (is_fix_kind(e.fix_dimension)) return e.fix_dimension;
    // An epoch with only an RMC thus keeps the three_d of an earlier GSA instead of falling to the
    // weaker kind.
    if (is_fix_kind(c.last_kind)) return c.last_kind;
    return e.weak_dimension;
}

// The kind stated by the epoch's GSA, GGA or GNS, kept for epochs that state none.
void carry_kind(const NmeaEpoch& e, NmeaCarried& c) {
    if (is_fix_kind(e.gsa_dimension)) {
        c.last_kind = e.gsa_dimension;
    } else if (is_fix_kind(e.fix_dimension)) {
        c.last_kind = e.fix_dimension;
    }
}

FixDimension dimension_without_fix(const NmeaEpoch& e) {
    if (e.gsa_dimension != FixDimension::unknown) return e.gsa_dimension;
    if (e.fix_dimension != FixDimension::unknown) return e.fix_dimension;
    return e.weak_dimension;
}

// The position an epoch reports: its timed sentences', or, in an epoch without a timed
// sentence, its untimed ones'.
struct SaidPosition {
    bool coordinates = false, invalid = false;
    double latitude_deg = 0, longitude_deg = 0;
};

SaidPosition said_position(const NmeaEpoch& e) {
    // An epoch with a time does not fall back on untimed coordinates, even when its timed
    // sentences gave none.
    if (e.time_ms >= 0) return {e.has_coordinates, e.said_invalid, e.latitude_deg, e.longitude_deg};
    return {e.untimed_coordinates, e.untimed_invalid, e.untimed_latitude_deg,
            e.untimed_longitude_deg};
}

void complete_position(const NmeaEpoch& e, NmeaCarried& c, FixReport& out) {
    const SaidPosition said = said_position(e);
    out.has_position = said.coordinates && !said.invalid;
    // Altitude, speed and course stay at the defaults complete_epoch set, so an epoch without a
    // position reports no motion. The kind it states is still carried on for later epochs.
    if (!out.has_position) {
        out.dimension = said.invalid ? FixDimension::none : dimension_without_fix(e);
        carry_kind(e, c);
        return;
    }
    out.dimension = kind_of_fix(e, c);
    carry_kind(e, c);
    out.latitude_deg = said.latitude_deg;
    out.longitude_deg = said.longitude_deg;
    out.has_altitude = e.has_altitude;
    out.altitude_msl_m = e.altitude_msl_m;
    out.has_speed = e.has_speed;
    out.speed_mps = e.speed_mps;
    out.has_course = e.has_course;
    out.course_deg = e.course_deg;
}

void complete_satellites(const NmeaEpoch& e, NmeaCarried& c, FixReport& out) {
    // The view and the used list are carried separately, so an epoch with a GSA but no GSV marks
    // the used satellites in the last view received. The used array and its set are copied
    // together because is_listed needs both.
    if (e.has_gsv) {
        c.has_view = true;
        c.in_view_count = e.in_view_count;
        std::copy_n(e.in_view.begin(), e.in_view_count, c.in_view.begin());
    }
    if (e.has_gsa) {
        c.used_count = e.used_count;
        std::copy_n(e.used.begin(), e.used_count, c.used.begin());
        c.used_set = e.used_set;
    }
    out.has_satellites = e.has_gsa || e.has_gsv;
    if (!out.has_satellites || !c.has_view) return;
    out.satellite_count = c.in_view_count;
    const std::int16_t* used_end = c.used.data() + c.used_count;
    for (std::size_t k = 0; k < c.in_view_count; ++k) {
        out.satellites[k] = c.in_view[k];
        out.satellites[k].used = is_listed(c.used_set, c.used.data(), used_end, c.in_view[k].prn);
    }
}

}  // namespace

bool gather_sentence(NmeaEpoch& e, const NmeaSentence& s) {
    e.any = true;
    // The first time stays for the epoch; the decoder completes an epoch before it passes on a
    // sentence with another time.
    if (s.has_time && e.time_ms < 0) {
        e.time_ms = s.time.ms_of_day;
        e.time = s.time;
    }
    if (s.has_date) {
        e.has_date = true;
        e.date = s.date;
    }
    gather_position(e, s);
    gather_motion(e, s);
    gather_fix_quality(e, s);
    if (s.type == NmeaType::gsa) gather_used(e, s);
    if (s.type == NmeaType::gsv) gather_in_view(e, s);
    gather_details(e.details, s);
    return end_sentence(e, s);
}

void complete_epoch(const NmeaEpoch& e, NmeaCarried& c, FixReport& out) {
    // Clears whatever the caller's report held, since complete_position and complete_satellites
    // return early and leave the rest untouched.
    out = FixReport{};
    if (e.time_ms >= 0) {
        out.has_time = true;
        out.hour = e.time.hour;
        out.minute = e.time.minute;
        out.second = e.time.second;
    }
    complete_date(e, c, out);
    complete_position(e, c, out);
    out.has_hdop = e.has_gsa_hdop || e.has_fix_hdop;
    out.hdop = e.has_gsa_hdop ? e.gsa_hdop : e.fix_hdop;
    out.has_pdop = e.has_pdop;
    out.pdop = e.pdop;
    out.has_satellites_used = e.has_gsa || e.has_fix_used;
    out.satellites_used = e.has_gsa ? static_cast<std::int16_t>(e.used_count) : e.fix_used;
    complete_satellites(e, c, out);
    complete_details(e.details, out);
}

}  // namespace orbiline
