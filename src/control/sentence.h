// The reception step and the main cycle. Every line of channel 1 is recognised by its form: a
// receiver sentence (decoded by its own source), an NMEA sentence (gathered by the NMEA decoder
// into epochs), a comment (a line beginning with "#") or anything else (skipped). A file or a port
// may mix them. Each receiver sentence, and each complete NMEA epoch, is one fix for the fix
// update; the end of the input completes the last epoch.
#pragma once
#include "sources/fix_report.h"
#include "sources/gpsd.h"
#include "sources/nmea.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

struct Program;

struct ReceptionState {
    NmeaDecoder nmea;
    GpsdDecoder gpsd;
    FixReport epoch;               // the epoch completed last
    bool pending = false;          // the line read last may complete further epochs
    bool finished = false;         // the end of the input has completed the last epoch
    bool line_logged = false;      // the line read last is in the log already
    bool fix_from_report = false;  // the fix shown is `epoch`, not the receiver sentence
};

// Reads lines from channel 1 until one completes a fix, which is then in p.display_fix. At the
// end of the input, once the last epoch is shown, it runs end_of_input, which ends the program;
// an end of input in place of a live line's line feed is the end of input too. F10 pressed while
// it waits for the input ends the wait, and its command runs at once.
void receive_sentence(Program& p);
// receive_sentence and update_fix for ever; ends only by throwing ProgramEnd.
[[noreturn]] void main_cycle(Program& p);

}  // namespace orbiline
