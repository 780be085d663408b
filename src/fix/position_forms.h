// A WGS-84 position in the forms people read it in: signed decimal degrees, degrees and decimal
// minutes with hemisphere letters, the Maidenhead locator to eight characters, UTM (UPS near the
// poles) and MGRS to the metre, the last two by GeographicLib exactly as its GeoConvert prints
// them (UTM rounded to the metre, MGRS truncated), with the MGRS parts apart: "54S UE 88435
// 49293". Heights in metres and feet, speeds in km/h, m/s, knots and mph. Each text is written
// into a buffer the caller keeps; the UTM and MGRS texts into strings reserved once, so that
// nothing is allocated per fix.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace orbiline {

// A short text in place.
template <std::size_t N>
struct FormText {
    std::array<char, N> data{};
    std::size_t length = 0;
    std::string_view view() const { return {data.data(), length}; }
};

// "35.681236 139.767125": six decimals, south and west negative.
void decimal_degrees_text(double latitude, double longitude, FormText<32>& out);
// "N35 40.8742 E139 46.0275": four decimals of minutes, rounded without ever showing 60.
void degrees_minutes_text(double latitude, double longitude, FormText<32>& out);
// "PM95VQ12": field, square, subsquare and extended square; longitude first in each pair.
void maidenhead_locator(double latitude, double longitude, FormText<8>& out);

struct GridForms {
    bool valid = false;  // false: the position has no UTM/UPS (latitude or longitude out of range)
    bool polar = false;  // UPS
    std::string utm;     // "54n 388436 3949294", or "n 2009640 1945331" for UPS
    std::string mgrs;    // "54S UE 88435 49293", or "Z AG 09639 45331"
    GridForms();

  private:
    friend void grid_forms(double, double, GridForms&);
    std::string whole_mgrs_;  // as GeographicLib writes it: "54SUE8843549293"
};
void grid_forms(double latitude, double longitude, GridForms& out);

constexpr double kFeetPerMetre = 1.0 / 0.3048;
constexpr double kKmhPerMps = 3.6;
constexpr double kKnotsPerMps = 3600.0 / 1852.0;
constexpr double kMphPerMps = 3600.0 / 1609.344;

}  // namespace orbiline
