#include "control/serial_speed.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "control/program.h"
#include "sources/nmea_fields.h"

namespace orbiline {

namespace {

constexpr const char* kOptionsAfterSpeed = ",N,8,1,ASC,CD0,CS0,DS0,RB2048,RS,OP10000";
constexpr std::int64_t kTryMs = 1500;  // how long each speed is listened to
constexpr int kLinesNeeded = 2;
constexpr int kFallbackBaud = 9600;

// A line of the receiver: a receiver sentence, or an NMEA sentence with a valid checksum. The
// line feed left from the line before, if any, is not part of it.
bool is_receiver_line(std::string_view line) {
    while (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    if (is_receiver_sentence(line)) return true;
    NmeaFields fields;
    return !line.empty() && (line[0] == '$' || line[0] == '!') &&
           scan_sentence(line, fields) == NmeaScan::ok;
}

// Reads receiver lines until enough have come (true), the deadline passes, a read is cut short
// or the input ends.
bool enough_lines(Program& p, std::int64_t deadline) {
    int good = 0;
    while (good < kLinesNeeded && p.host.monotonic_ms() <= deadline &&
           p.channel.input_state(1) == Channel::InputState::more) {
        if (p.channel.read_line(1, p.current_line) == Channel::ReadResult::cut_short) break;
        std::erase(p.current_line, '\0');
        if (is_receiver_line(p.current_line)) ++good;
    }
    return good >= kLinesNeeded;
}

// Listens at one speed until enough receiver lines arrive (true) or its time is up (false). A
// stop asked for meanwhile cuts the wait short and ends the program once no read is under way.
bool receiver_speaks_at(Program& p, int baud) {
    p.channel.open_serial(1, p.config.port_name, serial_options(baud));
    const std::int64_t deadline = p.host.monotonic_ms() + kTryMs;
    p.channel.set_wait_hook([&p, deadline] {
        const bool on = p.pump_in_wait() && p.host.monotonic_ms() <= deadline;
        return on ? WaitAnswer::wait_on : WaitAnswer::give_up;
    });
    bool speaks = false;
    try {
        speaks = enough_lines(p, deadline);
    } catch (const ChannelError&) {
    }
    p.channel.set_wait_hook([&p] { return p.wait_for_channel(); });  // the program's own again
    if (p.stop_asked()) p.pump();
    if (speaks) return true;
    p.channel.close(1);
    return false;
}

}  // namespace

std::string serial_options(int baud) {
    return ":" + std::to_string(baud) + kOptionsAfterSpeed;
}

bool read_baud(std::string_view text, int& baud) {
    if (text == "auto") {
        baud = RunConfig::kAutoBaud;
        return true;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() ||
        std::find(kSerialSpeeds.begin(), kSerialSpeeds.end(), value) == kSerialSpeeds.end())
        return false;
    baud = value;
    return true;
}

void open_serial_at_detected_speed(Program& p) {
    for (int baud : kSerialSpeeds) {
        if (receiver_speaks_at(p, baud)) {
            std::fprintf(stderr, "orbiline: the receiver speaks at %d baud\n", baud);
            return;
        }
    }
    std::fprintf(stderr, "orbiline: no receiver lines at any speed; waiting at %d baud\n",
                 kFallbackBaud);
    p.channel.open_serial(1, p.config.port_name, serial_options(kFallbackBaud));
}

}  // namespace orbiline
