// Error recovery and the ways the program ends.
// recover_error is the one place that decides what a numbered error does: skip the waypoint
// file, retry the failed operation (57, 69; Q ends), end quietly (61), ask for another replay
// file (53), or give up with the standard error report (also for a 57 that the channel has
// already retried, a disk file whose reads keep failing). with_recovery wraps an operation so that
// it is retried when recovery says so.
#pragma once
#include <string_view>

#include "base/errors.h"

namespace orbiline {

struct Program;

// Where an error arose, in the program's own words ("reception", "start-position menu", ...).
enum class ErrorSite {
    Startup,
    Menu,
    OpenChannels,
    Waypoints,
    Reception,
    Log,
    Comment,
    Track,
    Command,
    Running
};
std::string_view site_name(ErrorSite site);

struct RecoveryState {
    bool in_force = false;
    bool running = false;  // an error is being handled
};

enum class Recovery { Retry, SkipWaypoints };

// Decides for an error raised while recovery is in force. Returns Retry or SkipWaypoints, or
// ends the program (throws ProgramEnd), or restarts the running screen (throws RestartRunning).
Recovery recover_error(Program& p, const ChannelError& error, ErrorSite site);

// Thrown by the file-name recovery once a new name has been typed: start_running again.
struct RestartRunning {};

// Runs op, handing numbered errors to recover_error (or to the standard error report while
// recovery is off) and running op again when recovery says so.
template <class Op>
auto with_recovery(Program& p, ErrorSite site, Op&& op) -> decltype(op());
void ask_input_file_again(Program& p);
[[noreturn]] void shut_down(Program& p, int status = 0, std::string_view message = {});
void exit_command(Program& p);
[[noreturn]] void end_of_input(Program& p);
// Shows the error with the place it arose, waits for a key and ends with status 1.
[[noreturn]] void standard_error_report(Program& p, int number, ErrorSite site,
                                        std::string_view detail = {});

// ---- implementation of the template
bool recovery_in_force(const Program& p);
template <class Op>
auto with_recovery(Program& p, ErrorSite site, Op&& op) -> decltype(op()) {
    for (;;) {
        try {
            return op();
        } catch (const ChannelError& e) {
            if (!recovery_in_force(p)) standard_error_report(p, e.number(), site, e.detail());
            if (recover_error(p, e, site) == Recovery::SkipWaypoints) throw;
        }
    }
}

}  // namespace orbiline
