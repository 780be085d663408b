/*
 * Builds the expected position row from signed degrees.
 */
#include "support/display_rows.h"

#include <cmath>
#include <cstdio>

namespace orbiline::testing {

std::string position_row(double lat, double lon) {
    // Rounding to whole tenths of a second before splitting lets 59.96 seconds carry into the
    // minute instead of printing 60.0.
    const long long a = std::llround(std::abs(lat) * 36000),
                    o = std::llround(std::abs(lon) * 36000);
    char text[64];
    std::snprintf(text, sizeof text, "Position=%c%2lld:%2lld:%4.1f  %c%3lld:%2lld:%4.1f",
                  lat < 0 ? 'S' : 'N', a / 36000, a / 600 % 60, (a % 600) / 10.0,
                  lon < 0 ? 'W' : 'E', o / 36000, o / 600 % 60, (o % 600) / 10.0);
    return text;
}

}  // namespace orbiline::testing
