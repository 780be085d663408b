// The option text of a serial port, as it follows the port name:
// ":9600,N,8,1,ASC,CD0,CS0,DS0,RB2048,RS,OP10000". Speed, parity, data bits and stop bits come
// first in that order (an empty one keeps its default); then keywords in any order, each at most
// once: ASC or BIN, CDn, CSn, DSn, OPn (handshake times in ms), RBn (receive buffer size), TBn,
// RS, PE. Letters may be of either case. Anything else is error 64.
#pragma once
#include <string_view>

namespace orbiline {

struct SerialOptions {
    int baud = 9600;
    char parity = 'N';  // N, E, O, S (space) or M (mark)
    int data_bits = 8;
    int stop_bits = 1;
    bool text_mode = true;  // ASC: the end mark 26 and the CR LF rules apply
    int receive_buffer = 2048;
    int transmit_buffer = 0;  // accepted; every write goes out at once anyway
    int carrier_detect_ms = 0;
    int clear_to_send_ms = 0;
    int data_set_ready_ms = 0;
    int open_wait_ms = 0;
    bool request_to_send = true;  // false with RS
};

// Throws ChannelError(64) for a malformed text.
SerialOptions parse_serial_options(std::string_view text);

}  // namespace orbiline
