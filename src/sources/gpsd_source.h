// gpsd as a source of the display's fix: its JSON lines (from the daemon's link on channel 1, see
// gpsd_channel.h, or a replay file of such lines: this program's log of a gpsd session, or a
// gpspipe -w recording) go through the gpsd decoder into the source-neutral report. Each TPV with
// its time completes a fix: the first of an epoch opens it, later ones refine it. A SKY is told
// apart for the log, which keeps it as gpsd sent it. The daemon's other lines are passed over.
#pragma once
#include <cstdint>
#include <string_view>

#include "fix/fix_report.h"
#include "sources/gpsd.h"

namespace orbiline {

bool is_gpsd_line(std::string_view line);

// What a gpsd line came to: a fix (then in epoch) that opens an epoch or refines the one shown
// before, a SKY (the satellites and DOPs the next fix shows), or nothing to act on.
enum class GpsdTaken : std::uint8_t { opens_fix, refines_fix, sky, other };

GpsdTaken decode_gpsd_line(std::string_view line, GpsdDecoder& decoder, FixReport& epoch);

}  // namespace orbiline
