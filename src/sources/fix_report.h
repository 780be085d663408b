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

// A satellite in view. Numbers as gpsd gives them: GPS 1-32, SBAS 33-64, GLONASS 65-96,
// QZSS 193-199, Galileo 301-336, BeiDou 401-437.
struct SatelliteReport {
    std::int16_t prn = 0;
    bool has_elevation = false, has_azimuth = false, has_snr = false;
    std::int16_t elevation_deg = 0;  // [-90, 90]
    std::int16_t azimuth_deg = 0;    // [0, 359]
    float snr_dbhz = 0;              // [0, 99]; 0 or absent: in view without a signal
    bool used = false;               // used in the fix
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

    // The satellites in view; has_satellites false leaves the display's table as it is.
    bool has_satellites = false;
    std::uint16_t satellite_count = 0;
    std::array<SatelliteReport, kMaxSatellites> satellites{};
};

}  // namespace orbiline
