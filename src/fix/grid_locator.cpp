#include "fix/grid_locator.h"

#include <cmath>

#include "fix/fix_state.h"

namespace orbiline {

namespace {

float signed_degrees(float degrees, float minutes, float seconds, bool negative) {
    const float value = degrees + minutes / 60.0f + seconds / 3600.0f;
    return negative ? -value : value;
}

// The character with code base + index, or "?" when that is not a printable character.
char locator_char(char base, float index) {
    const float code = static_cast<float>(base) + index;
    if (!(code >= ' ' && code <= '~')) return '?';
    return static_cast<char>(code);
}

// Takes the whole part of a work value and leaves the rest scaled up for the next pair.
float next_index(float& work, float scale) {
    const float index = std::floor(work);
    work = (work - index) * scale;
    return index;
}

}  // namespace

std::string compute_grid_locator(const FixState& fix) {
    const float longitude = signed_degrees(fix.lon_degrees, fix.lon_minutes, fix.lon_seconds,
                                           fix.lon_hemisphere == "W");
    const float latitude = signed_degrees(fix.lat_degrees, fix.lat_minutes, fix.lat_seconds,
                                          fix.lat_hemisphere == "S");
    float x = (longitude + 180.0f) / 20.0f;
    float y = (latitude + 90.0f) / 10.0f;
    const float a = next_index(x, 10), b = next_index(y, 10);
    const float c = next_index(x, 24), d = next_index(y, 24);
    const float e = std::floor(x), f = std::floor(y);
    return {locator_char('A', a), locator_char('A', b), locator_char('0', c),
            locator_char('0', d), locator_char('A', e), locator_char('A', f)};
}

}  // namespace orbiline
