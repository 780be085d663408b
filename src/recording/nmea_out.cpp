#include "recording/nmea_out.h"

#include <iostream>
#include <stdexcept>

#include "control/program.h"
#include "fix/datum.h"
#include "recording/nmea_writer.h"

namespace orbiline {

namespace {

const FixReport& report_of_fix(Program& p) {
    if (p.reception.fix_from_report) return p.reception.epoch;
    NmeaOutRecording& n = p.nmea_out;
    cut_fields(p.current_line, n.fields);
    receiver_report(n.fields, *p.datum, n.report, ReportUse::nmea);
    return n.report.fix;
}

}  // namespace

void open_nmea_out(Program& p, const NmeaTarget& target) {
    try {
        datum_service(p.datum);
        p.nmea_out.output.open(target);
    } catch (const std::runtime_error& e) {
        throw ProgramEnd{2, std::string("orbiline: --nmea-out: ") + e.what()};
    }
    p.nmea_out.cycle.reserve(4096);
}

void record_nmea_fix(Program& p) {
    NmeaOutRecording& n = p.nmea_out;
    if (!n.output.is_open()) return;
    n.cycle.clear();
    append_nmea_cycle(n.cycle, report_of_fix(p));
    n.output.send_cycle(n.cycle);
}

bool finish_nmea_out(Program& p) {
    NmeaOutput& out = p.nmea_out.output;
    if (!out.is_open()) return true;
    out.close();
    std::cerr << "orbiline: --nmea-out: " << out.cycles() - out.dropped() << " of " << out.cycles()
              << " fix cycles written, " << out.dropped() << " dropped";
    if (!out.failure().empty()) std::cerr << " (" << out.failure() << ")";
    std::cerr << "\n";
    return out.failure().empty();
}

}  // namespace orbiline
