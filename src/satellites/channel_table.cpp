#include "satellites/channel_table.h"

#include "control/program.h"

namespace orbiline {

void update_satellite_table(Program&) {}
void draw_signal_bar(Program&, int) {}

}  // namespace orbiline
