/*
 * Decides what follows a numbered error and carries out the ways a run ends. with_recovery passes
 * errors to recover_error, which returns for a retry or a skipped waypoint file and otherwise
 * leaves by an exception. Endings close the channels and then throw ProgramEnd with a status and a
 * message, so callers unwind normally and nothing after such a call runs. While one error is being
 * handled the running flag is set, which sends a second one straight to the standard report.
 */
#include "control/recovery.h"

#include <cctype>

#include "control/program.h"
#include "control/startup.h"
#include "control/views.h"

namespace orbiline {

namespace {

// The letter must be given in upper case. An empty string, meaning no key, and keys of more than
// one character never match.
bool key_is(const std::string& key, char letter) {
    return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == letter;
}

// Marks recovery as running for the duration of one error.
class RecoveryRun {
  public:
    // The flag makes recovery_in_force false, so an error inside the handling is not handled by
    // recover_error again. The destructor clears it on exceptions too, as when RestartRunning
    // leaves for a new start.
    explicit RecoveryRun(Program& p) : p_(p) { p_.recovery.running = true; }
    ~RecoveryRun() { p_.recovery.running = false; }

  private:
    Program& p_;
};

std::string disk_full_message(ErrorSite site) {
    return "orbiline: disk full while writing the " + std::string(site_name(site)) +
           "; every line written before was kept";
}

void remove_cursor_marker(Program& p) {
    if (p.plot.cursor_shown != 1) return;
    const auto& box = p.plot.cursor_box;
    p.screen.clear_rect(box[0], box[1], box[2], box[3]);
    p.screen.put_block(box[0], box[1], p.plot.under_cursor);
}

// Also stops once no key can come any more; a scripted run would otherwise wait here for ever.
void wait_for_any_key(Program& p) {
    while (p.keyboard.poll_key().empty() && !p.input_exhausted()) p.host.wait(10);
}

// The report on the screen, then the wait for a key.
void show_report(Program& p, const std::string& report) {
    p.screen.print_line(report);
    p.host.wait(500);
    p.pump();
    // Empties the key queue, so a key pressed before the prompt appears does not dismiss it.
    while (!p.keyboard.poll_key().empty()) {
    }
    p.screen.print_line("Hit any key to return to system");
    wait_for_any_key(p);
}

}  // namespace

std::string_view site_name(ErrorSite site) {
    switch (site) {
        case ErrorSite::Startup:
            return "start-up";
        case ErrorSite::Menu:
            return "start-position menu";
        case ErrorSite::OpenChannels:
            return "opening the channels";
        case ErrorSite::Waypoints:
            return "waypoint file";
        case ErrorSite::Reception:
            return "reception";
        case ErrorSite::Log:
            return "log file";
        case ErrorSite::Comment:
            return "comment file";
        case ErrorSite::Track:
            return "GPX track";
        case ErrorSite::Command:
            return "command";
        case ErrorSite::Running:
            return "running display";
    }
    return "program";
}

bool recovery_in_force(const Program& p) {
    return p.recovery.in_force && !p.recovery.running;
}

Recovery recover_error(Program& p, const ChannelError& error, ErrorSite site) {
    // Returned before the running flag is set. with_recovery then rethrows the error, and its
    // caller goes on without the waypoints.
    if (site == ErrorSite::Waypoints) return Recovery::SkipWaypoints;
    RecoveryRun run(p);
    switch (error.number()) {
        case 57:
        case 69:
            // A lasting error gains nothing from another try and goes to the report below.
            // Otherwise the keyboard is looked at once per failure, so retries go on until the
            // operation succeeds or Q is found.
            if (error.is_lasting()) break;
            if (key_is(p.keyboard.poll_key(), 'Q')) shut_down(p);
            return Recovery::Retry;
        case 61:
            // shut_down does not return, so control cannot run on into the next case.
            shut_down(p, 3, disk_full_message(site));
        case 53:
            p.screen.clear();
            ask_input_file_again(p);
            throw RestartRunning{};
        default:
            break;
    }
    // Turned off for good, since the report never returns and this function then needs no result.
    p.recovery.in_force = false;
    standard_error_report(p, error.number(), site, error.detail());
}

void ask_input_file_again(Program& p) {
    p.keyboard.beep();
    try {
        list_directory(p.screen);
    } catch (const ChannelError& e) {
        standard_error_report(p, e.number(), ErrorSite::OpenChannels, e.detail());
    }
    p.screen.print_line("");
    p.screen.set_cursor(p.screen.cursor_row(), 10);
    p.config.input_file_name = p.keyboard.prompt_line("Input FILE NAME = ");
}

void shut_down(Program& p, int status, std::string_view message) {
    p.channel.close_all();
    throw ProgramEnd{status, std::string(message)};
}

void exit_command(Program& p) {
    // The keys are disarmed before the exception starts to unwind, so none of these commands can
    // run on the way out.
    for (int n : {1, 3, 10, 8, 5}) p.key_events.disarm(n);
    shut_down(p);
}

void end_of_input(Program& p) {
    p.channel.close_all();
    // The cursor marker gives way to a circle of radius 3 at the last track position, leaving the
    // finished track with its end marked.
    if (!view_shown(p) && p.plot.waiting_for_first_fix == 0) {  // only where a track was drawn
        remove_cursor_marker(p);
        p.screen.draw_circle(p.plot.track_x, p.plot.track_y, 3, kLit);
    }
    // With all ten keys disarmed no command can run during the wait for E below.
    for (int n = 1; n <= 10; ++n) p.key_events.disarm(n);
    p.screen.set_cursor(2, 62);
    p.screen.print_line("[ E O F ]");
    while (!key_is(p.keyboard.poll_key(), 'E') && !p.input_exhausted()) p.host.wait(10);
    p.channel.close_all();
    throw ProgramEnd{0, {}};
}

void standard_error_report(Program& p, int number, ErrorSite site, std::string_view detail) {
    const std::string report =
        std::string(error_message(number)) + " in " + std::string(site_name(site));
    // A stop during the report throws ProgramEnd with status 0 and no message. Catching it here
    // lets the function go on to its own ending, so the error still reaches the caller as status 1
    // with its text.
    try {
        show_report(p, report);
    } catch (const ProgramEnd&) {
        // The window was closed or a stop signal came while the report showed: the report's end
    }
    p.channel.close_all();
    std::string message = "orbiline: " + report;
    if (!detail.empty()) message += " (" + std::string(detail) + ")";
    throw ProgramEnd{1, message};
}

}  // namespace orbiline
