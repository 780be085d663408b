// The fix update's step for a host that shows the fix beside the screen (the web server's
// GET /fix): the fix just shown, in the units of the world, whatever its source.
#pragma once
#include <memory>

#include "fix/datum.h"
#include "fix/fix_report.h"
#include "platform/host.h"
#include "recording/gpx_recording.h"
#include "sources/receiver_report.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

// An epoch's report, as it is.
void show_fix_on_host(Host& host, const FixReport& epoch);
// A receiver sentence, brought to WGS-84 as its GPX point is, into the same record (gpx.report),
// which the GPX step has filled already when a track is written; else it is filled here, only
// when the host wants the fix, by the datum service in its slot. A datum service that cannot be
// had leaves the host's fix as it was.
void show_fix_on_host(Host& host, const SentenceFields& fields, GpxRecording& gpx,
                      std::unique_ptr<DatumService>& datum);

}  // namespace orbiline
