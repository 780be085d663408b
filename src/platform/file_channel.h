// What every open channel is (ChannelImpl), and the disk files behind channels.
// A channel hands out its waiting characters as contiguous chunks (peek) and is told how many it
// took (consume); the line and item rules live in the Channel operations on top of this. The end
// of input (the physical end of a file, or a character 26) shows as an empty chunk.
// A wait calls the wait hook again and again; when the hook answers give_up the wait ends at
// once and the operation returns without taking anything (peek: an empty chunk); the Channel on
// top knows the wait was given up and says so.
// Disk input is read in 64 KiB blocks; a pipe or terminal given as a file is waited for with the
// wait hook going; a read that fails is tried three times more, 250 ms apart, and then raises a
// lasting 57. Disk output goes to the operating system on every write.
// Host failures become the program's error numbers (open_error_number, write_error_number).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orbiline {

// What a wait hook tells the wait that called it.
enum class WaitAnswer : std::uint8_t { wait_on, give_up };
using WaitHook = std::function<WaitAnswer()>;

class ChannelImpl {
  public:
    virtual ~ChannelImpl() = default;
    virtual bool readable() const = 0;
    virtual bool writable() const = 0;
    // The port name a serial channel is open on; empty for a disk file.
    virtual std::string_view port() const { return {}; }

    // Raises what must be raised before a read starts (on the serial line: lost characters,
    // line errors).
    virtual void begin_read(const WaitHook&) {}
    // The characters that can be taken now, waiting until there is at least one; an empty chunk
    // means the input has ended or the hook gave the wait up. The chunk stays valid until the next
    // call on this channel.
    virtual std::string_view peek(const WaitHook& hook) = 0;
    virtual void consume(std::size_t count) = 0;
    // True when no character is left before the end of input.
    virtual bool at_end(const WaitHook& hook) { return peek(hook).empty(); }
    // Disk files: a line feed right after the carriage return belongs to the line end.
    virtual bool line_end_takes_lf() const { return true; }

    // Writes text (and CR LF when end_line) to the operating system before returning.
    virtual void write(std::string_view text, bool end_line) = 0;
    // Closes the file or port; may raise when the last data could not be made safe.
    virtual void close() = 0;
};

// path must be a usable name (see check_file_name).
std::unique_ptr<ChannelImpl> open_disk_input(const std::string& path);
std::unique_ptr<ChannelImpl> open_disk_output(const std::string& path);
// A new file only (mode 0644 less the umask): 58 when the name is taken, also by a link.
std::unique_ptr<ChannelImpl> create_disk_output(const std::string& path);

// 64 for an empty name or one holding a character 0; otherwise returns.
void check_file_name(std::string_view path);

enum class OpenPurpose { Read, Write, Port };
// The error number for an errno from opening a file or port.
int open_error_number(int err, OpenPurpose purpose);
// The error number for an errno from writing.
int write_error_number(int err);

// Writes all of data to fd: retries after EINTR and short writes, waits (poll) when a
// non-blocking descriptor is full, never raises SIGPIPE. Returns 0 or the errno that stopped it.
int write_fully(int fd, std::string_view data);
// One write of what a non-blocking fd takes now, never waiting, never raising SIGPIPE: 0 with
// the bytes taken in written (perhaps not all), or the errno (EAGAIN: the fd takes none now).
int write_available(int fd, std::string_view data, std::size_t& written);

}  // namespace orbiline
