/*
 * Keeps up to four numbered channels, each an owned ChannelImpl or an empty slot, and runs the
 * reads and writes on them. Each read passes through start_read, which checks the slot and clears
 * cut_short_, then works on the channel with peek and consume. An empty peek can mean either the
 * end of input or a wait given up; ask_hook records the second in cut_short_, so reads look at
 * that flag before they take emptiness for the end.
 */
#include "platform/channel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "base/errors.h"
#include "platform/file_channel.h"
#include "platform/file_items.h"
#include "platform/serial_options.h"
#include "platform/serial_port.h"

namespace orbiline {
namespace {

std::string upper_case(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Appends the characters of chunk up to the first CR or LF to line; returns how many it took.
std::size_t append_plain(std::string_view chunk, std::string& line) {
    std::size_t n = chunk.size();
    // The second search covers only the n characters the first one left, so n stops at the earlier
    // of the two. For "ab", LF, "cd", CR, the CR gives 5 and the LF then gives 2.
    for (char stop : {'\r', '\n'}) {
        if (const void* at = std::memchr(chunk.data(), stop, n))
            n = static_cast<std::size_t>(static_cast<const char*>(at) - chunk.data());
    }
    line.append(chunk.data(), n);
    return n;
}

// Whether the CR or LF that stopped a read of line ends it. In a disk file both do. On the
// serial line only a CR does, and not one that follows an LF that is itself part of the line.
bool ends_line(const ChannelImpl& c, char stop, const std::string& line) {
    if (c.line_end_takes_lf()) return true;
    return stop == '\r' && (line.empty() || line.back() != '\n');
}

// Takes an LF that comes right after the CR that ended a line.
void take_lf_after_cr(ChannelImpl& c, const WaitHook& hook) {
    std::string_view next = c.peek(hook);
    if (!next.empty() && next.front() == '\n') c.consume(1);
}

}  // namespace

Channel::Channel() : device_hook_([this] { return ask_hook(); }) {}

Channel::~Channel() {
    // Each slot has its own try, so a failing close neither leaves the destructor nor keeps later
    // slots from closing. Call close_all first to learn of such errors.
    for (auto& slot : channels_) {
        try {
            if (slot) slot->close();
        } catch (const ChannelError&) {
            // nobody is left to tell
        }
        slot.reset();
    }
}

void Channel::set_port_device(const std::string& port_name, const std::string& device_path) {
    port_devices_[upper_case(port_name)] = device_path;
}

std::string Channel::port_device(const std::string& port_name) const {
    const std::string name = upper_case(port_name);
    // A device set by the caller goes before the defaults, so COM1 can be redirected. An unknown
    // name gives an empty path, which open_serial turns into 68.
    if (auto it = port_devices_.find(name); it != port_devices_.end()) return it->second;
    if (name == "COM1") return "/dev/ttyS0";
    if (name == "COM2") return "/dev/ttyS1";
    return {};
}

std::unique_ptr<ChannelImpl>& Channel::slot(int channel) {
    if (channel < 1 || channel > kChannels) throw ChannelError(52);
    return channels_[static_cast<std::size_t>(channel)];
}

std::unique_ptr<ChannelImpl>& Channel::free_slot(int channel) {
    // Openers assign through this reference only once the new channel exists, so a failed open
    // leaves the slot empty.
    std::unique_ptr<ChannelImpl>& s = slot(channel);
    if (s) throw ChannelError(55);
    return s;
}

ChannelImpl& Channel::open_channel(int channel) {
    std::unique_ptr<ChannelImpl>& s = slot(channel);
    if (!s) throw ChannelError(52);
    return *s;
}

ChannelImpl& Channel::reader(int channel) {
    ChannelImpl& c = open_channel(channel);
    if (!c.readable()) throw ChannelError(52);
    return c;
}

ChannelImpl& Channel::writer(int channel) {
    ChannelImpl& c = open_channel(channel);
    if (!c.writable()) throw ChannelError(52);
    return c;
}

void Channel::open_serial(int channel, std::string_view port_name, std::string_view options) {
    std::unique_ptr<ChannelImpl>& s = free_slot(channel);
    if (port_name.empty()) throw ChannelError(64);
    const SerialOptions parsed = parse_serial_options(options);
    const std::string name = upper_case(port_name);
    const std::string device = port_device(name);
    if (device.empty()) throw ChannelError(68, name);
    for (const auto& other : channels_) {
        // Devices are compared as well as names, since two names may stand for one device: with
        // COM3 set to /dev/ttyS0, it clashes with an open COM1.
        if (other && !other->port().empty() &&
            (other->port() == name || port_device(std::string(other->port())) == device))
            throw ChannelError(55, name);
    }
    s = open_serial_port(name, device, parsed);
}

void Channel::open_input(int channel, const std::string& path) {
    std::unique_ptr<ChannelImpl>& s = free_slot(channel);
    s = open_disk_input(path);
}

void Channel::open_device(int channel, std::unique_ptr<ChannelImpl> device) {
    free_slot(channel) = std::move(device);
}

void Channel::open_output(int channel, const std::string& path) {
    // The slot is checked before the file is touched, because open_disk_output empties an existing
    // file; a refused call leaves it as it was.
    std::unique_ptr<ChannelImpl>& s = free_slot(channel);
    s = open_disk_output(path);
}

void Channel::create_output(int channel, const std::string& path) {
    std::unique_ptr<ChannelImpl>& s = free_slot(channel);
    s = create_disk_output(path);
}

bool Channel::is_open(int channel) const {
    return channel >= 1 && channel <= kChannels && channels_[static_cast<std::size_t>(channel)];
}

ChannelImpl& Channel::start_read(int channel) {
    ChannelImpl& c = reader(channel);
    // A cut left over from the operation before would make ask_hook give up at once, without
    // asking the user's hook.
    cut_short_ = false;
    return c;
}

WaitAnswer Channel::ask_hook() {
    if (!cut_short_ && wait_hook_ && wait_hook_() == WaitAnswer::give_up) cut_short_ = true;
    return cut_short_ ? WaitAnswer::give_up : WaitAnswer::wait_on;
}

Channel::InputState Channel::input_state(int channel) {
    const bool end = start_read(channel).at_end(device_hook_);
    if (cut_short_) return InputState::cut_short;
    return end ? InputState::ended : InputState::more;
}

Channel::ReadResult Channel::read_line(int channel, std::string& line) {
    ChannelImpl& c = start_read(channel);
    c.begin_read(device_hook_);
    line.clear();
    std::string_view chunk = c.peek(device_hook_);
    // Only an end with nothing before it raises 62. With "abc" and no line end, this call gives
    // "abc" and the next one raises 62.
    if (chunk.empty() && !cut_short_) throw ChannelError(62);
    bool too_long = false;
    for (; !chunk.empty(); chunk = c.peek(device_hook_)) {
        std::size_t n = append_plain(chunk, line);
        if (line.size() > kMaxLineLength) {
            too_long = true;  // what is kept is let go; the rest of the line is only passed over
            line.clear();
        }
        if (n == chunk.size()) {
            c.consume(n);
            continue;
        }
        // Copied out before consume, since chunk is only a view into the channel's buffer.
        const char stop = chunk[n];
        c.consume(n + 1);
        if (ends_line(c, stop, line)) {
            // The CR is already consumed, so this peek finds the LF even when it starts the next
            // block.
            if (stop == '\r' && c.line_end_takes_lf()) take_lf_after_cr(c, device_hook_);
            // Characters gather again after the clear above. A disk line of 150000 read in blocks
            // of 65536 is dropped at 131072, and the last 18928 would otherwise be returned as the
            // line.
            if (too_long) line.clear();
            return ReadResult::done;
        }
        // An LF kept here is what ends_line sees when a CR follows: on the serial line "ab", LF,
        // CR, "cd", CR reads as one line.
        line.push_back(stop);
    }
    if (too_long || cut_short_) line.clear();
    return result();
}

Channel::ReadResult Channel::skip_line_feed(int channel) {
    ChannelImpl& c = start_read(channel);
    c.begin_read(device_hook_);
    const std::string_view next = c.peek(device_hook_);
    if (!next.empty() && next.front() == '\n') c.consume(1);
    return result();
}

std::string Channel::read_chars(int channel, int count) {
    ChannelImpl& c = start_read(channel);
    c.begin_read(device_hook_);
    std::string out;
    // A zero or negative count becomes 0, so the loop never runs and the result is empty.
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    while (out.size() < wanted) {
        std::string_view chunk = c.peek(device_hook_);
        // Must come before the test for an empty chunk, or a wait given up would raise 62 as if
        // the input had ended.
        if (cut_short_) break;
        if (chunk.empty()) throw ChannelError(62);
        std::size_t n = std::min(chunk.size(), wanted - out.size());
        out.append(chunk.data(), n);
        c.consume(n);
    }
    return out;
}

// A wait given up ends the items as the end of input would; the cut, not the end, is told.
Channel::ReadResult Channel::read_fields(int channel, std::span<const FieldKind> kinds,
                                         std::span<FieldItem> items) {
    ChannelImpl& c = start_read(channel);
    // Checked before any item is read; items may be longer than kinds, never shorter.
    if (items.size() < kinds.size()) throw ChannelError(5);
    c.begin_read(device_hook_);
    try {
        read_items(c, device_hook_, kinds, items);
    } catch (const ChannelError&) {
        if (!cut_short_) throw;
    }
    return result();
}

void Channel::write_text(int channel, std::string_view text) {
    writer(channel).write(text, false);
}

void Channel::write_line(int channel, std::string_view text) {
    // The line end is left to the channel, which lets a disk file send text and CR LF in a single
    // write.
    writer(channel).write(text, true);
}

void Channel::close(int channel) {
    // Moved out first, so the slot is free again even when close throws; impl is destroyed on
    // either path.
    std::unique_ptr<ChannelImpl> impl = std::move(slot(channel));
    if (impl) impl->close();
}

void Channel::close_all() {
    std::optional<ChannelError> first;
    for (int channel = 1; channel <= kChannels; ++channel) {
        try {
            close(channel);
        } catch (const ChannelError& e) {
            // Later channels are still closed after a failure; only the first error is kept and
            // thrown at the end.
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

}  // namespace orbiline
