// The sky plot (F8) in the plot area, with the precision readout.
#pragma once

namespace orbiline {

struct Program;

void toggle_sky_plot(Program& p);  // F8
void draw_sky_frame(Program& p);
void plot_satellite(Program& p, int k);
void show_precision(Program& p);

}  // namespace orbiline
