// Builds receiver sentences for tests, field by field, each padded with blanks to its width.
#pragma once
#include <array>
#include <string>

namespace orbiline::testing {

struct SentenceParts {
    std::string number = "01";                // characters 5-6
    std::string date_time = "9601153123000";  // YYMMDD, mode letter, HHMMSS
    std::string latitude = "N3540123";        // hemisphere, DD MM SSS (tenths)
    std::string longitude = "E13945123";      // hemisphere, DDD MM SSS (tenths)
    std::string height = "   45";
    std::string speed = " 60";
    std::string heading = " 90";
    std::string field7 = "             ";
    std::string dop = "B";
    std::string dimension = "4";
    std::string datum = "B";
    std::array<std::string, 8> channels{"CJbFM", "DDDFK", "EEEFJ", "FFFFI",
                                        "GGGBH", "HHHCG", "IIIDF", "JJJAE"};
    std::string tail = "    ";  // characters 104-108 minus one; see make_sentence
};

// The whole line: "SONY", then every field at its place, 108 characters.
std::string make_sentence(const SentenceParts& parts = {});

// An NMEA sentence: "$" + body + "*hh" with the body's checksum, no line end.
std::string nmea_sentence(const std::string& body);

}  // namespace orbiline::testing
