/*
 * Turns gpsd's printed output into values by plain text search. read_gpsd_fixes walks a capture
 * once, and the order of its lines matters: the time of the latest sentence that has one is kept,
 * and a TPV without a time of its own is filed under it. sky_satellites works apart from that, on
 * a single SKY line.
 */
#include "sources/gpsd_report.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace orbiline::testing {

namespace {

// The closing quote and the colon are part of the search, so "lat" can't match a longer key that
// begins with it. A missing key gives nullopt, which keeps it apart from a value of 0.
std::optional<double> number(std::string_view object, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\":";
    const std::size_t at = object.find(quoted);
    if (at == std::string_view::npos) return std::nullopt;
    // strtod needs a terminated string, which a view is not; it stops by itself at the comma or
    // brace after the number.
    const std::string rest(object.substr(at + quoted.size(), 32));
    return std::strtod(rest.c_str(), nullptr);
}

std::string text(std::string_view object, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\":\"";
    const std::size_t at = object.find(quoted);
    if (at == std::string_view::npos) return "";
    const std::size_t start = at + quoted.size();
    return std::string(object.substr(start, object.find('"', start) - start));
}

int time_field(const std::string& type) {
    // Fields are counted by the commas before them: a GLL puts its position in fields 1 to 4 and
    // the time in 5. 0 stands for a type without a time.
    if (type == "GLL") return 5;
    return type == "GGA" || type == "RMC" || type == "GNS" || type == "ZDA" ? 1 : 0;
}

}  // namespace

std::string sentence_time(const std::string& line) {
    if (line.size() < 7 || line[0] != '$') return "";
    const int field = time_field(line.substr(3, 3));
    if (field == 0) return "";
    std::size_t at = 0;
    for (int k = 0; k < field && at != std::string::npos; ++k) at = line.find(',', at + 1);
    // Six digits and one more character must follow the comma at `at`, or line[at + 7] below would
    // be past the end.
    if (at == std::string::npos || line.size() < at + 8) return "";
    const std::string hhmmss = line.substr(at + 1, 6);
    std::string fraction;
    if (line[at + 7] == '.') {
        for (std::size_t k = at + 8; k < line.size() && std::isdigit(line[k]); ++k) {
            fraction += line[k];
        }
    }
    // Cut or filled to milliseconds, as gpsd writes them: "2" becomes "200", no fraction "000".
    fraction = (fraction + "000").substr(0, 3);
    return hhmmss.substr(0, 2) + ":" + hhmmss.substr(2, 2) + ":" + hhmmss.substr(4, 2) + "." +
           fraction;
}

// An empty list gives an empty vector, not nullopt.
std::optional<std::vector<GpsdSatellite>> sky_satellites(const std::string& line) {
    if (line.rfind("{\"class\":\"SKY\"", 0) != 0) return std::nullopt;
    std::size_t at = line.find("\"satellites\":[");
    if (at == std::string::npos) return std::nullopt;
    std::vector<GpsdSatellite> out;
    while (true) {
        const std::size_t open = line.find('{', at);
        if (open == std::string::npos) break;
        // The first closing brace ends the entry, so a satellite must not hold objects of its own.
        const std::size_t close = line.find('}', open);
        const std::string_view sat = std::string_view(line).substr(open, close - open + 1);
        GpsdSatellite s;
        s.prn = static_cast<int>(number(sat, "PRN").value_or(0));
        s.elevation = number(sat, "el");
        s.azimuth = number(sat, "az");
        s.snr = number(sat, "ss");
        s.used = sat.find("\"used\":true") != std::string_view::npos;
        out.push_back(s);
        at = close;
    }
    return out;
}

std::map<std::string, GpsdFix> read_gpsd_fixes(const std::filesystem::path& chk) {
    std::map<std::string, GpsdFix> fixes;
    std::ifstream in(chk);
    std::string line, latest;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::string time = sentence_time(line); !time.empty()) latest = time;
        if (line.rfind("{\"class\":\"TPV\"", 0) != 0) continue;
        // A TPV without a time (gpsd prints them before a fix, and before its cycle ends) goes
        // with the sentence before it, unless a TPV of that time says more.
        const std::string time = text(line, "time");  // 2020-07-11T22:37:45.000Z
        const bool timed = time.size() >= 23;
        if (!timed && latest.empty()) continue;
        // Characters 11 to 22 of the time above are 22:37:45.000, the form sentence_time gives, so
        // both kinds of TPV share one key.
        GpsdFix& fix = fixes[timed ? time.substr(11, 12) : latest];
        // An empty date marks an entry made without a time; a timed TPV may replace it whatever
        // its mode.
        if (!timed && !fix.date.empty()) continue;
        // gpsd reports a loss of fix under the time of the fix before: the fix stays.
        const int mode = static_cast<int>(number(line, "mode").value_or(0));
        if (timed && !fix.date.empty() && mode < fix.mode) continue;
        fix.date = timed ? time.substr(0, 10) : "";
        fix.mode = mode;
        fix.latitude = number(line, "lat");
        fix.longitude = number(line, "lon");
        fix.altitude_msl = number(line, "altMSL");
        fix.speed = number(line, "speed");
        fix.track = number(line, "track");
    }
    return fixes;
}

}  // namespace orbiline::testing
