/*
 * A channel with nothing behind it: opening and writing do nothing, no number counts as open, and
 * input is at its end from the start. read_line and read_fields leave the caller's variables as
 * they were, so test at_end before using them.
 */
#include "console/channel.h"

namespace orbiline {

class ChannelImpl {};
Channel::Channel() {}
Channel::~Channel() {}
void Channel::set_port_device(const std::string&, const std::string&) {}
std::string Channel::port_device(const std::string&) const {
    return {};
}
void Channel::open_serial(int, std::string_view, std::string_view) {}
void Channel::open_input(int, const std::string&) {}
void Channel::open_output(int, const std::string&) {}
bool Channel::is_open(int) const {
    return false;
}
bool Channel::at_end(int) {
    return true;
}
void Channel::read_line(int, std::string&) {}
std::string Channel::read_chars(int, int) {
    return {};
}
void Channel::read_fields(int, std::span<const FieldKind>, std::span<FieldItem>) {}
void Channel::write_text(int, std::string_view) {}
void Channel::write_line(int, std::string_view) {}
void Channel::close(int) {}
void Channel::close_all() {}
void list_directory(Screen&) {}

}  // namespace orbiline
