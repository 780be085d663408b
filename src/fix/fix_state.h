// What the display made of the latest fix (from its DisplayFix) and the status panel's state.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace orbiline {

struct FixState {
    // date and time
    std::string time_mode = "a";
    std::int16_t received_hour = 0, received_minute = 0, received_second = 0;
    std::int16_t hour = 0, minute = 0, second = 0;
    std::int16_t day_carry = 0;
    std::string time_label;
    std::int16_t weekday = 1;
    std::int16_t day = 0, month = 0, year = 0;
    bool date_known = true;  // false: no date has come yet, the row shows it unknown
    // position: unsigned amounts, the hemisphere letters apart
    std::string lat_hemisphere;
    float lat_degrees = 0, lat_minutes = 0, lat_seconds = 0, lat_total_seconds = 0;
    double lat_decimal_degrees = 0;
    std::string lon_hemisphere;
    float lon_degrees = 0, lon_minutes = 0, lon_seconds = 0, lon_total_seconds = 0;
    // The totals above are signed (south and west negative), and so are the waypoints' own; a
    // receiver sentence leaves both unsigned, as its recordings were made.
    bool signed_position = false;
    // the other status values
    std::int16_t height = 0;
    std::int16_t speed = 0;
    std::int16_t heading = 0;
    std::int16_t fix_dimension = 0;
    std::int16_t dop_index = 0;
    std::string datum_label;
    std::string grid_locator;
};

// Settings of the date row, set at start-up. F7 switches both clocks: the receiver sentence's
// Japan time or received time, a receiver of today's UTC or the machine's local time.
struct TimeSettings {
    std::int16_t japan_time = 1;
    bool local_time = false;
    std::array<const char*, 7> day_names{"SUN", "MON", "TUE", "WED", "THE", "FRI", "SAT"};
};

struct PixelPoint {
    std::int16_t x = 0, y = 0;
    bool operator==(const PixelPoint&) const = default;
};

// Display state of the status panel.
struct PanelState {
    float speed_factor = 1;  // 1, or 0.5399568 for knots
    std::int16_t hold_display = 0;
    float catch_up_count = 0;
    std::int16_t bar_top = 199;
    std::optional<std::int16_t> height_marker_y;
    std::optional<PixelPoint> needle_tip;
    std::int16_t speed_full_scale = 200;
    std::string speed_half_scale_label = "100";
    float speed_bar_pixels_per_unit = 0.8f;
    // compass geometry, set with the compass circle
    std::int16_t compass_x = 602, compass_y = 23;
    std::int16_t needle_length_y = 13, needle_length_x = 28;
    std::int16_t compass_radius = 32;
    // The screen's change stamps right after the gauges were drawn last (0: not drawn yet): a
    // gauge drawn again the same way over cells nothing has drawn into since is left as it is.
    std::uint64_t bar_stamp = 0, needle_stamp = 0, scale_stamp = 0, marker_stamp = 0;
};

constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;

}  // namespace orbiline
