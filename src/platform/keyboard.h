// The keyboard: a buffer of key presses, line prompts, polling, and the function-key events.
// Key presses reach the program only through Keyboard::push. A press of a function key whose
// event is armed or held is taken by KeyEvents and never reaches the buffer; any other press is
// buffered (at most kBufferSize keys; a press into a full buffer is dropped with a beep).
// Prompts expand the soft-key text of a buffered function key (a carriage return in it ends the
// line; what follows the carriage return is dropped); poll_key returns a function or arrow key
// as two characters, the first of code 0. Handlers run only inside KeyEvents::check.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "canvas/screen.h"

namespace orbiline {

// What the keyboard needs from the program: take in what arrived, and wait for more.
// The last column of the prompt strip on rows 2 and 3, where the comment and scale prompts read.
constexpr int kPromptStripLastCol = 58;

class KeySource {
  public:
    virtual ~KeySource() = default;
    // Presents the canvas and moves arrived key presses into Keyboard::push. Never waits.
    virtual void pump() = 0;
    // The same at a check point, where the source may leave the host for a few check points.
    virtual void pump_at_check_point() { pump(); }
    // Waits a little for a key while `prompt` is asked; may end the program when no key can
    // come (a headless run whose key script is used up).
    virtual void wait_for_key(std::string_view prompt) = 0;
};

class KeyEvents {
  public:
    enum class State : std::uint8_t { Disarmed, Armed, Held };
    static constexpr int kKeys = 10;

    void set_source(KeySource* source) { source_ = source; }

    // Keys are numbered 1..kKeys; any other number is ignored (state Disarmed, no soft text).
    void set_soft_key(int n, std::string_view text);
    std::string_view soft_key(int n) const;
    void on_key(int n, std::function<void()> handler);
    // A key that types its soft-key text at prompts (Keyboard::prompt_line) whatever its state;
    // elsewhere it acts as its state says.
    void type_at_prompts(int n) {
        if (valid(n)) slot(n).types_at_prompts = true;
    }
    bool types_at_prompts(int n) const { return valid(n) && slot(n).types_at_prompts; }
    // Armed: a press runs the handler at the next check point (also a press remembered while
    // held). Held: presses are remembered, nothing runs. Disarmed: presses are not taken and
    // the remembered press is forgotten.
    // (Inline: every sentence holds and arms keys by the dozen.)
    void arm(int n) { set_state(n, State::Armed); }
    void hold(int n) { set_state(n, State::Held); }
    void disarm(int n);
    State state(int n) const;
    bool pending(int n) const;
    bool running(int n) const;

    // A press of function key n. Returns true when the event mechanism takes it (armed or held:
    // the press is remembered for the next check point), false when it is disarmed and the press
    // goes to the keyboard buffer.
    bool press(int n);

    // A check point: pumps the key source, then, for keys 1..kKeys in order, runs the handler of
    // every armed key pressed since the last check. While a handler runs its key is held;
    // afterwards it is armed again unless the handler (or a handler inside it) set the key's
    // state itself, which is then kept. Handlers may reach check points of their own; a running
    // key never runs again inside itself. An exception from a handler passes through with the
    // key's state restored as if the handler had returned. (Inline: the program passes many
    // check points per sentence, nearly always with no key pressed.)
    void check() {
        if (source_ != nullptr) source_->pump_at_check_point();
        if (pressed_ != 0) run_pressed();
    }

  private:
    void run_pressed();
    struct Slot {
        State state = State::Disarmed;
        bool running = false;
        bool state_set_while_running = false;
        bool types_at_prompts = false;
        std::string soft;
        std::function<void()> handler;
    };
    static bool valid(int n) { return n >= 1 && n <= kKeys; }
    static std::uint16_t bit(int n) { return static_cast<std::uint16_t>(1u << (n - 1)); }
    Slot& slot(int n) { return slots_[static_cast<std::size_t>(n - 1)]; }
    const Slot& slot(int n) const { return slots_[static_cast<std::size_t>(n - 1)]; }
    void set_state(int n, State state) {
        if (!valid(n)) return;
        Slot& s = slot(n);
        s.state = state;
        if (s.running) s.state_set_while_running = true;
    }
    void run(int n);

    std::array<Slot, kKeys> slots_;
    std::uint16_t pressed_ = 0;  // bit n-1: key n pressed since it last ran or was disarmed
    KeySource* source_ = nullptr;
};

class Keyboard {
  public:
    enum class NumberKind : std::uint8_t { Int16, Real, Text };
    struct Answer {
        std::string text;   // the item as typed, blanks around it (and enclosing quotes) removed
        double number = 0;  // Int16: the nearest integer, halves to even; Real: the value
    };
    static constexpr std::size_t kBufferSize = 256;

    Keyboard(Screen& screen, KeyEvents& events) : screen_(screen), events_(events) {}
    void set_source(KeySource* source) { source_ = source; }
    void set_beeper(std::function<void()> beeper) { beeper_ = std::move(beeper); }

    // A key press from the host or the key script.
    void push(const Key& key);
    bool has_key() const { return count_ != 0; }
    void clear_buffer() { count_ = 0; }

    // Prints the prompt unchanged, reads up to Enter with echo and returns the line without it.
    // Editing: Backspace removes the last character, Esc the whole line; other control keys,
    // arrows and function keys without soft text are ignored; the line stops at last_col (at
    // most column 80): a character typed past it beeps and is dropped.
    // The cursor ends at column 1 of the next row.
    std::string prompt_line(std::string_view prompt, int last_col = kTextCols);
    // True when the line read last had a character dropped at its end.
    bool last_line_cut() const { return last_line_cut_; }
    // Reads one line split at commas into kinds.size() items; a wrong count or a numeric item
    // that is not a number (or an Int16 outside 16 bits) prints "Redo from start" and asks again
    // on the next row. A text item may be enclosed in quotes to hold commas. An empty answer to
    // a one-item prompt reads as 0 (numeric) or "" (text); an empty numeric item among several
    // is not a number.
    std::vector<Answer> prompt_numbers(std::string_view prompt, std::span<const NumberKind> kinds);
    double prompt_number(std::string_view prompt, NumberKind kind = NumberKind::Real);
    std::string prompt_text(std::string_view prompt);

    // Pumps the key source, then returns the next waiting key as text, "" when none; never
    // waits. Char keys give one character; function and special keys two, the first of code 0,
    // the second the key's scan code.
    std::string poll_key();
    void beep();

  private:
    Key pop();
    Key wait_key(std::string_view prompt);

    Screen& screen_;
    KeyEvents& events_;
    KeySource* source_ = nullptr;
    std::function<void()> beeper_;
    std::array<Key, kBufferSize> buffer_{};  // ring of waiting presses
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool last_line_cut_ = false;
    int prompts_open_ = 0;  // prompt_line is reading a line
};

}  // namespace orbiline
