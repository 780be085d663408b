// The function-key table: which command each key runs, and when keys are attached, armed, held
// and disarmed around the fix update.
#pragma once

namespace orbiline {

struct Program;

// Attaches F10, F1, F2, F3, F4, F5, F6, F7, F8, F9 and arms F1, F3, F10, F5, F6, F2, F7.
void attach_commands(Program& p);
void hold_detail_keys(Program& p);  // before the detail update
void arm_after_detail(Program& p);  // after it
void hold_view_keys(Program& p);    // F4, F8 and F9, at the end of every fix update
// The prompts of F2 and F3: the keys pressed before the prompt are passed over; the seconds
// since t0 by the clock, across midnight, become the catch-up count, more than a minute
// signalled by two beeps.
void discard_waiting_keys(Program& p);
float prompt_duration(Program& p, float t0);
// F2: after the first fix, the line of the fix and the comment typed at its prompt go into the
// comment file (and the comment into the track); the prompt's time becomes the catch-up count.
void write_comment(Program& p);

}  // namespace orbiline
