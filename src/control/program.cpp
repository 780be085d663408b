#include "control/program.h"

#include "platform/stop_signals.h"

namespace orbiline {

Program::Program(Host& h)
    : host(h),
      keyboard(screen, key_events),
      host_silent_(h.silent()),
      check_points_per_service_(h.check_points_per_service()) {
    key_events.set_source(this);
    keyboard.set_source(this);
    keyboard.set_beeper([this] { host.beep(); });
    channel.set_wait_hook([this] { wait_for_channel(); });
    current_line.reserve(256);
}

void Program::wait_for_channel() {
    pump();
    if (reception_waiting && key_events.pending(10) &&
        key_events.state(10) == KeyEvents::State::Armed)
        throw ExitKeyWaiting{};
    if (reception_paused(*this)) throw ReceptionPause{};
}

Program::~Program() = default;

// The pump runs wherever the program waits, and at check points as often as the host asks: a
// silent host is not asked at all. SIGINT and SIGTERM end the program as F10 does, on any host.
void Program::pump() {
    if (take_stop_request()) exit_command(*this);
    if (!host_silent_) {
        host.present(screen);
        Key key;
        while (host.poll_key(key)) {
            if (key.kind == Key::Close) exit_command(*this);  // a closed window ends as F10 does
            keyboard.push(key);
        }
    }
    pump_script();
}

void Program::deliver_script_keys() {
    script.deliver_due(sentences_handled, host.monotonic_ms(),
                       [this](const Key& k) { keyboard.push(k); });
}

// An at: step can only come due while sentences are read, never while the program waits for a
// key, so a script stopped at one is used up as far as a prompt is concerned.
bool Program::input_exhausted() const {
    return !host.interactive() && !host.keys_pending() &&
           (script.exhausted() || script.stalled(sentences_handled));
}

void Program::wait_for_key(std::string_view prompt) {
    pump();
    if (keyboard.has_key()) return;
    if (input_exhausted())
        throw ProgramEnd{2, "orbiline: no scripted answer for \"" + std::string(prompt) + "\""};
    host.wait(10);
}

}  // namespace orbiline
