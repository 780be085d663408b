// One NMEA epoch as it is gathered, and what the decoder carries from one epoch to the next.
// `gather_sentence` takes a decoded sentence into the epoch; `complete_epoch` turns the epoch
// into a FixReport: the position only with a valid fix, the date carried over (and moved on at
// midnight), the satellites in view of the latest epoch that had any, marked with the
// satellites the epoch's GSA sentences use. Fixed storage only.
#pragma once
#include <array>
#include <cstdint>

#include "fix/fix_report.h"
#include "sources/nmea_fields.h"
#include "sources/nmea_sentences.h"

namespace orbiline {

// A sentence of a receiver's cycle: its talker, type and how many of its kind came before it
// in the epoch. A GSV group counts once, at its last part.
struct SentenceId {
    NmeaTalker talker = NmeaTalker::gp;
    NmeaType type = NmeaType::gga;
    std::uint8_t ordinal = 0;
    bool operator==(const SentenceId&) const = default;
};

// A set of satellite numbers (gpsd's, below 512): one bit each.
class SatelliteSet {
  public:
    static constexpr int kLimit = 512;
    bool contains(std::int16_t prn) const {
        return prn >= 0 && prn < kLimit && (bits_[index(prn)] >> (prn % 64) & 1u) != 0;
    }
    // A number outside the set's range stays out of it (callers then search their list).
    void insert(std::int16_t prn) {
        if (prn >= 0 && prn < kLimit) bits_[index(prn)] |= std::uint64_t{1} << (prn % 64);
    }
    static bool in_range(std::int16_t prn) { return prn >= 0 && prn < kLimit; }

  private:
    static std::size_t index(std::int16_t prn) { return static_cast<std::size_t>(prn / 64); }
    std::array<std::uint64_t, kLimit / 64> bits_{};
};

// What an epoch has gathered, but for the satellite lists themselves: a new epoch begins with
// a fresh one of these, and the lists (read only up to their counts) are not cleared.
struct NmeaEpochState {
    bool any = false;    // something gathered
    bool whole = false;  // began with the first sentence of a cycle
    std::int32_t time_ms = -1;
    NmeaTime time;
    bool has_date = false;
    NmeaDate date;
    bool has_coordinates = false;
    double latitude_deg = 0, longitude_deg = 0;
    bool said_invalid = false;  // a timed sentence said there is no fix
    // What sentences without a time said of the position, for an epoch with no timed one.
    bool untimed_invalid = false, untimed_coordinates = false;
    double untimed_latitude_deg = 0, untimed_longitude_deg = 0;
    FixDimension gsa_dimension = FixDimension::unknown;
    FixDimension fix_dimension = FixDimension::unknown;   // GGA, GNS
    FixDimension weak_dimension = FixDimension::unknown;  // RMC, GLL
    bool has_altitude = false;
    double altitude_msl_m = 0;
    bool has_speed = false, has_course = false;
    double speed_mps = 0, course_deg = 0;
    bool has_gsa_hdop = false, has_fix_hdop = false, has_pdop = false;
    double gsa_hdop = 0, fix_hdop = 0, pdop = 0;
    bool has_fix_used = false;
    std::int16_t fix_used = 0;
    bool has_gsa = false, has_gsv = false;
    std::uint16_t used_count = 0;
    SatelliteSet used_set;  // the numbers in `used`
    std::uint16_t in_view_count = 0;
    SatelliteSet in_view_set;  // the numbers in `in_view`
    std::array<std::uint8_t, static_cast<std::size_t>(NmeaTalker::count) *
                                 static_cast<std::size_t>(NmeaType::count)>
        ordinals{};
    bool has_last = false;
    SentenceId last;  // the sentence that ended last
    NmeaEpochDetails details;
};

struct NmeaEpoch : NmeaEpochState {
    std::array<std::int16_t, FixReport::kMaxSatellites> used{};        // used_count of them
    std::array<SatelliteReport, FixReport::kMaxSatellites> in_view{};  // in_view_count of them
    // Begins a new epoch.
    void restart() { static_cast<NmeaEpochState&>(*this) = NmeaEpochState{}; }
};

struct NmeaCarried {
    bool has_date = false;
    NmeaDate date;
    std::int32_t last_time_ms = -1;
    FixDimension last_kind = FixDimension::unknown;  // 2D or 3D, as GSA, GGA or GNS stated last
    bool has_view = false;
    std::uint16_t in_view_count = 0;
    std::array<SatelliteReport, FixReport::kMaxSatellites> in_view{};
    std::uint16_t used_count = 0;
    std::array<std::int16_t, FixReport::kMaxSatellites> used{};
    SatelliteSet used_set;
};

// Takes the sentence into the epoch; true when it ends a sentence of the cycle (every sentence
// but a GSV part before the last), which `epoch.last` then names.
bool gather_sentence(NmeaEpoch& epoch, const NmeaSentence& sentence);
void complete_epoch(const NmeaEpoch& epoch, NmeaCarried& carried, FixReport& out);

}  // namespace orbiline
