// The serial port behind a channel: POSIX termios on the device a port name stands for, raw,
// with the speed, parity, data and stop bits of its options, no flow control, modem lines
// ignored. The device is held exclusively (TIOCEXCL and an flock on it); another program that
// holds it makes opening raise 55. A reader thread fills the receive buffer from the moment the
// port opens; characters that find it full are lost, and the read that comes to the place where
// they were lost raises 69 there (the characters before it are read first); a parity or framing
// error, a break or a hardware overrun makes the next read raise 57. In text mode the
// character 26 ends the input (nothing after it is kept), an LF right after a CR is not sent,
// and closing sends 26.
// A device that goes away (read error, hang-up) makes every read that finds the buffer empty
// raise 57 after a short wait; every 500 ms the thread looks whether the same device is back
// under the name (a USB adapter by its /dev/serial/by-id names or its place in sysfs; a
// pseudo-terminal, which never comes back, only when the name is a link made anew since) and
// opens it again; reading then goes on. Waiting calls the wait hook every 15 ms.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_channel.h"
#include "platform/serial_options.h"

namespace orbiline {

// Opens device for port_name; raises 68 (no such device, or not a terminal), 70, 55 (busy), 57.
std::unique_ptr<ChannelImpl> open_serial_port(std::string_view port_name, const std::string& device,
                                              const SerialOptions& options);

}  // namespace orbiline
