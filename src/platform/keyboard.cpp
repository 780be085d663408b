#include "platform/keyboard.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "base/numbers.h"

namespace orbiline {

int scan_code_of_function_key(int n) {
    if (n >= 1 && n <= 10) return 58 + n;
    if (n == 11 || n == 12) return 122 + n;
    return 0;
}

// ---- function-key events ----

void KeyEvents::set_soft_key(int n, std::string_view text) {
    if (valid(n)) slot(n).soft.assign(text);
}

std::string_view KeyEvents::soft_key(int n) const {
    return valid(n) ? std::string_view(slot(n).soft) : std::string_view();
}

void KeyEvents::on_key(int n, std::function<void()> handler) {
    if (valid(n)) slot(n).handler = std::move(handler);
}

void KeyEvents::disarm(int n) {
    set_state(n, State::Disarmed);
    if (valid(n)) pressed_ &= static_cast<std::uint16_t>(~bit(n));
}

KeyEvents::State KeyEvents::state(int n) const {
    return valid(n) ? slot(n).state : State::Disarmed;
}

bool KeyEvents::pending(int n) const {
    return valid(n) && (pressed_ & bit(n)) != 0;
}

bool KeyEvents::running(int n) const {
    return valid(n) && slot(n).running;
}

bool KeyEvents::press(int n) {
    if (!valid(n) || slot(n).state == State::Disarmed) return false;
    pressed_ |= bit(n);
    return true;
}

void KeyEvents::run_pressed() {
    for (int n = 1; n <= kKeys; ++n) {
        const Slot& s = slot(n);
        if ((pressed_ & bit(n)) != 0 && s.state == State::Armed && !s.running) run(n);
    }
}

void KeyEvents::run(int n) {
    Slot& s = slot(n);
    pressed_ &= static_cast<std::uint16_t>(~bit(n));
    if (!s.handler) return;
    const std::function<void()> handler = s.handler;  // the handler may attach another
    s.running = true;
    s.state = State::Held;
    s.state_set_while_running = false;
    // Also on the way out of an exception: the key leaves its run as if the handler returned.
    struct Restore {
        Slot& s;
        ~Restore() {
            s.running = false;
            if (!s.state_set_while_running) s.state = State::Armed;
        }
    } restore{s};
    handler();
}

// ---- line prompts ----

namespace {

// One line being typed after a prompt: its place on the screen and the text so far.
class LineEditor {
  public:
    LineEditor(Screen& screen, int last_col, const std::function<void()>& beep)
        : screen_(screen), last_col_(last_col), beep_(beep) {
        if (screen_.cursor_col() > kTextCols) screen_.print_line("");
        row_ = screen_.cursor_row();
        col_ = screen_.cursor_col();
        text_.reserve(kTextCols);
    }

    // Takes one typed character; true when it ends the line.
    bool type(char c) {
        if (c == '\r') return true;
        if (c == '\b') rub_out();
        if (c == '\x1b') clear();
        if (c >= ' ' && c <= '~') insert(c);
        return false;
    }

    // Leaves the cursor at column 1 of the row after the line and hands the line over.
    std::string finish() {
        screen_.set_cursor(row_, std::min(end_col(), kTextCols));
        screen_.print_line("");
        return std::move(text_);
    }

  private:
    int end_col() const { return col_ + static_cast<int>(text_.size()); }

    bool full() const { return end_col() > last_col_; }

    void insert(char c) {
        if (full()) {
            cut_ = true;
            if (beep_) beep_();
            return;
        }
        echo_at(end_col(), c);
        text_.push_back(c);
    }

    void rub_out() {
        if (text_.empty()) return;
        text_.pop_back();
        echo_at(end_col(), ' ');
        screen_.set_cursor(row_, end_col());
    }

    void clear() {
        while (!text_.empty()) rub_out();
    }

    // Prints one character at a column of the line's row. A character in column 80 may move
    // the cursor on, and on the last row scroll the screen: the line then sits one row higher.
    void echo_at(int col, char c) {
        screen_.set_cursor(row_, col);
        screen_.print(std::string_view(&c, 1));
        if (col == kTextCols && screen_.cursor_col() == 1) row_ = screen_.cursor_row() - 1;
    }

  public:
    // True once a character was refused because the line was full.
    bool cut() const { return cut_; }

  private:
    Screen& screen_;
    int last_col_;
    const std::function<void()>& beep_;
    int row_ = 1;
    int col_ = 1;
    std::string text_;
    bool cut_ = false;
};

// One comma-separated item of an answer line.
struct Item {
    std::string_view text;
    bool quoted = false;
};

bool is_blank(char c) {
    return c == ' ';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::size_t skip_blanks(std::string_view line, std::size_t at) {
    while (at < line.size() && is_blank(line[at])) ++at;
    return at;
}

// An item in quotes, starting at the opening quote; an unclosed quote runs to the end of the
// line. Returns the position after it, or npos when something other than blanks follows the
// closing quote before the next comma.
std::size_t quoted_item(std::string_view line, std::size_t at, Item& item) {
    item.quoted = true;
    const std::size_t close = line.find('"', at + 1);
    if (close == std::string_view::npos) {
        item.text = line.substr(at + 1);
        return line.size();
    }
    item.text = line.substr(at + 1, close - at - 1);
    const std::size_t next = skip_blanks(line, close + 1);
    return (next < line.size() && line[next] != ',') ? std::string_view::npos : next;
}

// Splits a line at the commas outside quotes. False for a malformed quoted item.
bool split_items(std::string_view line, std::vector<Item>& items) {
    std::size_t at = 0;
    for (;;) {
        at = skip_blanks(line, at);
        Item item;
        if (at < line.size() && line[at] == '"') {
            at = quoted_item(line, at, item);
            if (at == std::string_view::npos) return false;
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            item.text = trim(line.substr(at, comma - at));
            at = comma;
        }
        items.push_back(item);
        if (at >= line.size()) return true;
        ++at;  // past the comma
    }
}

std::size_t count_digits(std::string_view text, std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && text[at + n] >= '0' && text[at + n] <= '9') ++n;
    return n;
}

// Copies the exponent part (E or D, optional sign, digits) into `out`. False when it is
// malformed; `negative` tells the exponent's sign.
bool copy_exponent(std::string_view text, std::size_t& at, std::string& out, bool& negative) {
    out.push_back('e');
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        out.push_back(text[at++]);
    }
    const std::size_t digits = count_digits(text, at);
    out.append(text.substr(at, digits));
    at += digits;
    return digits > 0;
}

// The strict form of a typed number: optional sign, digits with an optional point (at least
// one digit), optional exponent. Nothing else, not even blanks inside.
bool parse_number(std::string_view text, double& value) {
    std::string clean;  // what from_chars reads: no '+' sign, 'e' for the exponent
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        if (text[at] == '-') clean.push_back('-');
        ++at;
    }
    std::size_t digits = count_digits(text, at);
    clean.append(text.substr(at, digits));
    at += digits;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction = count_digits(text, ++at);
        clean.push_back('.');
        clean.append(text.substr(at, fraction));
        at += fraction;
        digits += fraction;
    }
    if (digits == 0) return false;
    bool negative_exponent = false;
    if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos)
        if (!copy_exponent(text, at, clean, negative_exponent)) return false;
    if (at != text.size()) return false;
    const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
    if (result.ec == std::errc::result_out_of_range && negative_exponent)
        value = 0;  // tiny
    else if (result.ec != std::errc())
        return false;
    return true;
}

// Converts one item to its kind. False when it is not acceptable.
bool convert(const Item& item, Keyboard::NumberKind kind, bool only_item, Keyboard::Answer& out) {
    out.text.assign(item.text);
    if (kind == Keyboard::NumberKind::Text) return true;
    if (item.quoted) return false;
    if (item.text.empty()) return only_item;  // the empty answer reads as 0
    double value = 0;
    if (!parse_number(item.text, value)) return false;
    if (kind == Keyboard::NumberKind::Int16) {
        if (!(value >= -32768.5 && value < 32767.5)) return false;  // would not fit 16 bits
        out.number = to_int16(value);
    } else {
        if (std::fabs(value) > FLT_MAX) return false;  // would not fit a 32-bit real
        out.number = value;
    }
    return true;
}

bool convert_line(std::string_view line, std::span<const Keyboard::NumberKind> kinds,
                  std::vector<Keyboard::Answer>& answers) {
    std::vector<Item> items;
    if (!split_items(line, items) || items.size() != kinds.size()) return false;
    answers.assign(kinds.size(), {});
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (!convert(items[i], kinds[i], kinds.size() == 1, answers[i])) return false;
    return true;
}

}  // namespace

void Keyboard::push(const Key& key) {
    if (key.kind == Key::Close) return;  // the program's own business
    const bool typed = prompts_open_ > 0 && events_.types_at_prompts(key.code);
    if (key.kind == Key::Function && !typed && events_.press(key.code)) return;
    if (count_ == kBufferSize) {
        beep();  // a full keyboard buffer, as on the PC
        return;
    }
    buffer_[(head_ + count_) % kBufferSize] = key;
    ++count_;
}

Key Keyboard::pop() {
    const Key key = buffer_[head_];
    head_ = (head_ + 1) % kBufferSize;
    --count_;
    return key;
}

Key Keyboard::wait_key(std::string_view prompt) {
    while (!has_key()) {
        if (source_ == nullptr)
            throw std::logic_error("keyboard: a prompt waits with no key source");
        source_->wait_for_key(prompt);
    }
    return pop();
}

std::string Keyboard::prompt_line(std::string_view prompt, int last_col) {
    screen_.print(prompt);
    LineEditor line(screen_, std::min(last_col, kTextCols), beeper_);
    struct InputCursor {  // shown while the line is read, also when the wait ends the program
        Screen& screen;
        int& prompts_open;
        ~InputCursor() {
            screen.set_input_cursor(false);
            --prompts_open;
        }
    } cursor{screen_, prompts_open_};
    ++prompts_open_;
    screen_.set_input_cursor(true);
    const auto done = [&] {
        last_line_cut_ = line.cut();
        return line.finish();
    };
    for (;;) {
        const Key key = wait_key(prompt);
        if (key.kind == Key::Char && line.type(key.ch)) return done();
        if (key.kind != Key::Function) continue;
        // A soft-key text types as if by hand; a carriage return in it ends the line and
        // whatever follows it is dropped.
        for (char c : events_.soft_key(key.code))
            if (line.type(c)) return done();
    }
}

std::vector<Keyboard::Answer> Keyboard::prompt_numbers(std::string_view prompt,
                                                       std::span<const NumberKind> kinds) {
    std::vector<Answer> answers;
    if (kinds.empty()) {
        prompt_line(prompt);
        return answers;
    }
    while (!convert_line(prompt_line(prompt), kinds, answers))
        screen_.print_line("Redo from start");
    return answers;
}

double Keyboard::prompt_number(std::string_view prompt, NumberKind kind) {
    const NumberKind kinds[] = {kind};
    return prompt_numbers(prompt, kinds).front().number;
}

std::string Keyboard::prompt_text(std::string_view prompt) {
    const NumberKind kinds[] = {NumberKind::Text};
    return std::move(prompt_numbers(prompt, kinds).front().text);
}

std::string Keyboard::poll_key() {
    if (source_ != nullptr) source_->pump();
    if (!has_key()) return {};
    const Key key = pop();
    if (key.kind == Key::Char) return std::string(1, key.ch);
    std::string two(2, '\0');
    two[1] = static_cast<char>(key.kind == Key::Function ? scan_code_of_function_key(key.code)
                                                         : key.code);
    return two;
}

void Keyboard::beep() {
    if (beeper_) beeper_();
}

}  // namespace orbiline
