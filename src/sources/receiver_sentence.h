// The receiver sentence: one fixed-column line beginning "SONY", a source of the display's fix.
// A line is a receiver sentence when it begins with "SONY" and the numeric value of its
// characters 5 and 6 is not 0. Its characters 1 to 108 are cut into 23 fields by fixed
// positions (the side record, fix/sentence_fields.h); nothing is trimmed or converted and
// nothing is allocated. The display record is made from the fields where every display record
// is made (fix/fix_report_display.h); the report in world units is receiver_report.h's.
#pragma once
#include <string_view>

#include "fix/fix_report_display.h"
#include "fix/sentence_fields.h"

namespace orbiline {

bool is_receiver_sentence(std::string_view line);
void cut_fields(std::string_view line, SentenceFields& fields);

}  // namespace orbiline
