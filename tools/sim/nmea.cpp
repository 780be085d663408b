#include "sim/nmea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace orbiline::sim {

namespace {

struct InView {
    int prn;
    LookAngles look;
    int snr;  // 0: not tracked
};

std::string format(const char* pattern, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// "ddmm.mmmm,H" for latitude or "dddmm.mmmm,H" for longitude.
std::string nmea_angle(double degrees, bool latitude) {
    const double a = std::abs(degrees);
    long whole = static_cast<long>(a);
    double minutes = std::round((a - whole) * 60 * 10000) / 10000;
    if (minutes >= 60) minutes -= 60, ++whole;
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    return format(latitude ? "%02ld%07.4f,%c" : "%03ld%07.4f,%c", whole, minutes, hemisphere);
}

std::string hhmmss(const CivilTime& t) {
    return format("%02d%02d%02d.00", t.hour, t.minute, t.second);
}

// The date with its century, which RMC lacks.
std::string zda(const CivilTime& t) {
    return format("GPZDA,%s,%02d,%02d,%04d,00,00", hhmmss(t).c_str(), t.day, t.month, t.year);
}

std::string gga(const Epoch& e, const CivilTime& t) {
    if (!e.fix) return format("GPGGA,%s,,,,,0,%02d,,,M,,M,,", hhmmss(t).c_str(), e.used);
    return format("GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,0.0,M,,", hhmmss(t).c_str(),
                  nmea_angle(e.truth.position.lat_deg, true).c_str(),
                  nmea_angle(e.truth.position.lon_deg, false).c_str(), e.used, e.dop.hdop,
                  e.truth.position.height_m);
}

std::string rmc(const Epoch& e, const CivilTime& t) {
    const std::string date = format("%02d%02d%02d", t.day, t.month, t.year % 100);
    if (!e.fix) return format("GPRMC,%s,V,,,,,,,%s,,,N", hhmmss(t).c_str(), date.c_str());
    return format("GPRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A", hhmmss(t).c_str(),
                  nmea_angle(e.truth.position.lat_deg, true).c_str(),
                  nmea_angle(e.truth.position.lon_deg, false).c_str(), e.truth.speed_kmh / 1.852,
                  e.truth.heading_deg, date.c_str());
}

std::string gsa(const Epoch& e) {
    std::string body = format("GPGSA,A,%d", !e.fix ? 1 : e.three_d ? 3 : 2);
    int listed = 0;
    for (const ChannelReport& c : e.channels)
        if (c.state == ChannelState::InUse) body += format(",%02d", c.prn), ++listed;
    for (; listed < 12; ++listed) body += ",";
    if (!e.fix) return body + ",,,";
    body += format(",%.1f,%.1f,", e.three_d ? e.dop.pdop : e.dop.hdop, e.dop.hdop);
    return e.three_d ? body + format("%.1f", e.dop.vdop) : body;
}

std::vector<InView> in_view(const Epoch& e) {
    std::vector<InView> list;
    for (const ChannelReport& c : e.channels) {
        if (c.look.elevation_deg < 0 || c.state == ChannelState::Will) continue;
        if (c.look.elevation_deg == 0 && c.look.azimuth_deg == 0) continue;  // blind search
        const bool tracked = c.state != ChannelState::Scan && c.state != ChannelState::Hold;
        list.push_back({c.prn, c.look, tracked ? 20 + c.level : 0});
    }
    std::sort(list.begin(), list.end(),
              [](const InView& a, const InView& b) { return a.prn < b.prn; });
    return list;
}

std::string gsv(const Epoch& e) {
    const std::vector<InView> list = in_view(e);
    const int messages = std::max(1, static_cast<int>((list.size() + 3) / 4));
    std::string out;
    for (int m = 0; m < messages; ++m) {
        std::string body =
            format("GPGSV,%d,%d,%02d", messages, m + 1, static_cast<int>(list.size()));
        for (size_t k = m * 4; k < std::min(list.size(), static_cast<size_t>(m * 4 + 4)); ++k) {
            const InView& s = list[k];
            body += format(",%02d,%02ld,%03ld,", s.prn, std::lround(s.look.elevation_deg),
                           std::lround(s.look.azimuth_deg) % 360);
            if (s.snr > 0) body += format("%02d", s.snr);
        }
        out += nmea_line(body);
    }
    return out;
}

}  // namespace

std::uint8_t nmea_checksum(std::string_view body) {
    std::uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<std::uint8_t>(c);
    return sum;
}

std::string nmea_line(std::string_view body) {
    std::string line = "$";
    line += body;
    line += format("*%02X\r\n", nmea_checksum(body));
    return line;
}

std::string nmea_epoch(const Epoch& e) {
    const CivilTime t = civil_from_seconds(e.utc);
    return nmea_line(zda(t)) + nmea_line(gga(e, t)) + nmea_line(rmc(e, t)) + nmea_line(gsa(e)) +
           gsv(e);
}

}  // namespace orbiline::sim
