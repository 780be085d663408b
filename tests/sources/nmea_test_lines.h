// Sentences for the NMEA decoder tests: a body gets its '$' and checksum, a run of lines goes
// through one decoder, and two fix reports compare field by field.
#pragma once
#include <string>
#include <vector>

#include "fix/fix_report.h"
#include "sources/nmea.h"

namespace orbiline::testing {

// "$" + body + "*hh" with the body's checksum.
std::string sentence(const std::string& body);

struct Decoding {
    std::vector<NmeaDecoder::Outcome> outcomes;
    std::vector<FixReport> epochs;  // completed, finish() last
    // How many epochs had completed after each line.
    std::vector<std::size_t> completed_after;
};
Decoding decode_lines(const std::vector<std::string>& lines);

bool same_report(const FixReport& a, const FixReport& b);

}  // namespace orbiline::testing
