// The reception step and the main cycle: lines of channel 1 are read until one is a receiver
// sentence, which its source decodes into the display's record; then the fix update runs.
#pragma once
#include "sources/receiver_sentence.h"

namespace orbiline {

struct Program;

// Reads lines from channel 1 until one is a receiver sentence, then cuts and decodes it. At the
// end of the input it runs end_of_input, which ends the program; an end of input in place of a
// live line's line feed is the end of input too. F10 pressed while it waits for the input ends
// the wait, and its command runs at once.
void receive_sentence(Program& p);
// receive_sentence and update_fix for ever; ends only by throwing ProgramEnd.
[[noreturn]] void main_cycle(Program& p);

}  // namespace orbiline
