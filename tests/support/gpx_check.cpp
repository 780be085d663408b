/*
 * Looks at GPX files in three ways: by plain text search, by schema validation with xmllint, and
 * by letting gpsbabel turn them into comma separated rows. The text search gives the values as
 * they stand in the file, while the two tools run as child processes through run_program and give
 * an outside opinion. Numbers go through std::stod, which throws on text that is not a number, so
 * a missing coordinate ends the test with an exception rather than passing as 0.
 */
#include "support/gpx_check.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/files.h"
#include "support/run_binary.h"

namespace orbiline::testing {

namespace {

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    // The line end goes first, or it would stick to the last cell. For a line of nothing but line
    // ends the search gives npos, and npos + 1 is 0, so the result is empty.
    std::istringstream in(line.substr(0, line.find_last_not_of("\r\n") + 1));
    while (std::getline(in, part, separator)) parts.push_back(part);
    // An empty last cell is not reported by getline: "a,b," gives two parts, not three.
    return parts;
}

std::string unquoted(std::string text) {
    // The size test keeps a lone quote, which is both first and last character, from being cut.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// The text after `open` up to the next `close`; empty when there is none.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const auto from = text.find(open);
    if (from == std::string::npos) return {};
    const auto to = text.find(close, from + open.size());
    return to == std::string::npos ? std::string{}
                                   : text.substr(from + open.size(), to - from - open.size());
}

}  // namespace

std::vector<TrackPoint> written_track_points(const std::filesystem::path& file) {
    const std::string gpx = read_file(file);
    std::vector<TrackPoint> points;
    for (auto at = gpx.find("<trkpt "); at != std::string::npos; at = gpx.find("<trkpt ", at + 1)) {
        // Searching inside this one point keeps a missing time or speed from being filled with
        // that of the next point.
        const std::string point = gpx.substr(at, gpx.find("</trkpt>", at) - at);
        TrackPoint p;
        p.latitude_deg = std::stod(between(point, "lat=\"", "\""));
        p.longitude_deg = std::stod(between(point, "lon=\"", "\""));
        p.time = between(point, "<time>", "</time>");
        // Without the opening "<" the search also finds a tag with a namespace prefix, such as
        // "<x:speed>". An absent speed leaves the -1 in place.
        const std::string speed = between(point, "speed>", "<");
        if (!speed.empty()) p.speed_mps = std::stod(speed);
        points.push_back(p);
    }
    return points;
}

std::string gpx_schema_errors(const std::filesystem::path& file) {
    const std::string schema = std::string(ORBILINE_SOURCE_DIR) + "/tests/data/gpx-1.1.xsd";
    const RunResult r =
        run_program("/usr/bin/xmllint", {"--nonet", "--noout", "--schema", schema, file.string()});
    // A failure without any words still gives a non-empty text, so it cannot be taken for a valid
    // file.
    return r.status == 0 ? std::string() : r.err.empty() ? "xmllint failed" : r.err;
}

std::vector<BabelPoint> gpsbabel_points(const std::filesystem::path& file, bool tracks) {
    // The output file "-" is standard output, so the rows arrive in r.out.
    const RunResult r = run_program(
        "/usr/bin/gpsbabel",
        {tracks ? "-t" : "-w", "-i", "gpx", "-f", file.string(), "-o", "unicsv", "-F", "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    // The first row names the columns; cells are matched by these names, not by a fixed position.
    std::getline(in, line);
    const std::vector<std::string> head = split(line, ',');
    std::vector<BabelPoint> points;
    while (std::getline(in, line)) {
        const std::vector<std::string> cells = split(line, ',');
        BabelPoint p;
        std::string date, time;
        // A row can be shorter than the head, because split drops an empty last cell.
        for (std::size_t i = 0; i < head.size() && i < cells.size(); ++i) {
            if (head[i] == "Latitude") p.latitude_deg = std::stod(cells[i]);
            if (head[i] == "Longitude") p.longitude_deg = std::stod(cells[i]);
            if (head[i] == "Date") date = cells[i];
            if (head[i] == "Time") time = cells[i];
            if (head[i] == "Name") p.name = unquoted(cells[i]);
        }
        // Date 2024/01/02 and time 03:04:05 become "2024-01-02T03:04:05Z"; with either one absent
        // the time stays empty.
        if (!date.empty() && !time.empty()) {
            for (char& c : date)
                if (c == '/') c = '-';
            p.time = date + "T" + time + "Z";
        }
        points.push_back(p);
    }
    return points;
}

}  // namespace orbiline::testing
