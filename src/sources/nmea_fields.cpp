#include "sources/nmea_fields.h"

#include <charconv>

namespace orbiline {

namespace {

constexpr std::string_view kTalkers[] = {"GP", "GN", "GL", "GA", "GB", "GQ"};
constexpr std::string_view kTypes[] = {"GGA", "RMC", "GSA", "GSV", "VTG", "GLL", "ZDA", "GNS"};

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool find_talker(std::string_view text, NmeaTalker& talker) {
    if (text == "BD") text = "GB";  // BeiDou has two talker IDs
    if (text == "QZ") text = "GQ";  // and so has QZSS
    for (std::size_t k = 0; k < std::size(kTalkers); ++k) {
        if (text == kTalkers[k]) {
            talker = static_cast<NmeaTalker>(k);
            return true;
        }
    }
    return false;
}

bool find_type(std::string_view text, NmeaType& type) {
    for (std::size_t k = 0; k < std::size(kTypes); ++k) {
        if (text == kTypes[k]) {
            type = static_cast<NmeaType>(k);
            return true;
        }
    }
    return false;
}

bool all_digits(std::string_view text) {
    for (char c : text) {
        if (!is_digit(c)) return false;
    }
    return !text.empty();
}

int two_digits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// Degrees and minutes: all digits before the last two of the whole part are degrees.
bool read_degrees_minutes(std::string_view number, double max_degrees, double& degrees) {
    const std::size_t point = number.find('.');
    const std::size_t whole = point == std::string_view::npos ? number.size() : point;
    if (whole < 2 || number.front() == '-' || number.front() == '+') return false;
    double value = 0;
    if (!read_decimal(number, value)) return false;
    int whole_degrees = 0;
    if (whole > 2 && !read_unsigned(number.substr(0, whole - 2), 999, whole_degrees)) {
        return false;
    }
    const double minutes = value - whole_degrees * 100.0;
    if (minutes > 60.0) return false;  // 60 itself: a receiver rounding 59.9999995 up
    const double result = whole_degrees + minutes / 60.0;
    if (result > max_degrees) return false;
    degrees = result;
    return true;
}

bool read_coordinate(std::string_view number, std::string_view hemisphere, double max_degrees,
                     char positive, char negative, bool& present, double& degrees) {
    if (number.empty()) {  // some receivers keep the letter of an empty coordinate
        present = false;
        return true;
    }
    if (hemisphere.size() != 1) return false;
    const char h = hemisphere.front();
    if (h != positive && h != negative) return false;
    double value = 0;
    if (!read_degrees_minutes(number, max_degrees, value)) return false;
    present = true;
    degrees = h == negative ? -value : value;
    return true;
}

}  // namespace

NmeaScan scan_address(std::string_view line, NmeaTalker& talker, NmeaType& type) {
    if (line.size() < 2 || (line[0] != '$' && line[0] != '!') || line[1] == 'P') {
        return NmeaScan::not_read;
    }
    const std::string_view rest = line.substr(1);
    const std::size_t end = rest.find_first_of(",*");
    if (end != 5) return NmeaScan::not_read;
    if (!find_talker(rest.substr(0, 2), talker) || !find_type(rest.substr(2, 3), type)) {
        return NmeaScan::not_read;
    }
    return NmeaScan::ok;
}

NmeaScan scan_sentence(std::string_view line, NmeaFields& out) {
    if (line.size() < 4 || line[line.size() - 3] != '*') return NmeaScan::bad;
    const int high = hex_value(line[line.size() - 2]);
    const int low = hex_value(line[line.size() - 1]);
    if (high < 0 || low < 0) return NmeaScan::bad;
    const std::string_view body = line.substr(1, line.size() - 4);
    unsigned sum = 0;
    for (char c : body) {
        if (c < ' ' || c > '~' || c == '*' || c == '$' || c == '!') return NmeaScan::bad;
        sum ^= static_cast<unsigned char>(c);
    }
    if (sum != static_cast<unsigned>(high * 16 + low)) return NmeaScan::bad;
    if (scan_address(line, out.talker, out.type) != NmeaScan::ok) return NmeaScan::bad;
    std::size_t count = 0, start = 0;
    while (true) {
        if (count == NmeaFields::kMaxFields) return NmeaScan::bad;
        const std::size_t comma = body.find(',', start);
        out.field[count++] = body.substr(start, comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    out.count = static_cast<std::uint8_t>(count);
    return NmeaScan::ok;
}

bool read_decimal(std::string_view text, double& value) {
    std::size_t k = 0;
    if (k < text.size() && (text[k] == '-' || text[k] == '+')) ++k;
    std::size_t digits = 0, points = 0;
    for (std::size_t i = k; i < text.size(); ++i) {
        if (is_digit(text[i])) {
            ++digits;
        } else if (text[i] == '.') {
            ++points;
        } else {
            return false;
        }
    }
    if (digits == 0 || points > 1) return false;
    if (text[0] == '+') text.remove_prefix(1);
    double result = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::fixed);
    if (error != std::errc{} || end != text.data() + text.size()) return false;
    value = result;
    return true;
}

bool read_optional(std::string_view text, double low, double high, bool& present, double& value) {
    if (text.empty()) {
        present = false;
        return true;
    }
    double result = 0;
    if (!read_decimal(text, result) || result < low || result > high) return false;
    present = true;
    value = result;
    return true;
}

bool read_unsigned(std::string_view text, int high, int& value) {
    if (!all_digits(text) || text.size() > 9) return false;
    int result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    if (result > high) return false;
    value = result;
    return true;
}

bool read_time(std::string_view text, NmeaTime& time) {
    if (text.size() < 6 || !all_digits(text.substr(0, 6))) return false;
    if (text.size() > 6 && text[6] != '.') return false;
    if (text.size() > 7 && !all_digits(text.substr(7))) return false;
    const int hour = two_digits(text, 0), minute = two_digits(text, 2);
    const int whole_second = two_digits(text, 4);
    if (hour > 23 || minute > 59 || whole_second > 60) return false;
    int fraction_ms = 0;
    for (std::size_t k = 7, scale = 100; k < text.size() && scale > 0; ++k, scale /= 10) {
        fraction_ms += (text[k] - '0') * static_cast<int>(scale);
    }
    double second = whole_second;
    if (text.size() > 7) read_decimal(text.substr(4), second);
    time.ms_of_day = ((hour * 60 + minute) * 60 + whole_second) * 1000 + fraction_ms;
    time.hour = static_cast<std::int8_t>(hour);
    time.minute = static_cast<std::int8_t>(minute);
    time.second = second;
    return true;
}

bool is_valid_date(const NmeaDate& date) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= kDays[date.month - 1];
}

bool read_short_date(std::string_view text, NmeaDate& date) {
    if (text.size() != 6 || !all_digits(text)) return false;
    const int year = two_digits(text, 4);
    NmeaDate result;
    result.day = static_cast<std::int8_t>(two_digits(text, 0));
    result.month = static_cast<std::int8_t>(two_digits(text, 2));
    result.year = static_cast<std::int16_t>(year >= 80 ? 1900 + year : 2000 + year);
    if (!is_valid_date(result)) return false;
    date = result;
    return true;
}

bool read_latitude(std::string_view number, std::string_view hemisphere, bool& present,
                   double& degrees) {
    return read_coordinate(number, hemisphere, 90.0, 'N', 'S', present, degrees);
}

bool read_longitude(std::string_view number, std::string_view hemisphere, bool& present,
                    double& degrees) {
    return read_coordinate(number, hemisphere, 180.0, 'E', 'W', present, degrees);
}

}  // namespace orbiline
