#include "sources/gpsd_source.h"

#include "control/program.h"
#include "recording/log_files.h"
#include "fix/fix_report_display.h"
#include "sources/gpsd_channel.h"

namespace orbiline {

void open_gpsd_source(Program& p) {
    p.channel.open_device(1, open_gpsd_channel({p.config.gpsd_host, p.config.gpsd_port},
                                               [&p](GpsdLink link) { show_gpsd_link(p, link); }));
    show_gpsd_link(p, GpsdLink::waiting);
}

void show_gpsd_link(Program& p, GpsdLink link) {
    const int row = p.screen.cursor_row(), col = p.screen.cursor_col();
    p.screen.set_cursor(1, 47);
    p.screen.print(link == GpsdLink::connected ? "        " : "[NoGPSD]");
    p.screen.set_cursor(row, col);
}

bool is_gpsd_line(std::string_view line) {
    return line.starts_with('{');
}

namespace {

// A SKY before the first fix: kept for the log, which begins with the first fix.
void hold_first_sky(Program& p) {
    ReceptionState& r = p.reception;
    if (r.gpsd.sky_listed_satellites() || r.first_sky.empty()) {
        r.first_sky.assign(received_line(p));
        r.later_sky.clear();
    } else {
        r.later_sky.assign(received_line(p));
    }
}

}  // namespace

bool take_gpsd_line(Program& p) {
    ReceptionState& r = p.reception;
    r.line_logged = false;
    if (r.gpsd.take_line(p.current_line, r.epoch)) {
        r.fix_from_report = true;
        r.epoch_step = r.gpsd.refines_epoch() ? EpochStep::refines : EpochStep::opens;
        fill_display_fix(r.epoch, p.display_fix);
        return true;
    }
    if (r.gpsd.last_kind() != GpsdLineKind::sky) return false;
    if (p.plot.waiting_for_first_fix != 0)
        hold_first_sky(p);
    else
        log_received_line(p);
    return false;
}

}  // namespace orbiline
