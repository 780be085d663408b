// --nmea-out: every fix update also leaves as one NMEA 0183 cycle (nmea_writer.h) on the target
// the user named (nmea_output.h), from the fix's source-neutral report: an NMEA or gpsd epoch as
// decoded, a receiver sentence through its report for NMEA (WGS-84, UTC; receiver_report.h).
// The main cycle calls record_nmea_fix after each fix update, with the epoch or the sentence. A
// reader that does not keep up never holds the program up: its cycles are dropped whole and
// counted, and the count is told on standard error at the end of the run.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "fix/datum.h"
#include "recording/nmea_output.h"
#include "sources/receiver_report.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

struct NmeaOutRecording {
    NmeaOutput output;
    SentenceFields fields;  // the receiver sentence as it came (the display fills empty channels)
    ReceiverReport report;
    std::string cycle;
};

// Opens the target and makes the datum service in its slot; ProgramEnd (status 2) when either
// cannot be made.
void open_nmea_out(NmeaOutRecording& n, std::unique_ptr<DatumService>& datum,
                   const NmeaTarget& target);
// The cycle of the fix just shown, when a target is open: an epoch's report as decoded, or a
// receiver sentence's line through its report (the datum service open_nmea_out made).
void record_nmea_fix(NmeaOutRecording& n, const FixReport& epoch);
void record_nmea_fix(NmeaOutRecording& n, std::string_view sentence, const DatumService& datum);
// Closes the target and tells what was written and dropped; false when writing it failed.
bool finish_nmea_out(NmeaOutRecording& n);

}  // namespace orbiline
