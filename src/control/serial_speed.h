// The speed of the receiver's serial line: one given speed (8N1), or found at start by trying the
// common speeds in turn (4800, 9600, 38400, 115200, then the rest) until two lines arrive that
// are receiver sentences or NMEA sentences with a valid checksum. The speed found is kept and
// named on standard error; when none is found the port stays at 9600 and the display waits, as
// for a silent receiver. A USB receiver ignores the speed.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace orbiline {

struct Program;

inline constexpr std::array kSerialSpeeds = {4800,  9600,  38400,  115200,
                                             19200, 57600, 230400, 460800};

// The option text of the receiver's port at a speed.
std::string serial_options(int baud);
// "auto" gives RunConfig::kAutoBaud; otherwise one of kSerialSpeeds. False for anything else.
bool read_baud(std::string_view text, int& baud);
// Opens channel 1 on the live port at the speed found.
void open_serial_at_detected_speed(Program& p);

}  // namespace orbiline
