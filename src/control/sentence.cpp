#include "control/sentence.h"

#include "control/fix_update.h"
#include "control/gpsd_reception.h"
#include "control/pacing.h"
#include "control/program.h"
#include "control/recorders.h"
#include "control/recovery.h"
#include "fix/fix_report_display.h"
#include "sources/gpsd_source.h"
#include "status/status_panel.h"

namespace orbiline {

namespace {

// A mark raised for as long as it lives: the reception step reading channel 1 (where the end
// asked for cuts a wait short), the wait for the first character of the next line (where the
// receiver's pause does).
class RaisedFor {
  public:
    explicit RaisedFor(bool& mark) : mark_(mark) { mark_ = true; }
    ~RaisedFor() { mark_ = false; }
    RaisedFor(const RaisedFor&) = delete;
    RaisedFor& operator=(const RaisedFor&) = delete;

  private:
    bool& mark_;
};

// What comes next on channel 1. Live, the LF after the line read last is passed over (any other
// character is the next line's), and the wait for what comes next watches for the receiver's
// pause.
Channel::InputState look_ahead(Program& p) {
    using State = Channel::InputState;
    if (!p.config.live()) return p.channel.input_state(1);
    RaisedFor watching(p.reception.watching_pause);
    const State state = p.channel.input_state(1);
    if (state != State::more) return state;
    if (p.channel.skip_line_feed(1) == Channel::ReadResult::cut_short) return State::cut_short;
    return p.channel.input_state(1);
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
// after lost characters may find only the end); the next look ahead finds the end.
Channel::ReadResult read_line(Program& p) {
    using State = Channel::InputState;
    const State state = p.channel.input_state(1);
    if (state == State::cut_short) return Channel::ReadResult::cut_short;
    if (state == State::ended)
        p.current_line.clear();
    else if (p.channel.read_line(1, p.current_line) == Channel::ReadResult::cut_short)
        return Channel::ReadResult::cut_short;
    take_out_nuls(p);
    p.reception.line_ms = p.host.monotonic_ms();
    return Channel::ReadResult::done;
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

// A wait cut short: for the end asked for, which the next check point carries out, or for the
// receiver's pause, which completes the epoch gathered. True when that completes a fix.
bool take_cut_short(Program& p) {
    return !p.end_asked() && take_pause(p);
}

// What a read of channel 1 came to: a line (in p.current_line), a fix completed without one
// (the receiver's pause, the last epoch at the end of the input), or nothing (a wait cut short
// for the end asked for: read again after the check point). At the end of the input with no
// epoch left the program ends.
enum class Reading : std::uint8_t { line, fix, again };
Reading read_channel(Program& p) {
    RaisedFor waiting(p.reception_waiting);
    const auto state = with_recovery(p, ErrorSite::Reception, [&] { return look_ahead(p); });
    if (state == Channel::InputState::ended) {
        if (take_held_epoch(p, true)) return Reading::fix;
        end_of_input(p);
    }
    const bool cut = state == Channel::InputState::cut_short ||
                     with_recovery(p, ErrorSite::Reception, [&] { return read_line(p); }) ==
                         Channel::ReadResult::cut_short;
    show_gpsd_link(p);
    if (cut) return take_cut_short(p) ? Reading::fix : Reading::again;
    return Reading::line;
}

void read_next_fix(Program& p) {
    if (take_held_epoch(p, false)) return;
    for (;;) {
        p.key_events.check();
        const Reading reading = read_channel(p);
        if (reading == Reading::fix) return;
        if (reading == Reading::line && take_line(p)) return;
    }
}

}  // namespace

void read_receiver_sentence(Program& p) {
    p.reception.line_logged = false;
    p.reception.fix_from_report = false;
    cut_fields(p.current_line, p.fields);
    decode_receiver_sentence(p.fields, p.display_fix);
}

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
