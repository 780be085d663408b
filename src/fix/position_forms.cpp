/*
 * Writes a latitude and longitude as text in several notations. The decimal, degree-and-minute and
 * locator forms are computed here and go into fixed buffers, while grid_forms gets UTM and MGRS
 * from GeographicLib and reuses the strings of a GridForms kept by the caller. Each function
 * stands alone and replaces what its output held before.
 */
#include "fix/position_forms.h"

#include <GeographicLib/MGRS.hpp>
#include <GeographicLib/UTMUPS.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace orbiline {

namespace {

template <std::size_t N, typename... Args>
void format_into(FormText<N>& out, const char* format, Args... args) {
    const int n = std::snprintf(out.data.data(), out.data.size(), format, args...);
    // snprintf returns the length the whole text would have had, so the length is held to what the
    // buffer really contains without its closing zero. A failed call gives an empty text.
    out.length = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), out.data.size() - 1);
}

// Whole degrees and minutes in ten-thousandths of an angle's size, rounded once, so that a
// minute of 59.99996 becomes the next degree instead of "60.0000".
struct DegreesMinutes {
    long degrees, minutes_e4;
};
DegreesMinutes split_degrees(double magnitude) {
    // One degree is 600000 of these units. 35.681236 becomes 21408742, which splits into 35
    // degrees and 408742, printed as 40.8742 minutes.
    const long total = std::lround(magnitude * 60.0 * 1e4);
    return {total / 600000, total % 600000};
}

// The index of a locator pair and what is left of the value for the next pair.
int take_index(double& work, double steps, int limit) {
    // `work` is a fraction of the current cell, from 0 to 1. At exactly 1 (longitude 180) the
    // index would be one too high; the clamp picks the last cell and leaves 1 again, so the
    // following pairs also take their last cell.
    const int index = std::clamp(static_cast<int>(std::floor(work * steps)), 0, limit - 1);
    work = work * steps - index;
    return index;
}

// "54SUE8843549293" to "54S UE 88435 49293"; UPS ("ZAG0963945331") has a one-letter zone.
void split_mgrs(const std::string& whole, std::string& out) {
    std::size_t zone = 0;
    while (zone < whole.size() && std::isdigit(static_cast<unsigned char>(whole[zone]))) ++zone;
    zone += 1;  // the latitude band, or the UPS letter alone
    const std::size_t square = zone + 2;
    if (whole.size() < square) {
        out = whole;
        return;
    }
    // What follows the two square letters is easting and northing with equal digit counts, so it
    // is cut in the middle: ten digits give five and five.
    const std::size_t half = (whole.size() - square) / 2;
    out.assign(whole, 0, zone);
    out.append(" ").append(whole, zone, 2);
    out.append(" ").append(whole, square, half);
    out.append(" ").append(whole, square + half, half);
}

}  // namespace

void decimal_degrees_text(double latitude, double longitude, FormText<32>& out) {
    format_into(out, "%.6f %.6f", latitude, longitude);
}

void degrees_minutes_text(double latitude, double longitude, FormText<32>& out) {
    const DegreesMinutes lat = split_degrees(std::fabs(latitude));
    const DegreesMinutes lon = split_degrees(std::fabs(longitude));
    format_into(out, "%c%02ld %02ld.%04ld %c%03ld %02ld.%04ld", latitude < 0 ? 'S' : 'N',
                lat.degrees, lat.minutes_e4 / 10000, lat.minutes_e4 % 10000,
                longitude < 0 ? 'W' : 'E', lon.degrees, lon.minutes_e4 / 10000,
                lon.minutes_e4 % 10000);
}

void maidenhead_locator(double latitude, double longitude, FormText<8>& out) {
    double x = (std::clamp(longitude, -180.0, 180.0) + 180.0) / 360.0;
    double y = (std::clamp(latitude, -90.0, 90.0) + 90.0) / 180.0;
    const int steps[] = {18, 10, 24, 10};
    const char bases[] = {'A', '0', 'A', '0'};
    out.length = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        out.data[out.length++] = static_cast<char>(bases[k] + take_index(x, steps[k], steps[k]));
        out.data[out.length++] = static_cast<char>(bases[k] + take_index(y, steps[k], steps[k]));
    }
}

GridForms::GridForms() {
    utm.reserve(32);
    mgrs.reserve(32);
    whole_mgrs_.reserve(32);
}

void grid_forms(double latitude, double longitude, GridForms& out) {
    out.valid = false;
    out.utm.clear();
    out.mgrs.clear();
    // The test is phrased so that a NaN fails it too. On this return `polar` keeps its former
    // value, so it has a meaning only when `valid` is true.
    if (!(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180)) return;
    try {
        int zone = 0;
        bool north = false;
        double x = 0, y = 0;
        GeographicLib::UTMUPS::Forward(latitude, longitude, zone, north, x, y);
        out.polar = zone == GeographicLib::UTMUPS::UPS;
        // As GeoConvert writes it: the zone (short enough to need no allocation), metres rounded.
        const std::string zone_text = GeographicLib::UTMUPS::EncodeZone(zone, north, true);
        std::array<char, 48> text{};
        const int n =
            std::snprintf(text.data(), text.size(), "%s %.0f %.0f", zone_text.c_str(), x, y);
        out.utm.assign(text.data(), static_cast<std::size_t>(std::clamp(n, 0, 47)));
        // The true latitude is passed along for choosing the band letter; 5 asks for five digits
        // each way, which is one metre.
        GeographicLib::MGRS::Forward(zone, north, x, y, latitude, 5, out.whole_mgrs_);
        split_mgrs(out.whole_mgrs_, out.mgrs);
        // Set last, when both texts are complete.
        out.valid = true;
    } catch (const GeographicLib::GeographicErr&) {
        // The UTM text may already be written when the MGRS step throws, so both are emptied.
        out.utm.clear();
        out.mgrs.clear();
    }
}

}  // namespace orbiline
