#include "control/sentence.h"

#include "control/pacing.h"
#include "control/program.h"
#include "control/recovery.h"
#include "fix/status_panel.h"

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

}  // namespace

void receive_sentence(Program& p) {
    for (;;) {
        p.key_events.check();
        try {
            ReceptionWaiting waiting(p);
            if (with_recovery(p, ErrorSite::Reception, [&] { return p.channel.at_end(1); }))
                end_of_input(p);
            with_recovery(p, ErrorSite::Reception, [&] { read_line(p); });
            if (p.config.live()) with_recovery(p, ErrorSite::Reception, [&] { skip_line_feed(p); });
        } catch (const ExitKeyWaiting&) {
            continue;  // the wait was cut short for F10, which runs at the check point
        }
        if (is_receiver_sentence(p.current_line)) break;
    }
    read_receiver_sentence(p);
    pace_replay(p);
}

void main_cycle(Program& p) {
    for (;;) {
        receive_sentence(p);
        p.key_events.check();
        update_fix(p);
        ++p.sentences_handled;
        p.key_events.check();
    }
}

}  // namespace orbiline
