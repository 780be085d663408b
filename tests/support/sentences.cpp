/*
 * Puts receiver lines together from fixed-width fields, and NMEA lines from a body and its
 * checksum.
 */
#include "support/sentences.h"

#include <cstdio>

namespace orbiline::testing {

namespace {
// Text that is too long is cut and text that is too short is padded, so a wrong field in a test
// never moves the fields after it.
void put(std::string& line, const std::string& text, size_t width) {
    std::string piece = text.substr(0, width);
    piece.resize(width, ' ');
    line += piece;
}
}  // namespace

std::string make_sentence(const SentenceParts& s) {
    // The widths add up to 4 + 2 + 13 + 8 + 9 + 5 + 3 + 3 + 13 + 1 + 1 + 1 + 8 * 5 + 5 = 108.
    std::string line = "SONY";
    put(line, s.number, 2);
    put(line, s.date_time, 13);
    put(line, s.latitude, 8);
    put(line, s.longitude, 9);
    put(line, s.height, 5);
    put(line, s.speed, 3);
    put(line, s.heading, 3);
    put(line, s.field7, 13);
    put(line, s.dop, 1);
    put(line, s.dimension, 1);
    put(line, s.datum, 1);
    for (const auto& c : s.channels) put(line, c, 5);
    put(line, s.tail, 5);
    return line;
}

std::string nmea_sentence(const std::string& body) {
    unsigned sum = 0;
    // The checksum is the exclusive or of the characters between "$" and "*". The cast keeps a
    // negative char from setting higher bits, so the sum fits two hex digits.
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char text[8];
    std::snprintf(text, sizeof text, "*%02X", sum);
    return "$" + body + text;
}

}  // namespace orbiline::testing
