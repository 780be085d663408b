// The NMEA field scanner: a sentence's address, checksum and comma-separated fields, and strict
// readers for the field forms (decimal numbers, times, dates, latitudes and longitudes). The
// fields are views into the caller's line; nothing is copied or allocated. A reader returns
// false for a field that is not of its form or out of its range and then leaves its output as
// it was; an empty field is absent, which the readers with an `absent` form report apart.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orbiline {

// The longest line looked at; longer ones are no sentence of a receiver.
inline constexpr std::size_t kMaxNmeaLineLength = 256;

enum class NmeaTalker : std::uint8_t { gp, gn, gl, ga, gb, gq, count };
enum class NmeaType : std::uint8_t { gga, rmc, gsa, gsv, vtg, gll, zda, gns, gst, count };

// A read sentence cut into fields; field 0 is the address (e.g. "GPGGA").
struct NmeaFields {
    static constexpr std::size_t kMaxFields = 40;
    NmeaTalker talker = NmeaTalker::gp;
    NmeaType type = NmeaType::gga;
    std::uint8_t count = 0;
    std::array<std::string_view, kMaxFields> field{};
    // Field k, or an empty view beyond the last one (an absent trailing field).
    std::string_view operator[](std::size_t k) const {
        return k < count ? field[k] : std::string_view{};
    }
};

enum class NmeaScan : std::uint8_t { not_read, bad, ok };

// The talker and type of a line of NMEA form; not_read for proprietary sentences and for
// talkers or types not read.
NmeaScan scan_address(std::string_view line, NmeaTalker& talker, NmeaType& type);
// Checks the "*hh" checksum and cuts the fields; bad for a wrong or missing checksum, a
// character outside printable ASCII, or more fields than any read sentence has. One pass over
// the line; the address is not looked at, and `out.talker` and `out.type` are left as they are.
NmeaScan scan_fields(std::string_view line, NmeaFields& out);
// scan_fields, and then the address as scan_address reads it: bad when it is not read.
NmeaScan scan_sentence(std::string_view line, NmeaFields& out);

// A plain decimal number: an optional sign, digits and an optional fraction; nothing else.
bool read_decimal(std::string_view text, double& value);
// A number in [low, high]; empty gives absent (`present` false) and true.
bool read_optional(std::string_view text, double low, double high, bool& present, double& value);
// An unsigned integer of digits only, at most `high`.
bool read_unsigned(std::string_view text, int high, int& value);

// These three read most fields of every sentence: they are defined here, to be inlined.
namespace detail {
bool read_long_decimal(std::string_view text, double& value);  // more than 15 digits
}  // namespace detail

inline bool read_decimal(std::string_view text, double& value) {
    // Up to 15 digits the digits are exact as a double, and so is the power of ten: their one
    // quotient is the correctly rounded value, the same that from_chars gives.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t kExactDigits = 15;
    const char* at = text.data();
    const char* const end = at + text.size();
    if (at != end && (*at == '-' || *at == '+')) ++at;
    const char* point = nullptr;
    std::size_t digits = 0;
    std::uint64_t mantissa = 0;
    for (; at != end; ++at) {
        const auto digit = static_cast<unsigned>(*at - '0');
        if (digit < 10) {
            ++digits;
            mantissa = mantissa * 10 + digit;
        } else if (*at != '.' || point != nullptr) {
            return false;
        } else {
            point = at;
        }
    }
    if (digits == 0) return false;
    if (digits > kExactDigits) return detail::read_long_decimal(text, value);
    const auto fraction_digits = point == nullptr ? 0 : static_cast<std::size_t>(end - point - 1);
    double magnitude = static_cast<double>(mantissa);
    if (fraction_digits != 0) magnitude /= kPowers[fraction_digits];
    value = text[0] == '-' ? -magnitude : magnitude;
    return true;
}

inline bool read_optional(std::string_view text, double low, double high, bool& present,
                          double& value) {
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

inline bool read_unsigned(std::string_view text, int high, int& value) {
    if (text.empty() || text.size() > 9) return false;
    int result = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result > high) return false;
    value = result;
    return true;
}

struct NmeaTime {
    std::int32_t ms_of_day = 0;  // the key of an epoch
    std::int8_t hour = 0, minute = 0;
    double second = 0;
};
// "hhmmss" with an optional fraction; seconds up to 60 (a leap second).
bool read_time(std::string_view text, NmeaTime& time);

struct NmeaDate {
    std::int16_t year = 0;
    std::int8_t month = 0, day = 0;
};
// RMC's "ddmmyy": years 80 to 99 are 1980 to 1999, the others 2000 to 2079.
bool read_short_date(std::string_view text, NmeaDate& date);
bool is_valid_date(const NmeaDate& date);

// "ddmm.mmm" or "dddmm.mmm" with its hemisphere letter, as signed degrees. Both empty: absent.
// Minutes must be below 60, latitudes within 90 and longitudes within 180 degrees.
bool read_latitude(std::string_view number, std::string_view hemisphere, bool& present,
                   double& degrees);
bool read_longitude(std::string_view number, std::string_view hemisphere, bool& present,
                    double& degrees);

}  // namespace orbiline
