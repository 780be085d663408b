/*
 * Passes the current fix to a host that wants it, converting a receiver sentence only when no open
 * GPX writer means the shared report is already filled.
 */
#include "recording/host_fix.h"

#include <stdexcept>

namespace orbiline {

void show_fix_on_host(Host& host, const FixReport& epoch) {
    if (host.wants_fix(false)) host.show_fix(epoch, true);
}

void show_fix_on_host(Host& host, const SentenceFields& fields, GpxRecording& gpx,
                      std::unique_ptr<DatumService>& datum) {
    ReceiverReport& report = gpx.report;
    const bool converted = gpx.writer.is_open();
    // The argument is true only when showing the fix would need a conversion here.
    if (!host.wants_fix(!converted)) return;
    if (!converted) {
        try {
            receiver_report(fields, datum_service(datum), report);
        } catch (const std::runtime_error&) {
            return;  // PROJ cannot be had: the page's fix stays as it was
        }
    }
    // A fix of unknown datum is still passed on, with the flag false.
    host.show_fix(report.fix, report.datum != ReportDatum::unknown);
}

}  // namespace orbiline
