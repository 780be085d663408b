// Numbered channels: 1 the receiver (serial port) or the replay file, 2 the log file, 3 the
// comment file, 4 the waypoint file. Every failure throws ChannelError with its number; a channel
// never retries or reports by itself.
// Disk files: a line ends at CR LF, at CR alone or at LF alone; the end of the file or a
// character 26 ends the input.
// Serial port: a background thread fills a 2048-character receive buffer; 26 ends the input;
// a line read stops right after CR and leaves the LF; an LF inside a line stays in it, and so
// does a CR right after such an LF. Characters that find the buffer full are lost, and the read
// that comes to the place where they were lost raises 69, so that no line joins text from both
// sides of the gap. On output an LF right after CR is not sent; closing sends 26. The device is
// held exclusively; a vanished device raises 57 until the same device is back under its name,
// which is then opened again by itself.
// On both, a line holds its characters as received, 0 among them; a line longer than kMaxLineLength
// is passed over without being kept and reads as an empty line; a last line without its line end
// ends at the end of input. Every write goes to the operating system at once (one write per call).
// A wait calls the wait hook every few milliseconds (keys and the window stay alive meanwhile);
// when the hook answers give_up, the operation comes back at once as cut short: the characters
// it took stay taken, a line it was reading is dropped (read_fields keeps the items read so far),
// and the next operation goes on from there.
// Channel numbers outside 1-4, and reading or writing a channel that is not open for it, raise
// 52; opening a channel that is already open raises 55; closing a closed channel does nothing.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "canvas/screen.h"
#include "platform/file_channel.h"

namespace orbiline {

class ChannelImpl;  // one open file or port

class Channel {
  public:
    static constexpr int kChannels = 4;
    static constexpr std::size_t kMaxLineLength = 64 * 1024;
    enum class FieldKind : std::uint8_t { Text, Int16 };
    struct FieldItem {
        std::string text;
        std::int16_t number = 0;
    };

    // How a read came back: done, or cut short by the wait hook.
    enum class ReadResult : std::uint8_t { done, cut_short };
    // What comes next on a channel: more characters, the end of input, or nothing known because
    // the wait hook cut the wait short.
    enum class InputState : std::uint8_t { more, ended, cut_short };

    Channel();
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Called again and again while an operation waits; its give_up cuts the operation short.
    void set_wait_hook(WaitHook hook) { wait_hook_ = std::move(hook); }
    // The device a port name stands for; COM1 and COM2 default to /dev/ttyS0 and /dev/ttyS1.
    void set_port_device(const std::string& port_name, const std::string& device_path);
    std::string port_device(const std::string& port_name) const;

    void open_serial(int channel, std::string_view port_name, std::string_view options);
    void open_input(int channel, const std::string& path);
    // Opens channel on a device made elsewhere (a source such as gpsd).
    void open_device(int channel, std::unique_ptr<ChannelImpl> device);
    void open_output(int channel, const std::string& path);
    // Creates a new file; never empties or follows what the name stands for (58 when taken).
    void create_output(int channel, const std::string& path);
    bool is_open(int channel) const;

    // Waits for the next character without taking it.
    InputState input_state(int channel);
    // True at the end of input (false also when the wait was cut short).
    bool at_end(int channel) { return input_state(channel) == InputState::ended; }
    // Reads up to CR into line (reusing its storage); see the conventions above. Cut short, line
    // is left empty.
    ReadResult read_line(int channel, std::string& line);
    // Fewer characters than count only when the wait was cut short.
    std::string read_chars(int channel, int count);
    // Takes the next character when it is an LF (after it waits for one to come).
    ReadResult skip_line_feed(int channel);
    // Reads one item per kind into items, in order; on an error or a cut the items read before
    // stay.
    ReadResult read_fields(int channel, std::span<const FieldKind> kinds,
                           std::span<FieldItem> items);
    void write_text(int channel, std::string_view text);
    void write_line(int channel, std::string_view text);
    void close(int channel);
    void close_all();

  private:
    std::unique_ptr<ChannelImpl>& slot(int channel);
    std::unique_ptr<ChannelImpl>& free_slot(int channel);
    ChannelImpl& open_channel(int channel);
    ChannelImpl& reader(int channel);
    ChannelImpl& writer(int channel);
    // The reader of channel, with the record of a cut cleared for the operation beginning.
    ChannelImpl& start_read(int channel);
    // The hook the open channels call: asks the user's hook and remembers a give_up, after
    // which every further wait of the operation gives up at once.
    WaitAnswer ask_hook();
    ReadResult result() const { return cut_short_ ? ReadResult::cut_short : ReadResult::done; }
    std::array<std::unique_ptr<ChannelImpl>, kChannels + 1> channels_;
    WaitHook wait_hook_;
    const WaitHook device_hook_;  // ask_hook, made once
    bool cut_short_ = false;
    std::map<std::string, std::string> port_devices_;
};

// Prints a listing of the current directory from the text cursor on: the directory path, the
// entries in 18-character cells (longer names whole), then the free bytes; an empty directory
// shows the path and the free bytes.
void list_directory(Screen& screen);

}  // namespace orbiline
