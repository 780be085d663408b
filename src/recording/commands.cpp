#include "recording/commands.h"

#include "control/program.h"

namespace orbiline {

void attach_commands(Program&) {}
void hold_detail_keys(Program&) {}
void arm_after_detail(Program&) {}
void hold_view_keys(Program&) {}

}  // namespace orbiline
