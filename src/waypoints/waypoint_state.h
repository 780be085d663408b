// Waypoints: the table read from WAYPOI.DAT, the page's selection, and the direction arrow.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fix/fix_state.h"

namespace orbiline {

struct Waypoint {
    std::string name;
    std::string latitude_text;   // N3540123
    std::string longitude_text;  // E13945123
    std::int16_t number_item = 0;
    std::array<std::string, 4> extra_texts;
    // A waypoint from GPX: its position texts in either datum the receiver may report; the one
    // for the receiver's datum letter becomes latitude_text and longitude_text.
    struct DatumTexts {
        std::string wgs84_latitude, wgs84_longitude, tokyo_latitude, tokyo_longitude;
    };
    std::optional<DatumTexts> datum_texts;
};

struct WaypointTable {
    static constexpr int kMax = 10;
    std::int16_t count = 0;
    std::array<Waypoint, kMax> entries;  // entry n (1-based) at index n - 1
    Waypoint& entry(int n) { return entries[n - 1]; }
    const Waypoint& entry(int n) const { return entries[n - 1]; }
};

struct WaypointPage {
    std::int16_t waypoint_page_shown = 0;
    std::int16_t selected_waypoint = 0;
    std::int16_t last_selected_waypoint = 0;
};

struct Navigation {
    float waypoint_lat_seconds = 0, waypoint_lon_seconds = 0;
    float offset_north_km = 0, offset_east_km = 0;
    float distance_km = 0;
    float bearing = 0;
    float relative_direction = 0;
    std::int16_t arrow_direction = 0;
    std::optional<PixelPoint> arrow_tip;
    std::int16_t dial_radius = 89;
    std::int16_t arrow_length_x = 80, arrow_length_y = 38;
};

}  // namespace orbiline
