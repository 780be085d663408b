#include "recording/host_fix.h"

#include <stdexcept>

#include "control/program.h"
#include "fix/datum.h"

namespace orbiline {

// A receiver sentence is brought to WGS-84 as its GPX point is, into the same record, which the
// GPX step has filled already when a track is written.
void show_fix_on_host(Program& p) {
    if (p.reception.fix_from_report) {
        if (p.host.wants_fix(false)) p.host.show_fix(p.reception.epoch, true);
        return;
    }
    ReceiverReport& report = p.gpx.report;
    const bool converted = p.gpx.writer.is_open();
    if (!p.host.wants_fix(!converted)) return;
    if (!converted) {
        try {
            receiver_report(p.fields, datum_service(p.datum), report);
        } catch (const std::runtime_error&) {
            return;  // PROJ cannot be had: the page's fix stays as it was
        }
    }
    p.host.show_fix(report.fix, report.datum != ReportDatum::unknown);
}

}  // namespace orbiline
