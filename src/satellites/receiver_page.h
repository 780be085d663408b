// The receiver page (F4) in the plot area: the text of compose_receiver_page at rows 5 to 24,
// columns 8 to 57, for the fix shown: a receiver of today's report, or the receiver sentence
// with its Tokyo datum converted to WGS-84 by the datum service. Opening it closes the sky plot
// and the waypoint page; F4 disarms F8 and F9. It is drawn whole when opened and refreshed in
// the detail update (so F1 holds it); only the cells that change are printed again.
#pragma once

namespace orbiline {

struct Program;

void toggle_receiver_page(Program& p);  // F4
void draw_receiver_page(Program& p);
void update_receiver_page(Program& p);  // a step of the detail update; nothing when not shown

}  // namespace orbiline
