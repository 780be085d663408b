// GPX waypoint files with any contents: whatever the bytes, the table holds at most ten
// entries with names the page can show, and each entry's texts for either datum are ready.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fix/datum.h"
#include "waypoints/gpx_waypoints.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const orbiline::DatumService datum;
    orbiline::WaypointTable table;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orbiline::read_gpx_waypoints("fuzz.gpx", text, datum, table);
    if (table.count < 0 || table.count > orbiline::WaypointTable::kMax) std::abort();
    for (int n = 1; n <= table.count; ++n) {
        orbiline::Waypoint& w = table.entry(n);
        if (w.name.empty() || w.name.size() > 11) std::abort();
        for (char c : w.name)
            if (c < 0x20 || c > 0x7E) std::abort();
        orbiline::use_receiver_datum(w, "B");
        if (w.latitude_text.size() != 8 || w.longitude_text.size() != 9) std::abort();
    }
    return 0;
}
