#include "sources/receiver_sentence.h"

#include <cstring>

#include "base/numbers.h"

namespace orbiline {

namespace {

// First character (1-based) and length of each field.
struct FieldSpan {
    std::uint8_t first, length;
};
constexpr std::array<FieldSpan, SentenceFields::kCount> kFieldSpans{{
    {1, 6},  {7, 13}, {20, 8}, {28, 9},  {37, 5},  {42, 3},  {45, 3},  {48, 13},
    {61, 1}, {62, 1}, {63, 1}, {64, 5},  {69, 5},  {74, 5},  {79, 5},  {84, 5},
    {89, 5}, {94, 5}, {99, 5}, {104, 1}, {105, 2}, {107, 1}, {108, 1},
}};

}  // namespace

bool is_receiver_sentence(std::string_view line) {
    if (line.size() < 4 || line.substr(0, 4) != "SONY") return false;
    return numeric_value(line.substr(4, 2)) != 0;
}

// A field whose whole storage can be filled from the line is copied as one block of fixed size
// (no call); only the few fields near the end of a short line are copied as far as they reach.
void cut_fields(std::string_view line, SentenceFields& fields) {
    constexpr std::size_t kStorage = sizeof(SentenceField::data);
    for (int k = 0; k < SentenceFields::kCount; ++k) {
        SentenceField& f = fields.field[k];
        const std::size_t first = kFieldSpans[k].first - 1u;
        if (first + kStorage <= line.size()) {
            std::memcpy(f.data.data(), line.data() + first, kStorage);
            f.length = kFieldSpans[k].length;
        } else {
            f.assign(first < line.size() ? line.substr(first, kFieldSpans[k].length)
                                         : std::string_view{});
        }
    }
}

}  // namespace orbiline
