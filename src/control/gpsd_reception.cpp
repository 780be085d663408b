/*
 * Feeds the program from a gpsd link. The channel's callback merely stores the link state, and
 * show_gpsd_link later compares it with the state last drawn, so drawing stays in the reception
 * step. Each line is decoded into the shared epoch, and a line that yields a fix is passed on to
 * the display fix with its place in the epoch.
 */
#include "control/gpsd_reception.h"

#include "control/program.h"
#include "control/recorders.h"
#include "fix/fix_report_display.h"
#include "sources/gpsd_channel.h"
#include "sources/gpsd_source.h"

namespace orbiline {

namespace {

void draw_link_mark(Screen& screen, GpsdLink link) {
    // The caller's cursor is put back afterwards, because the mark can be drawn between two prints
    // that continue from the current position.
    const int row = screen.cursor_row(), col = screen.cursor_col();
    screen.set_cursor(1, 47);
    screen.print(link == GpsdLink::connected ? "        " : "[NoGPSD]");
    screen.set_cursor(row, col);
}

void show_fix(Program& p, EpochStep step) {
    ReceptionState& r = p.reception;
    // The recorders branch on this flag: set, they take the fix from the epoch instead of the NMEA
    // sentence fields.
    r.fix_from_report = true;
    r.epoch_step = step;
    fill_display_fix(r.epoch, p.display_fix);
}

}  // namespace

void open_gpsd_source(Program& p) {
    ReceptionState& r = p.reception;
    p.channel.open_device(1, open_gpsd_channel({p.config.gpsd_host, p.config.gpsd_port},
                                               [&r](GpsdLink link) { r.gpsd_link = link; }));
    r.gpsd_link = r.gpsd_link_shown = GpsdLink::waiting;
    draw_link_mark(p.screen, GpsdLink::waiting);
}

void show_gpsd_link(Program& p) {
    ReceptionState& r = p.reception;
    if (r.gpsd_link == r.gpsd_link_shown) return;
    r.gpsd_link_shown = r.gpsd_link;
    draw_link_mark(p.screen, r.gpsd_link);
}

bool take_gpsd_line(Program& p) {
    ReceptionState& r = p.reception;
    r.line_logged = false;
    switch (decode_gpsd_line(p.current_line, r.gpsd, r.epoch)) {
        case GpsdTaken::opens_fix:
            show_fix(p, EpochStep::opens);
            return true;
        case GpsdTaken::refines_fix:
            show_fix(p, EpochStep::refines);
            return true;
        case GpsdTaken::sky:
            // Logged here because the false returned below reports no completed fix.
            log_sky_line(p);  // kept until the first fix
            return false;
        case GpsdTaken::other:
            return false;
    }
    return false;
}

}  // namespace orbiline
