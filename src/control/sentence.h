// The receiver sentence and the main cycle.
// A line is a receiver sentence when it begins with "SONY" and the numeric value of its
// characters 5 and 6 is not 0. Its characters 1 to 108 are cut into 23 fields by fixed
// positions; nothing is trimmed or converted and nothing is allocated.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace orbiline {

struct Program;

// One field of an accepted sentence, at most 13 characters, stored in place.
struct SentenceField {
    std::array<char, 13> data{};
    std::uint8_t length = 0;
    std::string_view view() const { return {data.data(), length}; }
    void assign(std::string_view text);
    bool empty() const { return length == 0; }
};

// The 23 fields of the latest accepted sentence, numbered 0 to 22.
struct SentenceFields {
    static constexpr int kCount = 23;
    std::array<SentenceField, kCount> field;
    std::string_view operator[](int k) const { return field[k].view(); }
    void set(int k, std::string_view text) { field[k].assign(text); }
};

bool is_receiver_sentence(std::string_view line);
void cut_fields(std::string_view line, SentenceFields& fields);
// Writes the fields of p.current_line into p.fields.
void cut_fields(Program& p);

// Reads lines from channel 1 until one is a receiver sentence, then cuts it. At the end of the
// input it runs end_of_input, which ends the program; an end of input in place of a live line's
// line feed is the end of input too. F10 pressed while it waits for the input ends the wait, and
// its command runs at once.
void receive_sentence(Program& p);
// receive_sentence and update_fix for ever; ends only by throwing ProgramEnd.
[[noreturn]] void main_cycle(Program& p);

}  // namespace orbiline
