#include <string.h>

#include <algorithm>
#include <cmath>

#include "sources/nmea.h"

namespace orbiline {

namespace {

bool is_address_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

inline bool has_nmea_form(std::string_view line) {
    return line.size() >= 3 && (line[0] == '$' || line[0] == '!') && is_address_char(line[1]) &&
           is_address_char(line[2]);
}

std::string_view without_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

// The last sentence begun on the line: bytes before a '$' or '!' (a binary protocol sharing the
// port, or a sentence cut off by the next one) are passed over, and the sentence's own checksum
// then has to prove it whole. Empty when the line has no '$' or '!'.
std::string_view last_sentence(std::string_view line) {
    const auto at = [&](char c) -> const char* {
        return static_cast<const char*>(memrchr(line.data(), c, line.size()));
    };
    const char* start = std::max(at('$'), at('!'));
    if (start == nullptr) return {};
    return line.substr(static_cast<std::size_t>(start - line.data()));
}

bool is_fix_sentence(NmeaType type) {
    return type == NmeaType::gga || type == NmeaType::rmc || type == NmeaType::gll ||
           type == NmeaType::gns;
}

std::size_t slot_of(NmeaTalker talker, NmeaType type) {
    return static_cast<std::size_t>(talker) * static_cast<std::size_t>(NmeaType::count) +
           static_cast<std::size_t>(type);
}

// Whether the epoch holds a sentence of the type and talker already.
bool holds(const NmeaEpoch& e, const NmeaSentence& s) {
    return e.ordinals[slot_of(s.talker, s.type)] != 0;
}

bool holds_fix_sentence(const NmeaEpoch& e) {
    for (std::size_t t = 0; t < static_cast<std::size_t>(NmeaTalker::count); ++t) {
        for (NmeaType type : {NmeaType::gga, NmeaType::rmc, NmeaType::gll, NmeaType::gns}) {
            if (e.ordinals[slot_of(static_cast<NmeaTalker>(t), type)] != 0) return true;
        }
    }
    return false;
}

using Anchors = NmeaDecoder::Anchors;
using GapEntry = NmeaDecoder::GapEntry;

bool same_course(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d) <= 0.05;
}

// Whether an untimed sentence says what the timed sentences of an epoch say: a VTG the RMC's
// speed and course, a GSA the GGA's HDOP (to the digits either gives).
bool matches(const GapEntry& entry, const Anchors& anchors) {
    if (entry.kind == GapEntry::Kind::motion) {
        if (!anchors.has_motion || std::fabs(entry.value - anchors.speed_mps) > 0.02) return false;
        return !entry.has_course || !anchors.has_course ||
               same_course(entry.course_deg, anchors.course_deg);
    }
    if (entry.kind == GapEntry::Kind::hdop) {
        return anchors.has_hdop && std::fabs(entry.value - anchors.hdop) <= 0.051;
    }
    return false;
}

// How many of a gap end the cycle when entry `tail` ends it and entry `head` begins the next:
// the sentences between them go with a GSA on either side (GSV groups come with their GSA),
// else with the nearer.
int ending_between(const NmeaDecoder::Gap& gap, int tail, int head) {
    const auto is_gsa = [&](int k) {
        return gap.entries[static_cast<std::size_t>(k)].kind == GapEntry::Kind::hdop;
    };
    if (is_gsa(tail) && !is_gsa(head)) return head;
    if (is_gsa(head) && !is_gsa(tail)) return tail + 1;
    return (tail + head) / 2 + 1;
}

// Where the cycle ends when a GSA alone (entry `anchor`) says so: the sentences without values
// beside it, up to `limit`, go with it (its GSV groups). Another kind of anchor keeps them
// away.
int with_its_gsa(const NmeaDecoder::Gap& gap, int anchor, int limit, int step) {
    const auto kind = [&](int k) { return gap.entries[static_cast<std::size_t>(k)].kind; };
    int ending = step < 0 ? anchor : anchor + 1;
    if (kind(anchor) != GapEntry::Kind::hdop) return ending;
    if (step < 0) {
        while (ending > limit && kind(ending - 1) == GapEntry::Kind::plain) --ending;
    } else {
        while (ending < limit && kind(ending) == GapEntry::Kind::plain) ++ending;
    }
    return ending;
}

// Whether a line that does not begin with a sentence ends with one: its address read and its
// line ending in a checksum's form, so that noise with a '$' in it is not taken for one.
bool ends_with_sentence(std::string_view line) {
    line = without_line_end(line);
    if (line.size() < 4 || line[line.size() - 3] != '*') return false;
    const std::string_view sentence = last_sentence(line);
    NmeaTalker talker{};
    NmeaType type{};
    return has_nmea_form(sentence) && scan_address(sentence, talker, type) == NmeaScan::ok;
}

}  // namespace

namespace detail {

bool ends_with_nmea_sentence(std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == '{') return false;
    return ends_with_sentence(line);
}

}  // namespace detail

NmeaDecoder::Outcome NmeaDecoder::take_line(std::string_view line, FixReport& epoch) {
    opened_ = false;
    line = without_line_end(line);
    // A line is mostly one whole sentence, which the scan proves by itself (a '$' or '!' inside
    // fails it): only a line that is not is searched for the last sentence begun on it.
    if (has_nmea_form(line) && line.size() <= kMaxNmeaLineLength &&
        scan_address(line, fields_.talker, fields_.type) == NmeaScan::ok &&
        scan_fields(line, fields_) == NmeaScan::ok) {
        return take_fields(epoch);
    }
    const std::string_view last = last_sentence(line);
    if (last.data() == line.data()) return whole_line_outcome(line);
    return take_sentence(last, epoch);
}

// A line that begins with its only sentence and did not scan: skipped or dropped.
NmeaDecoder::Outcome NmeaDecoder::whole_line_outcome(std::string_view line) {
    if (line.size() > kMaxNmeaLineLength || !has_nmea_form(line) ||
        scan_address(line, fields_.talker, fields_.type) != NmeaScan::ok) {
        return Outcome::skipped;
    }
    gaps_[open_gap_].spoiled = true;  // a gap missing a sentence teaches nothing
    return Outcome::dropped;
}

NmeaDecoder::Outcome NmeaDecoder::take_sentence(std::string_view line, FixReport& epoch) {
    if (line.size() > kMaxNmeaLineLength || !has_nmea_form(line) ||
        scan_address(line, fields_.talker, fields_.type) != NmeaScan::ok) {
        return Outcome::skipped;
    }
    if (scan_fields(line, fields_) != NmeaScan::ok) {
        gaps_[open_gap_].spoiled = true;
        return Outcome::dropped;
    }
    return take_fields(epoch);
}

NmeaDecoder::Outcome NmeaDecoder::take_fields(FixReport& epoch) {
    NmeaSentence sentence;
    if (!decode_sentence(fields_, sentence)) {
        gaps_[open_gap_].spoiled = true;
        return Outcome::dropped;
    }
    return follow_cycle(sentence, epoch);
}

// The epoch bookkeeping of one sentence: a new time completes the epoch being gathered (and
// teaches the cycle's last sentence once a whole cycle has been seen), the learned last
// sentence completes it at once.
NmeaDecoder::Outcome NmeaDecoder::follow_cycle(const NmeaSentence& sentence, FixReport& epoch) {
    bool completed = false;
    Gap& gap = gaps_[open_gap_];
    if (gap.open_group && sentence.type != NmeaType::gsv) gap.spoiled = true;  // a part lost
    gap.open_group = sentence.type == NmeaType::gsv && !sentence.ends_group();
    if (sentence.has_time) {
        if (is_late(sentence)) {
            forget_cycle();  // the cycle was taken to end before this sentence
            return Outcome::late;
        }
        if (current_.time_ms >= 0 && sentence.time.ms_of_day != current_.time_ms) {
            complete_by_time(epoch);
            completed = opened_ = true;
        }
        note_timed(sentence);
    } else if (current_.time_ms < 0 && is_fix_sentence(sentence.type) &&
               holds(current_, sentence)) {
        // A receiver without a time: its fix sentence coming again begins the next cycle.
        complete_into(epoch);
        completed = opened_ = true;
        current_.whole = true;
    }
    const bool ended = gather_sentence(current_, sentence);
    if (ended && sentence.has_time) {
        Gap& open = gaps_[open_gap_];
        open.has_before = true;
        open.before = current_.last;
    } else if (ended) {
        note_untimed(sentence);
    }
    if (cycle_learned_ && ended && current_.last == learned_last_) {
        complete_into(completed ? pending_ : epoch);
        has_pending_ = completed;
        completed = true;
        current_.whole = true;
    }
    return completed ? Outcome::epoch_complete : Outcome::gathered;
}

bool NmeaDecoder::is_late(const NmeaSentence& sentence) const {
    const std::int32_t time = sentence.time.ms_of_day;
    if (time == current_.time_ms) return false;
    return std::find(shown_times_.begin(), shown_times_.end(), time) != shown_times_.end();
}

// A timed sentence: a new time closes the gap of untimed sentences before it, and the gap
// before that one, whose both sides are now known, may teach where the cycle ends.
void NmeaDecoder::note_timed(const NmeaSentence& s) {
    const std::int32_t time = s.time.ms_of_day;
    if (time != last_timed_ms_) {
        if (has_previous_gap_) learn_from_gap(gaps_[open_gap_ ^ 1]);
        Gap& closed = gaps_[open_gap_];
        has_previous_gap_ = last_timed_ms_ >= 0 && closed.has_before;
        closed.anchors_before = anchors_;
        open_gap_ ^= 1;
        anchors_ = Anchors{};
        last_timed_ms_ = time;
    }
    Gap& open = gaps_[open_gap_];
    open.count = 0;  // untimed sentences between two of one time are inside its cycle
    open.spoiled = false;
    open.open_group = false;
    open.has_before = false;
    if (s.type == NmeaType::rmc && s.has_speed) {
        anchors_.has_motion = true;
        anchors_.speed_mps = s.speed_mps;
        anchors_.has_course = s.has_course;
        anchors_.course_deg = s.course_deg;
    }
    if ((s.type == NmeaType::gga || s.type == NmeaType::gns) && s.has_hdop && !anchors_.has_hdop) {
        anchors_.has_hdop = true;
        anchors_.hdop = s.hdop;
    }
}

void NmeaDecoder::note_untimed(const NmeaSentence& s) {
    Gap& gap = gaps_[open_gap_];
    if (gap.count == Gap::kMaxEntries) {
        gap.spoiled = true;  // more than any cycle holds
        return;
    }
    GapEntry& entry = gap.entries[gap.count++];
    entry.id = current_.last;
    entry.kind = GapEntry::Kind::plain;
    if (s.type == NmeaType::vtg && s.has_speed) {
        entry.kind = GapEntry::Kind::motion;
        entry.value = s.speed_mps;
        entry.has_course = s.has_course;
        entry.course_deg = s.course_deg;
    } else if (s.type == NmeaType::gsa && s.has_hdop) {
        entry.kind = GapEntry::Kind::hdop;
        entry.value = s.hdop;
    }
}

// The untimed sentences of a gap that say what the time before them says end its cycle; those
// that say what the time after them says begin the next. A cycle learned already stays as it
// is where it agrees with them; else its end moves as little as they ask, and between a
// sentence that ends the cycle and one that begins the next, the sentences without values go
// as ending_between says.
void NmeaDecoder::learn_from_gap(const Gap& gap) {
    if (gap.spoiled || gap.count == 0 || !gap.has_before) return;
    int last_tail = -1, first_head = -1;
    for (int k = 0; k < gap.count; ++k) {
        const GapEntry& entry = gap.entries[static_cast<std::size_t>(k)];
        const bool before = matches(entry, gap.anchors_before);
        const bool after = matches(entry, anchors_);
        if (before && !after) last_tail = k;
        if (after && !before && first_head < 0) first_head = k;
    }
    if (last_tail < 0 && first_head < 0) return;
    const int low = last_tail + 1;  // at least this many of the gap end the cycle
    const int high = first_head < 0 ? gap.count : first_head;  // at most this many
    if (low > high) return;                                    // the values contradict each other
    int now = cycle_learned_ ? ending_in(gap) : gap.count;
    if (now < 0) now = gap.count;
    if (cycle_learned_ && now >= low && now <= high) return;
    int ending = now < low ? low : high;
    if (last_tail >= 0 && first_head >= 0) {
        ending = ending_between(gap, last_tail, first_head);
    } else if (first_head >= 0) {
        ending = with_its_gsa(gap, first_head, low, -1);
    } else {
        ending = with_its_gsa(gap, last_tail, high, +1);
    }
    learned_last_ = ending > 0 ? gap.entries[static_cast<std::size_t>(ending - 1)].id : gap.before;
    cycle_learned_ = true;
}

// How many of the gap the learned cycle ends after; -1 when its last sentence is not there.
int NmeaDecoder::ending_in(const Gap& gap) const {
    for (int k = gap.count; k > 0; --k) {
        if (gap.entries[static_cast<std::size_t>(k - 1)].id == learned_last_) return k;
    }
    return gap.before == learned_last_ ? 0 : -1;
}

void NmeaDecoder::complete_by_time(FixReport& epoch) {
    if (cycle_learned_) {
        forget_cycle();  // the learned last sentence did not come: the receiver changed its cycle
    } else if (current_.whole && current_.has_last) {
        learned_last_ = current_.last;
        cycle_learned_ = true;
    }
    complete_into(epoch);
    current_.whole = true;
}

void NmeaDecoder::forget_cycle() {
    cycle_learned_ = false;
}

bool NmeaDecoder::worth_completing() const {
    return current_.any && (current_.time_ms >= 0 || holds_fix_sentence(current_));
}

void NmeaDecoder::complete_into(FixReport& out) {
    complete_epoch(current_, carried_, out);
    if (current_.time_ms >= 0) {
        shown_times_[next_shown_] = current_.time_ms;
        next_shown_ = static_cast<std::uint8_t>((next_shown_ + 1) % shown_times_.size());
    }
    current_.restart();
}

bool NmeaDecoder::take_pending(FixReport& epoch) {
    if (!has_pending_) return false;
    has_pending_ = opened_ = false;
    epoch = pending_;
    return true;
}

bool NmeaDecoder::take_pause(FixReport& epoch) {
    opened_ = false;
    if (current_.time_ms < 0 || !current_.has_last) return false;
    learned_last_ = current_.last;
    cycle_learned_ = true;
    complete_into(epoch);
    current_.whole = true;
    return true;
}

bool NmeaDecoder::finish(FixReport& epoch) {
    opened_ = false;
    if (!worth_completing()) return false;
    complete_into(epoch);
    return true;
}

}  // namespace orbiline
