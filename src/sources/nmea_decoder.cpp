#include <string.h>

#include <algorithm>

#include "sources/nmea.h"

namespace orbiline {

namespace {

bool is_address_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// A line whose end was lost runs into the next sentence: the sentence read is the last one
// begun on the line, which its own checksum then has to prove whole.
std::string_view last_sentence(std::string_view line) {
    if (line.size() < 2) return line;
    const char* rest = line.data() + 1;
    const std::size_t rest_size = line.size() - 1;
    const auto at = [&](char c) -> std::size_t {
        const void* found = memrchr(rest, c, rest_size);
        return found == nullptr
                   ? 0
                   : static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
    };
    const std::size_t start = std::max(at('$'), at('!'));
    return start == 0 ? line : line.substr(start);
}

}  // namespace

bool is_nmea_sentence(std::string_view line) {
    return line.size() >= 3 && (line[0] == '$' || line[0] == '!') && is_address_char(line[1]) &&
           is_address_char(line[2]);
}

NmeaDecoder::Outcome NmeaDecoder::take_line(std::string_view line, FixReport& epoch) {
    line = without_line_end(line);
    if (line.size() > kMaxNmeaLineLength || !is_nmea_sentence(line)) return Outcome::skipped;
    line = last_sentence(line);
    if (!is_nmea_sentence(line) ||
        scan_address(line, fields_.talker, fields_.type) != NmeaScan::ok) {
        return Outcome::skipped;
    }
    NmeaSentence sentence;
    if (scan_fields(line, fields_) != NmeaScan::ok || !decode_sentence(fields_, sentence)) {
        return Outcome::dropped;
    }
    bool completed = false;
    follow_cycle(sentence, completed, epoch);
    return completed ? Outcome::epoch_complete : Outcome::gathered;
}

// The epoch bookkeeping of one sentence: a new time closes the epoch (and teaches the cycle's
// last sentence once a whole cycle has been seen), the learned last sentence completes it.
void NmeaDecoder::follow_cycle(const NmeaSentence& sentence, bool& completed, FixReport& epoch) {
    if (just_completed_by_last_) {
        just_completed_by_last_ = false;
        // After the cycle's last sentence comes a new time; anything else means it was not.
        if (!sentence.has_time || sentence.time.ms_of_day == completed_time_ms_) {
            cycle_learned_ = false;
        }
    }
    if (sentence.has_time && current_.time_ms >= 0 && sentence.time.ms_of_day != current_.time_ms) {
        if (cycle_learned_) {
            cycle_learned_ = false;  // the receiver changed its cycle: learn it again
        } else if (current_.whole && current_.has_last) {
            learned_last_ = current_.last;
            cycle_learned_ = true;
        }
        complete_into(epoch);
        completed = true;
        current_.whole = true;
    }
    const bool ended = gather_sentence(current_, sentence);
    if (cycle_learned_ && ended && current_.last == learned_last_) {
        completed_time_ms_ = current_.time_ms;
        complete_into(completed ? pending_ : epoch);
        has_pending_ = completed;
        completed = true;
        just_completed_by_last_ = true;
        current_.whole = true;
    }
}

void NmeaDecoder::complete_into(FixReport& out) {
    complete_epoch(current_, carried_, out);
    current_.restart();
}

bool NmeaDecoder::take_pending(FixReport& epoch) {
    if (!has_pending_) return false;
    has_pending_ = false;
    epoch = pending_;
    return true;
}

bool NmeaDecoder::finish(FixReport& epoch) {
    just_completed_by_last_ = false;
    if (!current_.any) return false;
    complete_into(epoch);
    return true;
}

}  // namespace orbiline
