// The fix update: everything done per accepted sentence, in its fixed order. update_fix runs once
// per sentence: the date row, the position and the track plot, the other status rows, then
// (unless held by F1 or catching up in live mode) the detail update with the keys F1 F2 F3 F4 F6
// F7 F8 F9 held, then the waypoint page; then the recorders: the log line, the GPX point and the
// web host's fix. Key commands run only at the check points between the steps; F4, F8 and F9 are
// armed only right after a detail update. A fix without a valid position moves nothing: the
// position row, the track and the reference stay as they are.
#pragma once

namespace orbiline {

struct Program;

void update_fix(Program& p);

}  // namespace orbiline
