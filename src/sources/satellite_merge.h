// A satellite that a source reports more than once in one epoch (NMEA: another signal, another
// GSV group; gpsd: another SKY entry for another signal) is one satellite of the report: it keeps
// the strongest signal, whatever elevation and azimuth either report gave, is used when either
// says so, and holds each of its signals once (by signal ID, in the order they came, as many as
// the report has room for). Both sources merge here. Nothing is allocated.
#pragma once
#include "fix/fix_report.h"

namespace orbiline {

void merge_satellite(SatelliteReport& kept, const SatelliteReport& again);

}  // namespace orbiline
