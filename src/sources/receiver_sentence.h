// The receiver sentence: one fixed-column line beginning "SONY", a source of the display's fix.
// A line is a receiver sentence when it begins with "SONY" and the numeric value of its
// characters 5 and 6 is not 0. Its characters 1 to 108 are cut into 23 fields by fixed
// positions; nothing is trimmed or converted and nothing is allocated. decode_receiver_sentence
// turns the fields into the display's record with every rule of this receiver: unsigned
// positions with their letters apart (the track starts at the first latitude beginning "N"),
// the printed texts as they come, and an empty channel field 11 leaving the table as it is.
#pragma once
#include <array>
#include <string_view>

#include "fix/display_fix.h"

namespace orbiline {

struct Program;

// One field of an accepted sentence, at most 13 characters, stored in place.
using SentenceField = FixText;

// The 23 fields of the latest accepted sentence, numbered 0 to 22.
struct SentenceFields {
    static constexpr int kCount = 23;
    std::array<SentenceField, kCount> field;
    std::string_view operator[](int k) const { return field[k].view(); }
    void set(int k, std::string_view text) { field[k].assign(text); }
};

bool is_receiver_sentence(std::string_view line);
void cut_fields(std::string_view line, SentenceFields& fields);

// Fills the record from the fields. An empty channel field (when field 11 has data) becomes
// "AAAAA" in the fields; a character missing from a short channel field counts as "A".
void decode_receiver_sentence(SentenceFields& fields, DisplayFix& fix);

// One channel field (a missing character counts as "A"), as the table and the sky plot read it.
void decode_channel_field(std::string_view field, DisplayChannel& channel);

// Cuts p.current_line into p.fields and decodes them into p.display_fix.
void read_receiver_sentence(Program& p);

}  // namespace orbiline
