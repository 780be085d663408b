// The NMEA 0183 source: lines of a receiver of today in, one FixReport per epoch out.
// A line is recognised by its form ('$' or '!', a talker and a type); the sentences read are
// GGA, RMC, GSA, GSV, VTG, GLL, ZDA and GNS of the talkers GP, GN, GL, GA, GB/BD and GQ/QZ.
// Every sentence read needs a valid "*hh" checksum; a sentence that fails it, or any of its
// fields, is dropped whole and nothing of it is applied. The sentences of one fix are gathered
// into an epoch keyed by their UTC time; the epoch completes on the last sentence of the
// receiver's cycle (learned from the first whole cycle), or, until that is learned or when the
// cycle changes, on the first sentence of the next time. Nothing is allocated per line.
#pragma once
#include <cstdint>
#include <string_view>

#include "sources/fix_report.h"
#include "sources/nmea_epoch.h"

namespace orbiline {

// The NMEA form of a line: '$' or '!' and two upper-case letters or digits. A cheap check for
// routing lines; the decoder decides the rest.
bool is_nmea_sentence(std::string_view line);

class NmeaDecoder {
  public:
    enum class Outcome : std::uint8_t {
        skipped,         // not NMEA, a talker or type not read, or longer than any sentence
        dropped,         // bad or missing checksum, or malformed: nothing of it applied
        gathered,        // taken into the current epoch
        epoch_complete,  // `epoch` holds a completed epoch
    };

    // `line` without its line end (a trailing CR is ignored). On epoch_complete `epoch` holds
    // the completed epoch; otherwise it is left as it is.
    Outcome take_line(std::string_view line, FixReport& epoch);
    // After epoch_complete: true while the same line completed a further epoch (a receiver
    // that changed its cycle); call until false.
    bool take_pending(FixReport& epoch);
    // The end of the input: true when a gathered epoch was completed into `epoch`.
    bool finish(FixReport& epoch);

  private:
    void follow_cycle(const NmeaSentence& sentence, bool& completed, FixReport& epoch);
    void complete_into(FixReport& out);

    NmeaFields fields_;  // of the line taken last
    NmeaEpoch current_;
    NmeaCarried carried_;
    SentenceId learned_last_;
    bool cycle_learned_ = false;
    bool just_completed_by_last_ = false;  // the previous epoch ended on the learned sentence
    std::int32_t completed_time_ms_ = -1;
    bool has_pending_ = false;
    FixReport pending_;
};

}  // namespace orbiline
