#include "platform/stop_signals.h"

#include <signal.h>

namespace orbiline {

namespace stop_signals_detail {
// The one place a signal handler may write; read only through take_stop_request.
volatile std::sig_atomic_t received = 0;
}  // namespace stop_signals_detail

namespace {

void note_signal(int) {
    stop_signals_detail::received = 1;
}

}  // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace orbiline
