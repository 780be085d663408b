// Where --nmea-out sends its sentences, and how it never waits for a reader.
// Targets: "pty:LINK" (a pseudo-terminal pair of its own, raw, and a symbolic link LINK to its
// slave, made at open and removed at close), "serial:DEVICE[@BAUD]" (raw 8N1, 4800 baud unless
// given), "-" (standard output), or a path: a FIFO is opened without blocking; any other name is
// created or replaced as a file the user names (written through links, never removed). While no
// reader has a FIFO or the pty's slave open, cycles are dropped; what a pty's reader left unread
// when it went is thrown away, so that the next one begins with a whole sentence.
// Sending never waits: a cycle goes out whole or is dropped whole. When the reader takes only
// part of a cycle, the rest goes out before anything else, and the cycles that come meanwhile are
// dropped: a reader never sees half a sentence, however long it stops, and sees whole ones again
// when it comes back. A reader that goes away loses the rest of its cycle with it (counted as
// dropped). Pipes take each piece (whole sentences, at most PIPE_BUF bytes) whole or not at all.
// Regular files are written with every cycle handed to the operating system; a write that
// fails there (a full disk) takes the partial cycle back and ends the writing, with the error
// kept for the end of the run. Nothing is allocated per cycle once the buffers are grown.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orbiline {

struct NmeaTarget {
    enum class Kind : std::uint8_t { pty, serial, path, standard_output };
    Kind kind = Kind::path;
    std::string name;  // the link, the device or the path
    int baud = 4800;
};

// The target a --nmea-out text names; nullopt with *error filled when it names none.
std::optional<NmeaTarget> parse_nmea_target(std::string_view text, std::string* error);

class NmeaOutput {
  public:
    NmeaOutput() = default;
    ~NmeaOutput();
    NmeaOutput(const NmeaOutput&) = delete;
    NmeaOutput& operator=(const NmeaOutput&) = delete;

    // Throws std::runtime_error with the reason when the target cannot be made.
    void open(const NmeaTarget& target);
    bool is_open() const { return open_; }
    // One whole cycle of sentences: sent (perhaps partly, the rest to follow) or dropped.
    void send_cycle(std::string_view cycle);
    // Gives a partly sent cycle a moment (at most wait_ms) to go out, then closes; a pty's link
    // is removed.
    void close(int wait_ms = 1000);

    std::uint64_t cycles() const { return cycles_; }    // cycles offered
    std::uint64_t dropped() const { return dropped_; }  // cycles of them never sent
    // The error that ended the writing of a file, or empty.
    const std::string& failure() const { return failure_; }
    // The slave's path of a pty target.
    const std::string& slave_path() const { return slave_path_; }

  private:
    bool ready();
    bool pty_reader();
    bool send_rest();
    int write_now(std::string_view piece, std::size_t& written);
    void write_file(std::string_view cycle);
    void drain_input();
    void reader_gone();

    NmeaTarget target_;
    bool open_ = false;
    bool regular_ = false;  // a regular file: written whole, blocking
    bool fifo_ = false;     // opened again whenever it has no reader
    bool socket_ = false;
    int fd_ = -1;
    bool own_fd_ = false;
    bool had_reader_ = false;  // a pty's slave was open at the last cycle
    std::string slave_path_;
    std::string rest_;  // the part of a cycle the reader has not taken yet
    std::uint64_t cycles_ = 0, dropped_ = 0;
    std::string failure_;
};

}  // namespace orbiline
