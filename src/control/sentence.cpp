#include "control/sentence.h"

#include "control/fix_update.h"
#include "control/pacing.h"
#include "control/program.h"
#include "control/recovery.h"
#include "fix/fix_report_display.h"
#include "recording/log_files.h"
#include "recording/nmea_out.h"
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

// Live, the LF after the line read last is passed over (any other character is the next
// line's), and the wait for what comes next watches for the receiver's pause. True at the end
// of the input.
bool at_end_of_input(Program& p) {
    if (!p.config.live()) return p.channel.at_end(1);
    ReceptionState& r = p.reception;
    r.watching_pause = true;
    try {
        if (!p.channel.at_end(1)) p.channel.skip_line_feed(1);
        const bool end = p.channel.at_end(1);
        r.watching_pause = false;
        return end;
    } catch (...) {
        r.watching_pause = false;
        throw;
    }
}

// The line as the decoders read it: NUL characters taken out, the line as received kept for
// the log.
void take_out_nuls(Program& p) {
    ReceptionState& r = p.reception;
    r.line_had_nul = p.current_line.find('\0') != std::string::npos;
    if (!r.line_had_nul) return;
    r.received_line = p.current_line;
    std::erase(p.current_line, '\0');
}

// The next line, or an empty one when the input has ended meanwhile (a read started again
// after lost characters may find only the end); the next at_end finds the end.
void read_line(Program& p) {
    if (p.channel.at_end(1))
        p.current_line.clear();
    else
        p.channel.read_line(1, p.current_line);
    take_out_nuls(p);
    p.reception.line_ms = p.host.monotonic_ms();
}

void show_epoch(Program& p) {
    p.reception.fix_from_report = true;
    p.reception.epoch_step = EpochStep::whole;
    fill_display_fix(p.reception.epoch, p.display_fix);
}

// Takes the line read last; true when it completes a fix.
bool take_line(Program& p) {
    const std::string_view line = p.current_line;
    p.reception.epoch_step = EpochStep::whole;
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
    log_gathered_line(p);  // a sentence of an epoch still gathering
    return false;
}

// The receiver paused: the epoch it was sending is complete.
bool take_pause(Program& p) {
    ReceptionState& r = p.reception;
    if (!r.nmea.take_pause(r.epoch)) return false;
    r.line_logged = true;  // with its epoch, as it came
    show_epoch(p);
    return true;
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
            if (with_recovery(p, ErrorSite::Reception, [&] { return at_end_of_input(p); })) {
                if (take_held_epoch(p, true)) return;
                end_of_input(p);
            }
            with_recovery(p, ErrorSite::Reception, [&] { read_line(p); });
        } catch (const ExitKeyWaiting&) {
            continue;  // the wait was cut short for F10, which runs at the check point
        } catch (const ReceptionPause&) {
            if (take_pause(p)) return;
            continue;
        }
        if (take_line(p)) return;
    }
}

}  // namespace

bool reception_paused(Program& p) {
    const ReceptionState& r = p.reception;
    return r.watching_pause && r.nmea.holds_timed_epoch() &&
           p.host.monotonic_ms() - r.line_ms >= kReceiverPauseMs;
}

std::string_view received_line(const Program& p) {
    return p.reception.line_had_nul ? std::string_view(p.reception.received_line)
                                    : std::string_view(p.current_line);
}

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
        if (p.reception.epoch_step != EpochStep::refines) ++p.sentences_handled;
        p.key_events.check();
    }
}

}  // namespace orbiline
