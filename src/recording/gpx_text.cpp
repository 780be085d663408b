#include "recording/gpx_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "fix/calendar.h"

namespace orbiline {

namespace {

// Values a GPX number element may hold: finite and below this in magnitude (a field that spells
// 4E300 is no height).
constexpr double kLargestValue = 1e7;

bool usable(double value, double lowest = -kLargestValue) {
    return std::isfinite(value) && value >= lowest && value < kLargestValue;
}

// Longitude rounded to the nine decimals written, then brought into [-180, 180). The turns are
// taken off first (exactly), so that no finite value overflows in the rounding.
double written_longitude(double lon) {
    double l = std::round(std::fmod(lon, 360.0) * 1e9) / 1e9;
    l = std::fmod(l + 180.0, 360.0);
    if (l < 0) l += 360.0;
    return l - 180.0;
}

// Digits of value (below 10^digits) into text, with leading zeros.
void put_digits(char* text, long value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        text[i] = static_cast<char>('0' + value % 10);
}

// Checked by time_ok: every piece fits its digits. xs:dateTime has no 60th second, so a leap
// second (23:59:60.x) is written as the last millisecond before it: the track's times stay in
// order and on the date the receiver gave.
void append_time(std::string& out, const FixReport& f) {
    constexpr double kLastMillisecond = 59.999;
    char text[] = "<time>YYYY-MM-DDThh:mm:ss.fffZ</time>";
    put_digits(text + 6, f.year, 4);
    put_digits(text + 11, f.month, 2);
    put_digits(text + 14, f.day, 2);
    put_digits(text + 17, f.hour, 2);
    put_digits(text + 20, f.minute, 2);
    const double second = f.second < 60 ? f.second : kLastMillisecond;
    const double whole = std::floor(second);
    put_digits(text + 23, static_cast<long>(whole), 2);
    const long millis = std::lround((second - whole) * 1000);
    if (millis > 0 && millis < 1000) {
        put_digits(text + 26, millis, 3);
        out.append(text, sizeof text - 1);
    } else {
        out.append(text, 25);
        out += "Z</time>";
    }
}

bool time_ok(const FixReport& f) {
    return f.has_time && f.has_date && f.year >= 1 && f.year <= 9999 &&
           calendar::valid_date(f.year, f.month, f.day) && f.hour >= 0 && f.hour < 24 &&
           f.minute >= 0 && f.minute < 60 && f.second >= 0 && f.second < 61;
}

void append_number_element(std::string& out, std::string_view tag, double value, int decimals) {
    out += '<';
    out += tag;
    out += '>';
    append_fixed(out, value, decimals);
    out += "</";
    out += tag;
    out += '>';
}

// A character of well-formed UTF-8: its code point and the bytes it takes (0: the bytes are not
// one, for an overlong form, a surrogate, a code point above U+10FFFF or a byte F5 to FF).
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

Utf8Character utf8_at(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t n = b >= 0xF0 && b <= 0xF4  ? 4
                          : b >= 0xE0 && b < 0xF0 ? 3
                          : b >= 0xC2 && b < 0xE0 ? 2
                                                  : 0;
    if (n == 0 || i + n > text.size()) return {};
    constexpr char32_t kLowest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t code = b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) return {};
        code = code << 6 | (c & 0x3F);
    }
    if (code < kLowest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, n};
}

void append_latin1(std::string& out, unsigned char b) {
    out += static_cast<char>(0xC0 | (b >> 6));
    out += static_cast<char>(0x80 | (b & 0x3F));
}

}  // namespace

// The usual values (degrees, metres) go through integers, much faster than a general conversion.
void append_fixed(std::string& out, double value, int decimals) {
    constexpr std::array<double, 10> kScale{1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double scaled = value * kScale[decimals];
    if (std::fabs(scaled) < 4e15) {
        const long long n = std::llround(scaled);
        const auto unit = static_cast<long long>(kScale[decimals]);
        if (n < 0) out += '-';
        const long long magnitude = n < 0 ? -n : n;
        append_int(out, static_cast<long>(magnitude / unit));
        if (decimals == 0) return;
        out += '.';
        append_int(out, static_cast<long>(magnitude % unit), decimals);
        return;
    }
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc{}) out.append(text, r.ptr);
}

void append_int(std::string& out, long value, int min_digits) {
    char text[24];
    const auto r = std::to_chars(text, text + sizeof text, value < 0 ? -value : value);
    if (value < 0) out += '-';
    for (long pad = min_digits - (r.ptr - text); pad > 0; --pad) out += '0';
    out.append(text, r.ptr);
}

void append_gpx_header(std::string& out, std::string_view creator) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"";
    append_escaped(out, creator);
    out += "\" xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:orbiline=\"";
    out += kGpxExtensionNamespace;
    out +=
        "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
        "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
}

void append_escaped(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&apos;";
                continue;
            default:
                break;
        }
        if (b < 0x20) {
            if (c == '\t' || c == '\n') out += c;  // other control characters XML forbids
        } else if (b < 0x80) {
            out += c;
        } else if (const Utf8Character u = utf8_at(text, i); u.length > 0) {
            if (u.code == 0xFFFE || u.code == 0xFFFF)
                out += "\xEF\xBF\xBD";  // characters XML forbids: U+FFFD
            else
                out.append(text.substr(i, u.length));
            i += u.length - 1;
        } else {
            append_latin1(out, b);
        }
    }
}

void append_text_element(std::string& out, std::string_view tag, std::string_view text) {
    if (text.empty()) return;
    out += '<';
    out += tag;
    out += '>';
    append_escaped(out, text);
    out += "</";
    out += tag;
    out += '>';
}

bool gpx_position_ok(const FixReport& fix) {
    return fix.has_position && std::isfinite(fix.latitude_deg) &&
           std::isfinite(fix.longitude_deg) && fix.latitude_deg >= -90 && fix.latitude_deg <= 90;
}

void append_point_head(std::string& out, std::string_view tag, const FixReport& f) {
    out += '<';
    out += tag;
    out += " lat=\"";
    append_fixed(out, f.latitude_deg, 9);
    out += "\" lon=\"";
    append_fixed(out, written_longitude(f.longitude_deg), 9);
    out += "\">";
    if (f.has_altitude && usable(f.altitude_msl_m))
        append_number_element(out, "ele", f.altitude_msl_m, 1);
    if (time_ok(f)) append_time(out, f);
}

void append_point_rest(std::string& out, std::string_view tag, const FixReport& f) {
    if (f.dimension == FixDimension::two_d) out += "<fix>2d</fix>";
    if (f.dimension == FixDimension::three_d) out += "<fix>3d</fix>";
    if (f.has_satellites_used && f.satellites_used >= 0) {
        out += "<sat>";
        append_int(out, f.satellites_used);
        out += "</sat>";
    }
    if (f.has_hdop && usable(f.hdop, 0)) append_number_element(out, "hdop", f.hdop, 2);
    if (f.has_pdop && usable(f.pdop, 0)) append_number_element(out, "pdop", f.pdop, 2);
    const bool speed = f.has_speed && usable(f.speed_mps, 0);
    const bool course = f.has_course && usable(f.course_deg, 0) && f.course_deg < 360;
    if (speed || course) {
        out += "<extensions>";
        if (speed) append_number_element(out, "orbiline:speed", f.speed_mps, 3);
        if (course) append_number_element(out, "orbiline:course", f.course_deg, 1);
        out += "</extensions>";
    }
    out += "</";
    out += tag;
    out += ">\n";
}

}  // namespace orbiline
