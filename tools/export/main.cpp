// orbiline-export LOG... [-o FILE.gpx] [--waypoints WAYPOI.DAT]: recorded files to GPX 1.1.
#include <CLI/CLI.hpp>
#include <iostream>

#include "export/export.h"

int main(int argc, char** argv) {
    CLI::App app{
        "orbiline-export: recorded files (receiver sentences, NMEA 0183) to one GPX 1.1 file, one "
        "track "
        "per file; a log's comment file (its name beginning with C) gives waypoints"};
    orbiline::ExportOptions o;
    std::string datum = "B";
    app.add_option("logs", o.logs, "Recorded files to convert");
    app.add_option("-o,--output", o.output, "The GPX file to write; - or none: standard output");
    app.add_option("--waypoints", o.waypoint_file, "A WAYPOI.DAT whose waypoints to write");
    app.add_flag(
        "--nmea", o.nmea,
        "Write NMEA 0183 instead of GPX: the cycle orbiline --nmea-out writes for each fix");
    app.add_option("--datum", datum, "Datum of the WAYPOI.DAT positions: A WGS-84, B Tokyo")
        ->check(CLI::IsMember({"A", "B"}));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // For --help, app.exit prints the text and returns 0; each parse error, whatever code the
        // library gives it, leaves with 2, as the usage errors below do.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (o.nmea && !o.waypoint_file.empty()) {
        std::cerr << "orbiline-export: --waypoints writes GPX; it does not go with --nmea\n";
        return 2;
    }
    // A waypoint file has already been refused with --nmea, so recordings are the one possible
    // input here.
    if (o.nmea && o.logs.empty()) {
        std::cerr << "orbiline-export: --nmea: no recordings to convert (see --help)\n";
        return 2;
    }
    // Without --nmea either kind of input is enough: a waypoint file alone still goes through.
    if (o.logs.empty() && o.waypoint_file.empty()) {
        std::cerr << "orbiline-export: no files to convert (see --help)\n";
        return 2;
    }
    // IsMember lets through just "A" or "B", and the default is "B", so the string is never empty
    // and its first character is the whole value.
    o.waypoint_datum = datum[0];
    return orbiline::run_export(o, std::cerr);
}
