// The reception step and the main cycle. Every line of channel 1 is recognised by its form: a
// receiver sentence (decoded by its own source), an NMEA sentence (gathered by the NMEA decoder
// into epochs), a comment (a line beginning with "#") or anything else (skipped). A file or a port
// may mix them. Each receiver sentence, and each complete NMEA epoch, is one fix for the fix
// update; the end of the input completes the last epoch, and live, a pause after a cycle
// completes its epoch at once. NUL characters are taken out of a line before it is read (the
// log keeps them); an LF after the line's CR is passed over, any other character stays. Each
// of gpsd's TPVs is shown, but only the first of a time counts as a fix (key scripts' at:N); the
// later ones refine it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "fix/fix_report.h"
#include "sources/gpsd.h"
#include "sources/gpsd_connection.h"
#include "sources/nmea.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

struct Program;

struct ReceptionState {
    NmeaDecoder nmea;
    std::string received_line;    // the line read last as received, when it held NULs
    bool line_had_nul = false;    // current_line is received_line without them
    std::int64_t line_ms = 0;     // when the line was read (the host's monotonic clock)
    bool watching_pause = false;  // live, waiting for the first character of the next line
    GpsdDecoder gpsd;
    FixReport epoch;               // the epoch completed last
    bool pending = false;          // the line read last may complete further epochs
    bool finished = false;         // the end of the input has completed the last epoch
    bool line_logged = false;      // the line read last is in the log already
    bool fix_from_report = false;  // the fix shown is `epoch`, not the receiver sentence
    // refines: the fix shown is a later word on the epoch shown before, no fix update of its own
    EpochStep epoch_step = EpochStep::whole;
    GpsdLink gpsd_link = GpsdLink::waiting;        // as the gpsd channel told it last
    GpsdLink gpsd_link_shown = GpsdLink::waiting;  // as its mark shows it
};

// The time after a line without another that ends the receiver's cycle.
inline constexpr std::int64_t kReceiverPauseMs = 60;

// Whether the live wait for the next line has gone on for a pause after an epoch with a time:
// the wait is given up and the epoch gathered is complete.
bool reception_paused(Program& p);
// The line read last as it was received (the log's line).
std::string_view received_line(const Program& p);

// Cuts p.current_line into p.fields and decodes them into p.display_fix.
void read_receiver_sentence(Program& p);

// Reads lines from channel 1 until one completes a fix, which is then in p.display_fix. At the
// end of the input, once the last epoch is shown, it runs end_of_input, which ends the program;
// an end of input in place of a live line's line feed is the end of input too. F10 pressed while
// it waits for the input (or a stop signal, or the window closed) cuts the read short, and the
// program ends at the check point that follows.
void receive_sentence(Program& p);
// receive_sentence and update_fix for ever; ends only by throwing ProgramEnd.
[[noreturn]] void main_cycle(Program& p);

}  // namespace orbiline
