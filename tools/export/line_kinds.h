// The kinds of recorded line the exporter turns into fixes. Each kind claims its own lines and
// hands back a fix whenever a line completes one (and further ones through more() when a line
// completed several); a kind that gathers several lines per fix hands the last one back at the
// end of the file. Receiver sentences, NMEA 0183 and gpsd's JSON are the kinds.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fix/fix_report.h"
#include "sources/receiver_report.h"

namespace orbiline {

class DatumService;

struct DecodedFix {
    const FixReport* fix = nullptr;  // null: no fix yet
    std::string_view datum_note;     // empty for WGS-84 positions
};

class LineKind {
  public:
    virtual ~LineKind() = default;
    virtual bool claims(std::string_view line) const = 0;
    virtual DecodedFix take(std::string_view line) = 0;
    virtual DecodedFix more() { return {}; }
    virtual DecodedFix finish() { return {}; }
    // Back to the state before the first line (a new file begins).
    virtual void reset() {}
};

// Every kind, in the order they are asked; use says what receiver sentences are reported for.
std::vector<std::unique_ptr<LineKind>> make_line_kinds(const DatumService& datum,
                                                       ReportUse use = ReportUse::gpx);

}  // namespace orbiline
