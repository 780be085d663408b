#include "control/sentence.h"

#include "control/pacing.h"
#include "control/program.h"
#include "control/recovery.h"
#include "fix/status_panel.h"
#include "recording/log_files.h"
#include "recording/nmea_out.h"
#include "sources/fix_report_display.h"
#include "sources/gpsd_source.h"

namespace orbiline {

namespace {

// Marks the reception step as reading channel 1, where F10 may cut a wait short.
class ReceptionWaiting {
  public:
    explicit ReceptionWaiting(Program& p) : p_(p) { p_.reception_waiting = true; }
    ~ReceptionWaiting() { p_.reception_waiting = false; }
    ReceptionWaiting(const ReceptionWaiting&) = delete;
    ReceptionWaiting& operator=(const ReceptionWaiting&) = delete;

  private:
    Program& p_;
};

// The next line, or an empty one when the input has ended meanwhile (a read started again
// after lost characters may find only the end); the next at_end finds the end.
void read_line(Program& p) {
    if (p.channel.at_end(1))
        p.current_line.clear();
    else
        p.channel.read_line(1, p.current_line);
}

// In live mode the line feed after the line; an end of input met here is left for the next
// at_end to find.
void skip_line_feed(Program& p) {
    if (!p.channel.at_end(1)) p.channel.read_chars(1, 1);
}

void show_epoch(Program& p) {
    p.reception.fix_from_report = true;
    fill_display_fix(p.reception.epoch, p.display_fix);
}

// Takes the line read last; true when it completes a fix.
bool take_line(Program& p) {
    const std::string_view line = p.current_line;
    if (is_receiver_sentence(line)) {
        read_receiver_sentence(p);
        return true;
    }
    if (is_gpsd_line(line)) return take_gpsd_line(p);
    if (line.starts_with('#') || !is_nmea_sentence(line)) return false;
    ReceptionState& r = p.reception;
    r.line_logged = false;
    if (r.nmea.take_line(line, r.epoch) == NmeaDecoder::Outcome::epoch_complete) {
        show_epoch(p);
        r.pending = true;
        return true;
    }
    log_received_line(p);  // a sentence of an epoch still gathering
    return false;
}

// A further epoch completed by the same line, or the last one at the end of the input.
bool take_held_epoch(Program& p, bool at_end) {
    ReceptionState& r = p.reception;
    const bool taken =
        at_end ? !r.finished && r.nmea.finish(r.epoch) : r.pending && r.nmea.take_pending(r.epoch);
    r.pending = r.pending && taken;
    if (at_end) r.finished = true;
    if (!taken) return false;
    r.line_logged = true;
    show_epoch(p);
    return true;
}

void read_next_fix(Program& p) {
    if (take_held_epoch(p, false)) return;
    for (;;) {
        p.key_events.check();
        try {
            ReceptionWaiting waiting(p);
            if (with_recovery(p, ErrorSite::Reception, [&] { return p.channel.at_end(1); })) {
                if (take_held_epoch(p, true)) return;
                end_of_input(p);
            }
            with_recovery(p, ErrorSite::Reception, [&] { read_line(p); });
            if (p.config.live()) with_recovery(p, ErrorSite::Reception, [&] { skip_line_feed(p); });
        } catch (const ExitKeyWaiting&) {
            continue;  // the wait was cut short for F10, which runs at the check point
        }
        if (take_line(p)) return;
    }
}

}  // namespace

void receive_sentence(Program& p) {
    read_next_fix(p);
    pace_replay(p);
}

void main_cycle(Program& p) {
    for (;;) {
        receive_sentence(p);
        p.key_events.check();
        update_fix(p);
        record_nmea_fix(p);
        ++p.sentences_handled;
        p.key_events.check();
    }
}

}  // namespace orbiline
