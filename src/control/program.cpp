#include "control/program.h"

#include "control/gpsd_reception.h"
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
    channel.set_wait_hook([this] { return wait_for_channel(); });
    current_line.reserve(256);
}

WaitAnswer Program::wait_for_channel() {
    show_gpsd_link(*this);
    if (!pump_in_wait()) return WaitAnswer::give_up;
    if (reception_waiting && (end_asked() || reception_paused(*this))) return WaitAnswer::give_up;
    return WaitAnswer::wait_on;
}

bool Program::end_asked() const {
    return stop_asked() ||
           (key_events.pending(10) && key_events.state(10) == KeyEvents::State::Armed);
}

Program::~Program() = default;

// The pump runs wherever the program waits, and at check points as often as the host asks: a
// silent host is not asked at all. SIGINT and SIGTERM end the program as F10 does, on any host,
// and so does a closed window.
void Program::pump() {
    if (take_stop_request() || window_closed_ || !pump_in_wait()) exit_command(*this);
}

bool Program::pump_in_wait() {
    if (stop_requested()) return false;
    serve_host();
    if (window_closed_) return false;
    pump_script();
    return true;
}

void Program::serve_host() {
    if (host_silent_) return;
    host.present(screen);
    Key key;
    while (!window_closed_ && host.poll_key(key)) {
        if (key.kind == Key::Close)
            window_closed_ = true;
        else
            keyboard.push(key);
    }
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
