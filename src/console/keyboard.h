// The keyboard: a buffer of key presses, line prompts, polling, and the function-key events.
// Key presses reach the program only through Keyboard::push. A press of a function key whose
// event is armed or held is taken by KeyEvents and never reaches the buffer; any other press is
// buffered. Prompts expand the soft-key text of a function key; poll_key returns a function or
// arrow key as two characters, the first of code 0.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "console/screen.h"

namespace orbiline {

// What the keyboard needs from the program: take in what arrived, and wait for more.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Presents the canvas and moves arrived key presses into Keyboard::push. Never waits.
    virtual void pump() = 0;
    // Waits a little for a key while `prompt` is asked; may end the program when no key can
    // come (a headless run whose key script is used up).
    virtual void wait_for_key(std::string_view prompt) = 0;
};

class KeyEvents {
  public:
    enum class State : std::uint8_t { Disarmed, Armed, Held };
    static constexpr int kKeys = 10;

    void set_source(KeySource* source) { source_ = source; }

    void set_soft_key(int n, std::string_view text);
    std::string_view soft_key(int n) const;
    void on_key(int n, std::function<void()> handler);
    void arm(int n);
    void hold(int n);
    void disarm(int n);
    State state(int n) const;
    bool pending(int n) const;

    // A press of function key n. Returns true when the event mechanism takes it (armed or held:
    // the press is remembered for the next check point), false when it is disarmed and the press
    // goes to the keyboard buffer.
    bool press(int n);

    // A check point: pumps the key source, then runs the handler of every armed key pressed
    // since the last check. While a handler runs its key is held; afterwards it is armed again
    // unless the handler disarmed it. Handlers may reach check points of their own.
    void check();

  private:
    struct Slot {
        State state = State::Disarmed;
        bool pressed = false;
        bool running = false;
        std::string soft;
        std::function<void()> handler;
    };
    Slot& slot(int n);
    const Slot& slot(int n) const;
    void run(int n);

    std::array<Slot, kKeys> slots_;
    KeySource* source_ = nullptr;
};

class Keyboard {
  public:
    enum class NumberKind : std::uint8_t { Int16, Real, Text };
    struct Answer {
        std::string text;
        double number = 0;
    };

    Keyboard(Screen& screen, KeyEvents& events) : screen_(screen), events_(events) {}
    void set_source(KeySource* source) { source_ = source; }
    void set_beeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }

    // A key press from the host or the key script.
    void push(const Key& key);
    bool has_key() const { return !buffer_.empty(); }
    void clear_buffer() { buffer_.clear(); }

    // Prints the prompt unchanged, reads up to Enter with echo and Backspace, returns the line.
    // The cursor ends at column 1 of the next row.
    std::string prompt_line(std::string_view prompt);
    // Reads one line split at commas into kinds.size() items; a wrong count or an item that is
    // not a number prints "Redo from start" and asks again on the next row.
    std::vector<Answer> prompt_numbers(std::string_view prompt, std::span<const NumberKind> kinds);
    double prompt_number(std::string_view prompt, NumberKind kind = NumberKind::Real);
    std::string prompt_text(std::string_view prompt);

    // The next waiting key as text, "" when none; never waits.
    std::string poll_key();
    void beep();

  private:
    Key wait_key(std::string_view prompt);

    Screen& screen_;
    KeyEvents& events_;
    KeySource* source_ = nullptr;
    std::function<void()> beeper_;
    std::deque<Key> buffer_;
    std::string pending_soft_;  // rest of a soft-key text being typed into a prompt
};

}  // namespace orbiline
