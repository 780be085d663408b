// One fix as a receiver of today reports it, in the units of the world: the record that the NMEA
// and gpsd sources fill and that the display adapter and the GPX writer read. Every value says
// whether the source gave it; nothing here is drawn or formatted. Positions are signed (north and
// east positive, WGS-84), times are UTC. The record is a plain value of fixed size: filling it
// allocates nothing.
#pragma once
#include <array>
#include <cstdint>

namespace orbiline {

enum class FixDimension : std::uint8_t { unknown, none, two_d, three_d };

// How a report stands to its epoch: whole (the epoch's one report), the first word on an epoch
// that later reports may refine (gpsd's first TPV of a time), or such a later word.
enum class EpochStep : std::uint8_t { whole, opens, refines };

// How the position was found, where the source says: GGA quality, GNS and RMC mode indicators,
// gpsd's `status`.
enum class FixQuality : std::uint8_t {
    unknown,
    none,
    autonomous,
    dgps,
    rtk_float,
    rtk_fixed,
    dead_reckoning,
    precise,    // P(PS) or gpsd's status 7 (surveyed)
    manual,     // M: entered by hand
    simulated,  // S
};

// The satellite systems, with the letter of their labels (G05, R12, E03, C22, J02, S33, I04).
enum class GnssSystem : std::uint8_t { unknown, gps, sbas, glonass, galileo, beidou, qzss, navic };

// A number as a source sent it: its value and how many decimals it was written with.
struct SentValue {
    bool given = false;
    std::int8_t decimals = -1;  // -1: not known (printed with two)
    double value = 0;
};

// One signal of a satellite: its signal ID as the source numbers it (NMEA 4.10's, 0 when not
// given; gpsd's sigid) and C/N0.
struct SignalReport {
    std::uint8_t signal_id = 0;
    bool has_snr = false;
    float snr_dbhz = 0;
};

// A satellite in view. Numbers as gpsd gives them: GPS 1-32, SBAS 33-64, GLONASS 65-96,
// QZSS 193-199, Galileo 301-336, BeiDou 401-437.
struct SatelliteReport {
    std::int16_t prn = 0;
    bool has_elevation = false, has_azimuth = false, has_snr = false;
    std::int16_t elevation_deg = 0;  // [-90, 90]
    std::int16_t azimuth_deg = 0;    // [0, 359]
    float snr_dbhz = 0;              // [0, 99]; 0 or absent: in view without a signal
    bool used = false;               // used in the fix
    // The system and the system's own number (GPS PRN, GLONASS slot, Galileo E number, ...)
    // where the source says them; unknown: taken from prn.
    GnssSystem system = GnssSystem::unknown;
    std::int16_t svid = 0;
    // Each signal reported apart (dual-band receivers); signal_count 0: only snr_dbhz above.
    static constexpr std::size_t kMaxSignals = 4;
    std::uint8_t signal_count = 0;
    std::array<SignalReport, kMaxSignals> signals{};
};

struct FixReport {
    static constexpr std::size_t kMaxSatellites = 128;

    // UTC time of the fix and its date
    bool has_time = false;
    std::int8_t hour = 0, minute = 0;
    double second = 0;  // [0, 61)
    bool has_date = false;
    std::int16_t year = 0;  // four digits
    std::int8_t month = 0, day = 0;

    FixDimension dimension = FixDimension::unknown;
    bool has_position = false;  // a valid position of a fix
    double latitude_deg = 0;    // [-90, 90]
    double longitude_deg = 0;   // [-180, 180)
    bool has_altitude = false;
    double altitude_msl_m = 0;
    bool has_speed = false;
    double speed_mps = 0;
    bool has_course = false;
    double course_deg = 0;  // true, [0, 360)
    bool has_hdop = false, has_pdop = false;
    double hdop = 0, pdop = 0;
    bool has_satellites_used = false;
    std::int16_t satellites_used = 0;

    // What the receiver page reads besides; each as the source sent it.
    FixQuality quality = FixQuality::unknown;
    SentValue dgps_age_s;  // age of the differential corrections
    bool has_dgps_station = false;
    std::int16_t dgps_station = 0;
    std::int8_t hdop_decimals = -1, pdop_decimals = -1;  // -1: not known
    SentValue vdop, tdop, gdop;
    // Error estimates in metres: GST (standard deviations and the RMS of the residuals) or
    // gpsd's eph, epv, epx, epy (95 % confidence).
    SentValue sigma_latitude_m, sigma_longitude_m, sigma_altitude_m, residual_rms_m;
    SentValue eph_m, epv_m, epx_m, epy_m;
    SentValue geoid_separation_m;

    // The satellites in view; has_satellites false leaves the display's table as it is.
    bool has_satellites = false;
    std::uint16_t satellite_count = 0;
    std::array<SatelliteReport, kMaxSatellites> satellites{};
};

}  // namespace orbiline
