#include "control/recovery.h"

#include "control/program.h"

namespace orbiline {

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
        case ErrorSite::Command:
            return "command";
    }
    return "program";
}

bool recovery_in_force(const Program& p) {
    return p.recovery.in_force && !p.recovery.running;
}

Recovery recover_error(Program& p, const ChannelError& error, ErrorSite site) {
    (void)p;
    (void)error;
    if (site == ErrorSite::Waypoints) return Recovery::SkipWaypoints;
    throw ProgramEnd{1, std::string(error_message(error.number()))};
}

void ask_input_file_again(Program&) {}

void shut_down(Program& p, int status, std::string_view message) {
    p.channel.close_all();
    throw ProgramEnd{status, std::string(message)};
}

void exit_command(Program& p) {
    shut_down(p);
}

void end_of_input(Program& p) {
    shut_down(p);
}

void standard_error_report(Program& p, int number, ErrorSite site) {
    p.screen.print_line(std::string(error_message(number)) + " in " + std::string(site_name(site)));
    p.channel.close_all();
    throw ProgramEnd{1, {}};
}

}  // namespace orbiline
