// One fix as the display shows it: the record a source fills (the receiver sentence, NMEA, gpsd)
// and the only thing the display steps read. It holds the values already decoded, and where the
// display prints a source's own text (height, heading, fix kind, precision class, datum) that
// text as the source gives it. Whatever a source writes here, the display stays within its
// ranges. A plain value of fixed size: filling it allocates nothing.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace orbiline {

// A short text of at most 13 characters, stored in place.
struct FixText {
    std::array<char, 13> data{};
    std::uint8_t length = 0;
    std::string_view view() const { return {data.data(), length}; }
    void assign(std::string_view text) {
        length = static_cast<std::uint8_t>(std::min(text.size(), data.size()));
        if (length == 1)
            data[0] = text[0];  // letters, the usual case, without a call
        else
            std::copy_n(text.data(), length, data.data());
    }
    bool empty() const { return length == 0; }
};

// Channel states as the table numbers them: 1 " SCAN ", 2 " LOCK ", 3 " Will ", 4 " HOLD ",
// 5 "HELTH ", 6 "in USE"; any other number prints no state.
enum ChannelStateIndex : std::int16_t { kScanState = 1, kLockState = 2, kInUseState = 6 };

// One of the eight display channels.
struct DisplayChannel {
    std::int16_t satellite = 0;      // "SV"
    std::int16_t elevation_deg = 0;  // "EV" as printed
    std::int16_t azimuth_deg = 0;    // "DR" as printed
    // where the sky plot puts the satellite
    std::int16_t sky_elevation_deg = 0, sky_azimuth_deg = 0;
    // changes whenever the sky place changes (and only then): a change redraws the chart
    std::uint32_t sky_key = 0;
    std::int16_t state = 0;  // ChannelStateIndex
    std::int16_t level = 0;  // signal bar level, 0 (no bar) to 26
};

struct DisplayFix {
    // Date and time, as numbers; the date row rounds them to whole numbers. The time-mode letter
    // names the clock and the weekday: "0".."6" UTC (Sunday to Saturday), "A".."G" GPS time,
    // "a".."g" local time; "/" UTC with no weekday known.
    FixText time_mode;
    double year = 0, month = 0, day = 0;  // two-digit year
    double hour = 0, minute = 0, second = 0;
    bool leap_year = false;  // February of this year has 29 days
    // The time is UTC from a receiver of today (NMEA, gpsd), with the date's four-digit year:
    // shown as UTC, or (F7) as the machine's local time. False: the receiver sentence's own.
    bool utc_report = false;
    std::int16_t full_year = 0;
    bool has_clock = false;  // the time is whole: replay pacing may follow it

    // Position in degrees, minutes and seconds (tenths), unsigned, with hemisphere letters.
    FixText lat_hemisphere, lon_hemisphere;
    float lat_degrees = 0, lat_minutes = 0, lat_seconds = 0;
    float lon_degrees = 0, lon_minutes = 0, lon_seconds = 0;
    bool has_position = true;      // false: the fix moves no position and plots nothing
    bool signed_position = false;  // hemisphere letters sign the plot and the waypoint distance
    bool may_start_track = false;  // the track may start at this fix

    FixText height_text;  // printed as it is, five columns
    std::int16_t height_m = 0;
    float speed_kmh = 0;
    FixText heading_text;  // printed as it is, three columns
    std::int16_t heading_deg = 0;
    bool has_course = true;  // false until the source has sent a course: the compass has no needle
    FixText fix_kind_text;   // its first character printed: "3" 2D, "4" 3D
    FixText precision_class_text;  // its first character printed: "A" class 1, "B" class 2, ...
    std::int16_t fix_dimension = 0;
    std::int16_t precision_class = 0;  // 0: none given
    // The DOP the class comes from, for the sky plot's label: 1 HDOP, 2 PDOP; 0 by the fix kind
    // (the receiver sentence: PDOP for 3D, HDOP otherwise).
    std::int16_t precision_kind = 0;
    // A receiver of today's last PDOP and the epochs since it came (-1: it never sent one).
    double last_pdop = 0;
    std::int16_t epochs_since_pdop = -1;
    FixText datum_text;  // "A" WGS-84, "B" Tokyo, anything else shown as it is

    bool has_channels = false;  // false leaves the satellite table and the sky plot as they are
    std::array<DisplayChannel, 8> channels{};
};

}  // namespace orbiline
