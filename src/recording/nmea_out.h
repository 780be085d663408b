// --nmea-out: every fix update also leaves as one NMEA 0183 cycle (nmea_writer.h) on the target
// the user named (nmea_output.h), from the fix's source-neutral report: an NMEA or gpsd epoch as
// decoded, a receiver sentence through its report for NMEA (WGS-84, UTC; receiver_report.h).
// The main cycle calls record_nmea_fix after each fix update. A reader that does not keep up
// never holds the program up: its cycles are dropped whole and counted, and the count is told
// on standard error at the end of the run.
#pragma once
#include <string>

#include "recording/nmea_output.h"
#include "sources/receiver_report.h"

namespace orbiline {

struct Program;

struct NmeaOutRecording {
    NmeaOutput output;
    SentenceFields fields;  // the receiver sentence as it came (the display fills empty channels)
    ReceiverReport report;
    std::string cycle;
};

// Opens the target (and the datum service); ProgramEnd (status 2) when it cannot be made.
void open_nmea_out(Program& p, const NmeaTarget& target);
// The cycle of the fix just shown, when a target is open.
void record_nmea_fix(Program& p);
// Closes the target and tells what was written and dropped; false when writing it failed.
bool finish_nmea_out(Program& p);

}  // namespace orbiline
