/*
 * Carries each fix update to the NMEA target: both record_nmea_fix forms end in send_cycle, one
 * with a decoded epoch, the other after cutting a sentence into n.fields and building n.report
 * from them. Until open_nmea_out has succeeded, recording does nothing and finish_nmea_out returns
 * true.
 */
#include "recording/nmea_out.h"

#include <iostream>
#include <stdexcept>

#include "base/errors.h"
#include "recording/nmea_writer.h"

namespace orbiline {

namespace {

void send_cycle(NmeaOutRecording& n, const FixReport& fix) {
    n.cycle.clear();
    append_nmea_cycle(n.cycle, fix);
    n.output.send_cycle(n.cycle);
}

}  // namespace

void open_nmea_out(NmeaOutRecording& n, std::unique_ptr<DatumService>& datum,
                   const NmeaTarget& target) {
    try {
        // The datum comes first: if it throws, no file has been emptied and no pty link made.
        datum_service(datum);
        n.output.open(target);
    } catch (const std::runtime_error& e) {
        throw ProgramEnd{2, std::string("orbiline: --nmea-out: ") + e.what()};
    }
    n.cycle.reserve(4096);
}

void record_nmea_fix(NmeaOutRecording& n, const FixReport& epoch) {
    if (n.output.is_open()) send_cycle(n, epoch);
}

void record_nmea_fix(NmeaOutRecording& n, std::string_view sentence, const DatumService& datum) {
    if (!n.output.is_open()) return;
    cut_fields(sentence, n.fields);
    receiver_report(n.fields, datum, n.report, ReportUse::nmea);
    send_cycle(n, n.report.fix);
}

bool finish_nmea_out(NmeaOutRecording& n) {
    NmeaOutput& out = n.output;
    if (!out.is_open()) return true;
    // Closing can still send or drop the rest of a cycle, so it precedes reading the counts.
    out.close();
    std::cerr << "orbiline: --nmea-out: " << out.cycles() - out.dropped() << " of " << out.cycles()
              << " fix cycles written, " << out.dropped() << " dropped";
    if (!out.failure().empty()) std::cerr << " (" << out.failure() << ")";
    std::cerr << "\n";
    return out.failure().empty();
}

}  // namespace orbiline
