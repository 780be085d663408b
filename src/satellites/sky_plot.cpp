#include "satellites/sky_plot.h"

#include "control/program.h"

namespace orbiline {

void toggle_sky_plot(Program&) {}
void draw_sky_frame(Program&) {}
void plot_satellite(Program&, int) {}
void show_precision(Program&) {}

}  // namespace orbiline
