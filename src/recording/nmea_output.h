// Where --nmea-out sends its sentences, and how it never waits for a reader.
// Targets: "pty:LINK" (a pseudo-terminal pair of its own, raw, and a symbolic link LINK to its
// slave, made at open and removed at close), "serial:DEVICE[@BAUD]" (raw 8N1, 4800 baud unless
// given), "-" (standard output), or a path: a FIFO is opened without blocking and, while no
// reader has it open, cycles are dropped and the FIFO is tried again at the next one; any other
// name is created or replaced as a file the user names (written through links, never removed).
// Sending never waits: a cycle goes out whole or is dropped whole. When the reader takes only
// part of a cycle, the rest goes out before anything else, and the cycles that come meanwhile are
// dropped: a reader never sees half a sentence, however long it stops, and sees whole ones again
// when it comes back. A reader that goes away (a FIFO closed) loses the rest of its cycle with
// it. Regular files are written with every cycle handed to the operating system; a write that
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
    int slave_fd_ = -1;  // a pty's slave, held so the line stays up between its readers' opens
    std::string slave_path_;
    std::string rest_;  // the part of a cycle the reader has not taken yet
    std::uint64_t cycles_ = 0, dropped_ = 0;
    std::string failure_;
};

}  // namespace orbiline
