/*
 * Converts points by writing them to a scratch file, running cs2cs on it through the shell and
 * parsing what it prints.
 */
#include "support/cs2cs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline::testing {

std::vector<LatLon> cs2cs_tokyo_to_wgs84(const std::vector<LatLon>& points) {
    ScratchDirectory dir("orbiline-cs2cs");
    const auto input = dir.path() / "in.txt";
    {
        // The block closes the file, and so flushes it, before cs2cs reads it.
        std::ofstream out(input);
        // The default of six digits would cut 139.741333 to 139.741.
        out.precision(12);
        for (const LatLon& p : points) out << p.latitude_deg << ' ' << p.longitude_deg << '\n';
    }
    const RunResult r =
        run_program("/bin/sh", {"-c", "cs2cs -f %.10f EPSG:4301 EPSG:4326 < " + input.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<LatLon> converted;
    std::istringstream in(r.out);
    LatLon c;
    // Read only to step over the third number of each line.
    double height = 0;
    while (in >> c.latitude_deg >> c.longitude_deg >> height) converted.push_back(c);
    EXPECT_EQ(converted.size(), points.size());
    return converted;
}

}  // namespace orbiline::testing
