// Scripted keys for headless runs, demos and tests.
// Tokens, separated by blanks (spaces, tabs, line ends):
//   F1..F10            a function key press
//   Enter, Backspace, Esc
//   "text"             typed one character at a time; \" is a quote, \\ a backslash, and a
//                      backslash before any other character stands for itself
//   at:N               what follows is delivered once the N-th accepted sentence has been handled
//   wait:MS            what follows is delivered MS milliseconds after what came before it
//   a single character a typed key: e, Q, 3
// Key names and at:/wait: are read in any case. Tokens before the first at: or wait: are there
// from the start. Anything else is an error naming the bad token.
#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace orbiline {

class KeyScriptError : public std::runtime_error {
  public:
    explicit KeyScriptError(const std::string& token)
        : std::runtime_error("bad key script token: " + token), token_(token) {}
    const std::string& token() const { return token_; }

  private:
    std::string token_;
};

class KeyScript {
  public:
    struct Step {
        enum Kind : std::uint8_t { Press, AtSentence, WaitMs };
        Kind kind = Press;
        Key key;
        std::int64_t value = 0;
        bool operator==(const Step&) const = default;
    };

    KeyScript() = default;
    // Throws KeyScriptError naming the first bad token.
    static KeyScript parse(std::string_view text);

    // Hands every key that is due to push: the keys up to the next at: whose sentence has not
    // been handled yet, or the next wait: whose time has not come. The first call starts the
    // clock of a leading wait:.
    void deliver_due(std::int64_t sentences_handled, std::int64_t now_ms,
                     const std::function<void(const Key&)>& push);
    bool exhausted() const { return next_ >= steps_.size(); }
    // True when nothing more can come before more sentences are handled: the next step is an
    // at: not yet reached. A prompt waiting then would wait for ever.
    bool stalled(std::int64_t sentences_handled) const {
        return next_ < steps_.size() && steps_[next_].kind == Step::AtSentence &&
               sentences_handled < steps_[next_].value;
    }
    const std::vector<Step>& steps() const { return steps_; }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::int64_t last_delivery_ms_ = -1;
};

}  // namespace orbiline
