// Numbered errors and the end of the program.
// A failing operation throws ChannelError with its number; the program's error recovery decides
// what happens next. ProgramEnd unwinds everything and is caught in main, which exits with status.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbiline {

// The message the program shows for an error number ("Device I/O error" for 57, ...).
std::string_view error_message(int number);

class ChannelError : public std::runtime_error {
  public:
    explicit ChannelError(int number);
    ChannelError(int number, const std::string& detail);
    // An error the channel has already retried for a while: trying again does not help.
    static ChannelError lasting(int number, const std::string& detail) {
        ChannelError e(number, detail);
        e.lasting_ = true;
        return e;
    }
    int number() const { return number_; }
    bool is_lasting() const { return lasting_; }
    // What the operating system said, if anything; never shown on the program's screen.
    const std::string& detail() const { return detail_; }

  private:
    int number_;
    std::string detail_;
    bool lasting_ = false;
};

// Thrown to end the program. status: 0 normal end, 1 after the standard error report,
// 2 usage error or a headless run without an answer, 3 after a full disk.
struct ProgramEnd {
    int status = 0;
    std::string message;  // one line for standard error; empty for a quiet end
};

}  // namespace orbiline
