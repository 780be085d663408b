// The NMEA 0183 source: lines of a receiver of today in, one FixReport per epoch out.
// A line is recognised by its form ('$' or '!', a talker and a type, after whatever bytes come
// before them); the sentences read are GGA, RMC, GSA, GSV, VTG, GLL, ZDA and GNS of the talkers
// GP, GN, GL, GA, GB/BD and GQ/QZ. Every sentence read needs a valid "*hh" checksum; a sentence
// that fails it, or any of its fields, is dropped whole and nothing of it is applied.
// Epochs: a sentence with a time belongs to the epoch of that time; one time is one epoch,
// completed once. A sentence without a time (GSV, GSA, VTG, an RMC or GGA with an empty time)
// joins the epoch being gathered. The receiver's cycle is learned from its own order: the
// sentence that ends it is the last one before the time changes, unless the values show that
// the untimed sentences there begin the next cycle (a VTG with the next RMC's speed and course,
// a GSA with the next GGA's HDOP), or the receiver paused after another one. Once learned, an
// epoch completes on that sentence at once and what follows begins the next epoch; until then,
// and when the cycle changes, it completes on the first sentence of the next time. Sentences
// before the first time join the first epoch. A timed sentence for a time already completed
// makes no second fix and is not applied. Nothing is allocated per line.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "fix/fix_report.h"
#include "sources/nmea_epoch.h"

namespace orbiline {

// The NMEA form of a line: '$' or '!' and two upper-case letters or digits. A cheap check for
// routing lines; the decoder decides the rest.
bool is_nmea_sentence(std::string_view line);
namespace detail {
bool ends_with_nmea_sentence(std::string_view line);  // a line that begins otherwise
}  // namespace detail
// Defined here, to be inlined into the routing of every line.
inline bool is_nmea_sentence(std::string_view line) {
    const auto address = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (line.size() >= 3 && (line[0] == '$' || line[0] == '!') && address(line[1]) &&
        address(line[2])) {
        return true;
    }
    return detail::ends_with_nmea_sentence(line);
}

class NmeaDecoder {
  public:
    enum class Outcome : std::uint8_t {
        skipped,         // not NMEA, a talker or type not read, or longer than any sentence
        dropped,         // bad or missing checksum, or malformed: nothing of it applied
        late,            // of a time whose epoch has completed: nothing of it applied
        gathered,        // taken into the current epoch
        epoch_complete,  // `epoch` holds a completed epoch
    };

    // `line` without its line end (a trailing CR is ignored). On epoch_complete `epoch` holds
    // the completed epoch; otherwise it is left as it is.
    Outcome take_line(std::string_view line, FixReport& epoch);
    // After epoch_complete: true while the same line completed a further epoch (a receiver
    // that changed its cycle); call until false.
    bool take_pending(FixReport& epoch);
    // The receiver paused after the line taken last: its cycle ends there. True when an epoch
    // with a time was gathering and is now completed into `epoch`.
    bool take_pause(FixReport& epoch);
    // Whether an epoch with a time is being gathered (a pause would complete it).
    bool holds_timed_epoch() const { return current_.time_ms >= 0; }
    // Whether the line taken last, having completed the epoch handed out last, is kept for a
    // later epoch (it began the next one).
    bool line_opened_epoch() const { return opened_; }
    // The end of the input: true when a gathered epoch was completed into `epoch`.
    bool finish(FixReport& epoch);

    // How an epoch's timed sentences place the untimed ones around them.
    struct Anchors {
        bool has_motion = false, has_course = false, has_hdop = false;
        double speed_mps = 0, course_deg = 0, hdop = 0;
    };
    // An untimed sentence met between two times, and what it can be placed by.
    struct GapEntry {
        SentenceId id;
        enum class Kind : std::uint8_t { plain, motion, hdop } kind = Kind::plain;
        bool has_course = false;
        double value = 0, course_deg = 0;
    };
    // The untimed sentences between the last timed sentence of one time and the first of the
    // next.
    struct Gap {
        static constexpr std::size_t kMaxEntries = 48;
        std::array<GapEntry, kMaxEntries> entries{};
        std::uint8_t count = 0;
        bool spoiled = false;     // a sentence of it was dropped or lost, or it had too many
        bool open_group = false;  // a GSV group has begun and not ended
        bool has_before = false;
        SentenceId before;  // the last timed sentence before the gap
        Anchors anchors_before;
    };

  private:
    Outcome whole_line_outcome(std::string_view line);
    Outcome take_sentence(std::string_view line, FixReport& epoch);
    Outcome take_fields(FixReport& epoch);
    Outcome follow_cycle(const NmeaSentence& sentence, FixReport& epoch);
    bool is_late(const NmeaSentence& sentence) const;
    void note_timed(const NmeaSentence& sentence);
    void note_untimed(const NmeaSentence& sentence);
    void learn_from_gap(const Gap& gap);
    int ending_in(const Gap& gap) const;
    bool worth_completing() const;
    void complete_into(FixReport& out);
    void complete_by_time(FixReport& epoch);
    void forget_cycle();

    NmeaFields fields_;  // of the line taken last
    NmeaEpoch current_;
    NmeaCarried carried_;
    SentenceId learned_last_;
    bool cycle_learned_ = false;
    std::array<std::int32_t, 4> shown_times_{-1, -1, -1, -1};  // of the epochs completed last
    std::uint8_t next_shown_ = 0;
    // The untimed sentences around the times: the gap that is open, and the one before it,
    // which waits for the anchors of the time after it.
    std::int32_t last_timed_ms_ = -1;
    Anchors anchors_;            // of the time of the last timed sentence
    std::array<Gap, 2> gaps_{};  // the open one and the one before it, in turn
    std::uint8_t open_gap_ = 0;
    bool has_previous_gap_ = false;
    bool opened_ = false;
    bool has_pending_ = false;
    FixReport pending_;
};

}  // namespace orbiline
