// Reads the receiver command from whatever the port receives: "@SK", one letter, then a
// carriage return. Anything else is ignored; a command may arrive in pieces.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orbiline::sim {

class CommandReader {
  public:
    // The letter of the last complete command in bytes, if any.
    std::optional<char> feed(std::string_view bytes);

  private:
    std::string line_;  // characters since the last line end, the last few only
};

}  // namespace orbiline::sim
