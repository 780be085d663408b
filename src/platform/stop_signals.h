// SIGINT and SIGTERM as a request to end the program. The handler only notes the signal; the
// program takes the request at every check point and wherever it pumps its keys (every wait) and
// ends as F10 ends it. The handler is reset by its first signal, so a second one ends a program
// that could not take the first at once (the operating system's default).
#pragma once
#include <csignal>

namespace orbiline {

namespace stop_signals_detail {
extern volatile std::sig_atomic_t received;
}

// Installs the handler for SIGINT and SIGTERM (once, before anything else runs).
void catch_stop_signals();

// True when a signal came that is not taken yet (read at every check point: costs one load).
inline bool stop_requested() {
    return stop_signals_detail::received != 0;
}

// True once after a signal came: the request is taken by the caller.
inline bool take_stop_request() {
    if (stop_signals_detail::received == 0) return false;
    stop_signals_detail::received = 0;
    return true;
}

}  // namespace orbiline
