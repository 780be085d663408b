/*
 * Turns the option text into a SerialOptions that starts out with its defaults.
 * parse_serial_options cuts the text at the commas and counts positions; apply_item sends the
 * first four items to setters of their own and the later ones through the keyword table. A bit
 * mask handed down from the loop remembers which keywords have come. A malformed item leaves by an
 * exception from bad_options, so a caller never gets a half-filled result.
 */
#include "platform/serial_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "base/errors.h"

namespace orbiline {
namespace {

// Keep the largest speed last: set_baud takes back() as its upper limit.
constexpr std::array kBauds = {75,   110,  150,   300,   600,   1200,   1800,   2400,
                               4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};

[[noreturn]] void bad_options(std::string_view item) {
    throw ChannelError(64, "serial option \"" + std::string(item) + "\"");
}

char upper(char c) {
    // toupper is undefined for a negative char, hence the cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool equals_upper(std::string_view text, std::string_view keyword) {
    // Sizes are compared first because std::equal reads as many characters of keyword as text has.
    return text.size() == keyword.size() &&
           std::equal(text.begin(), text.end(), keyword.begin(),
                      [](char a, char b) { return upper(a) == b; });
}

// Digits only, at most largest; an empty text gives fallback.
int number_or_bad(std::string_view digits, std::string_view item, int fallback,
                  int largest = 65535) {
    if (digits.empty()) return fallback;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so "96x" is caught by end, while a
    // number too big for int is caught by ec.
    if (ec != std::errc{} || end != digits.data() + digits.size() || value > largest)
        bad_options(item);
    return value;
}

// The speed is one of kBauds, the fastest above the handshake times' 65535.
void set_baud(SerialOptions& o, std::string_view item) {
    o.baud = number_or_bad(item, item, o.baud, kBauds.back());
    if (std::find(kBauds.begin(), kBauds.end(), o.baud) == kBauds.end()) bad_options(item);
}

void set_parity(SerialOptions& o, std::string_view item) {
    if (item.empty()) return;
    char p = upper(item[0]);
    if (item.size() != 1 || std::string_view("NEOSM").find(p) == std::string_view::npos)
        bad_options(item);
    o.parity = p;
}

void set_in_range(int& field, std::string_view item, int low, int high) {
    // An empty item puts the field's own value back, and the defaults 8 and 1 pass the range test.
    field = number_or_bad(item, item, field);
    if (field < low || field > high) bad_options(item);
}

struct Keyword {
    std::string_view name;
    bool takes_number;
    int SerialOptions::*field;  // null for the flags
};

// The order counts: apply_keyword takes indexes 0 and 1 for ASC and BIN, and the other indexes as
// bit numbers in a 32-bit mask.
constexpr std::array<Keyword, 10> kKeywords = {{
    {"ASC", false, nullptr},
    {"BIN", false, nullptr},
    {"RS", false, nullptr},
    {"PE", false, nullptr},
    {"CD", true, &SerialOptions::carrier_detect_ms},
    {"CS", true, &SerialOptions::clear_to_send_ms},
    {"DS", true, &SerialOptions::data_set_ready_ms},
    {"OP", true, &SerialOptions::open_wait_ms},
    {"RB", true, &SerialOptions::receive_buffer},
    {"TB", true, &SerialOptions::transmit_buffer},
}};

std::size_t keyword_index(std::string_view item) {
    for (std::size_t k = 0; k < kKeywords.size(); ++k) {
        const Keyword& kw = kKeywords[k];
        // A numbered keyword matches by its first two letters, so "RB2048" finds RB; a flag must
        // match whole, so "RSX" is refused.
        if (kw.takes_number ? item.size() >= 2 && equals_upper(item.substr(0, 2), kw.name)
                            : equals_upper(item, kw.name))
            return k;
    }
    bad_options(item);
}

void apply_keyword(SerialOptions& o, std::string_view item, std::uint32_t& seen) {
    std::size_t k = keyword_index(item);
    const bool mode = k <= 1;  // ASC and BIN exclude each other
    // ASC and BIN share bit 0, so either one after the other is refused as a repeat; RS, at index
    // 2, gets the value 4.
    const std::uint32_t bit = mode ? 1u : 1u << k;
    if (seen & bit) bad_options(item);
    seen |= bit;
    const Keyword& kw = kKeywords[k];
    if (kw.field != nullptr) {
        o.*kw.field = number_or_bad(item.substr(2), item, o.*kw.field);
        // The port sizes its ring by this number and takes remainders by it, so RB0 cannot be let
        // through.
        if (kw.field == &SerialOptions::receive_buffer && o.receive_buffer < 1) bad_options(item);
    } else if (mode) {
        o.text_mode = kw.name == "ASC";
    } else if (kw.name == "RS") {
        o.request_to_send = false;
    }
}

void apply_item(SerialOptions& o, std::size_t position, std::string_view item,
                std::uint32_t& seen) {
    switch (position) {
        case 0:
            return set_baud(o, item);
        case 1:
            return set_parity(o, item);
        case 2:
            return set_in_range(o.data_bits, item, 5, 8);
        case 3:
            return set_in_range(o.stop_bits, item, 1, 2);
        default:
            return apply_keyword(o, item, seen);
    }
}

}  // namespace

// In ":9600,,7" the empty second item keeps parity N, 7 becomes the data bits and the stop bits
// stay 1. An empty item from the fifth place on matches no keyword and is an error.
SerialOptions parse_serial_options(std::string_view text) {
    SerialOptions o;
    if (!text.empty() && text.front() == ':') text.remove_prefix(1);
    if (text.empty()) return o;
    std::uint32_t seen = 0;
    std::size_t position = 0;
    for (;;) {
        std::size_t comma = text.find(',');
        apply_item(o, position++, text.substr(0, comma), seen);
        if (comma == std::string_view::npos) return o;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace orbiline
