#include "control/sentence.h"

#include <algorithm>
#include <cstring>

#include "console/numbers.h"
#include "control/pacing.h"
#include "control/program.h"
#include "control/recovery.h"
#include "fix/status_panel.h"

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

void SentenceField::assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), data.size()));
    std::copy_n(text.data(), length, data.data());
}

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

void cut_fields(Program& p) {
    cut_fields(p.current_line, p.fields);
}

// Marks the reception step as reading channel 1, where F10 may cut a wait short.
class ReceptionWaiting {
  public:
    explicit ReceptionWaiting(Program& p) : p_(p) { p_.reception_waiting = true; }
    ~ReceptionWaiting() { p_.reception_waiting = false; }
    ReceptionWaiting(const ReceptionWaiting&) = delete;
    ReceptionWaiting& operator=(const ReceptionWaiting&) = delete;

  private:
    Program& p_;
};

// The next line, or an empty one when the input has ended meanwhile (a read started again
// after lost characters may find only the end); the next at_end finds the end.
void read_line(Program& p) {
    if (p.channel.at_end(1))
        p.current_line.clear();
    else
        p.channel.read_line(1, p.current_line);
}

// In live mode the line feed after the line; an end of input met here is left for the next
// at_end to find.
void skip_line_feed(Program& p) {
    if (!p.channel.at_end(1)) p.channel.read_chars(1, 1);
}

void receive_sentence(Program& p) {
    for (;;) {
        p.key_events.check();
        try {
            ReceptionWaiting waiting(p);
            if (with_recovery(p, ErrorSite::Reception, [&] { return p.channel.at_end(1); }))
                end_of_input(p);
            with_recovery(p, ErrorSite::Reception, [&] { read_line(p); });
            if (p.config.live()) with_recovery(p, ErrorSite::Reception, [&] { skip_line_feed(p); });
        } catch (const ExitKeyWaiting&) {
            continue;  // the wait was cut short for F10, which runs at the check point
        }
        if (is_receiver_sentence(p.current_line)) break;
    }
    cut_fields(p);
    pace_replay(p);
}

void main_cycle(Program& p) {
    for (;;) {
        receive_sentence(p);
        p.key_events.check();
        update_fix(p);
        ++p.sentences_handled;
        p.key_events.check();
    }
}

}  // namespace orbiline
