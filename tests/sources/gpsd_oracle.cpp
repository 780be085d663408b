#include "sources/gpsd_oracle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace orbiline::testing {

namespace {

std::optional<std::size_t> value_start(std::string_view object, std::string_view name) {
    const std::string key = "\"" + std::string(name) + "\":";
    const auto at = object.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    return at + key.size();
}

std::vector<ExpectedSatellite> satellites_of(std::string_view sky) {
    std::vector<ExpectedSatellite> satellites;
    const std::string_view marker = "{\"PRN\":";
    for (auto at = sky.find(marker); at != std::string_view::npos;) {
        const auto next = sky.find(marker, at + 1);
        const std::string_view entry = sky.substr(at, next - at);
        ExpectedSatellite seen;
        seen.prn = static_cast<int>(*json_number(entry, "PRN"));
        seen.elevation_deg = json_number(entry, "el");
        seen.azimuth_deg = json_number(entry, "az");
        seen.snr_dbhz = json_number(entry, "ss");
        // gpsd 3.22 writes 0.0 for what later versions leave out
        if (seen.snr_dbhz == 0.0) seen.snr_dbhz.reset();
        if (seen.elevation_deg == 0.0 && seen.azimuth_deg == 0.0) {
            seen.elevation_deg.reset();
            seen.azimuth_deg.reset();
        }
        seen.used = entry.find("\"used\":true") != std::string_view::npos;
        const auto same = std::find_if(satellites.begin(), satellites.end(),
                                       [&](const auto& s) { return s.prn == seen.prn; });
        if (same == satellites.end()) {
            satellites.push_back(seen);
        } else {
            if (seen.snr_dbhz && (!same->snr_dbhz || *seen.snr_dbhz > *same->snr_dbhz))
                same->snr_dbhz = seen.snr_dbhz;
            same->used = same->used || seen.used;
        }
        at = next;
    }
    return satellites;
}

}  // namespace

std::optional<double> json_number(std::string_view object, std::string_view name) {
    const auto start = value_start(object, name);
    if (!start) return std::nullopt;
    const std::string text(object.substr(*start, 32));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return std::nullopt;
    return value;
}

std::optional<std::string> json_text(std::string_view object, std::string_view name) {
    const auto start = value_start(object, name);
    if (!start || object.substr(*start, 1) != "\"") return std::nullopt;
    const auto close = object.find('"', *start + 1);
    return std::string(object.substr(*start + 1, close - *start - 1));
}

std::vector<ExpectedFix> expected_fixes(const std::filesystem::path& chk) {
    std::vector<ExpectedFix> fixes;
    ExpectedFix sky;
    for (const std::string& line : file_lines(chk)) {
        if (line.starts_with("{\"class\":\"SKY\"")) {  // each SKY tells what it has
            if (line.find("\"satellites\":") != std::string::npos)
                sky.satellites = satellites_of(line);
            if (const auto hdop = json_number(line, "hdop")) sky.hdop = hdop;
            if (const auto pdop = json_number(line, "pdop")) sky.pdop = pdop;
        }
        if (!line.starts_with("{\"class\":\"TPV\"")) continue;
        ExpectedFix fix = sky;
        fix.mode = static_cast<int>(json_number(line, "mode").value_or(0));
        fix.time = json_text(line, "time");
        fix.latitude_deg = json_number(line, "lat");
        fix.longitude_deg = json_number(line, "lon");
        fix.altitude_msl_m = json_number(line, "altMSL");
        fix.speed_mps = json_number(line, "speed");
        fix.course_deg = json_number(line, "track");
        fixes.push_back(fix);
    }
    return fixes;
}

std::string iso_time(const FixReport& fix) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", fix.year, fix.month,
                  fix.day, fix.hour, fix.minute, fix.second);
    return text;
}

std::vector<std::string> file_lines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::filesystem::path test_data(const std::string& name) {
    return std::filesystem::path(ORBILINE_SOURCE_DIR) / "tests" / "data" / name;
}

}  // namespace orbiline::testing
