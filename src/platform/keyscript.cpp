/*
 * Turns script text into a list of steps, then plays that list back against a sentence count and a
 * clock. KeyScript::parse walks the text once, handing quoted text to quoted_steps and every other
 * word to word_step; a bad token leaves as an exception, so a half-read script is never returned.
 * deliver_due keeps its place in the list between calls, and a step that is not due holds back
 * everything behind it.
 */
#include "platform/keyscript.h"

#include <charconv>
#include <optional>
#include <system_error>

namespace orbiline {

namespace {

using Step = KeyScript::Step;

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

Step press(const Key& key) {
    return {Step::Press, key, 0};
}

// A count of digits only, no sign.
std::optional<std::int64_t> count_of(std::string_view digits) {
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars takes a minus sign, so it is refused here; "12x" stops short of the end, and a
    // number too large for 64 bits sets ec.
    if (digits.empty() || digits.front() == '-' || result.ec != std::errc() ||
        result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

// F1..F10, no leading zero.
std::optional<int> function_key_of(std::string_view word) {
    // "F0" and "F01" fail on the second character, "F11" on the range below. A lone "f" is too
    // short and ends up as a typed character in word_step.
    if (word.size() < 2 || lower(word[0]) != 'f' || word[1] == '0') return std::nullopt;
    const std::optional<std::int64_t> n = count_of(word.substr(1));
    if (!n || *n < 1 || *n > 10) return std::nullopt;
    return static_cast<int>(*n);
}

// at:N or wait:MS.
std::optional<Step> timing_of(std::string_view word) {
    const struct {
        std::string_view prefix;
        Step::Kind kind;
    } timings[] = {{"at:", Step::AtSentence}, {"wait:", Step::WaitMs}};
    for (const auto& t : timings) {
        if (word.size() < t.prefix.size() || !same_word(word.substr(0, t.prefix.size()), t.prefix))
            continue;
        const std::optional<std::int64_t> n = count_of(word.substr(t.prefix.size()));
        // "wait:" or "at:x" has no count; word_step then finds more than one character and throws.
        if (!n) return std::nullopt;
        return Step{t.kind, {}, *n};
    }
    return std::nullopt;
}

Step word_step(std::string_view word) {
    const struct {
        std::string_view name;
        char ch;
    } named[] = {{"enter", '\r'}, {"backspace", '\b'}, {"esc", '\x1b'}};
    for (const auto& k : named)
        if (same_word(word, k.name)) return press(Key::character(k.ch));
    if (const std::optional<int> n = function_key_of(word)) return press(Key::function(*n));
    if (const std::optional<Step> timing = timing_of(word)) return *timing;
    if (word.size() == 1) return press(Key::character(word[0]));
    throw KeyScriptError(std::string(word));
}

// A quoted text starting at the opening quote: each character a press. Returns the position
// after the closing quote.
std::size_t quoted_steps(std::string_view text, std::size_t at, std::vector<Step>& steps) {
    const std::size_t start = at++;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        // The backslash is skipped only before a quote or another backslash, so "a\"b" gives the
        // presses a, quote, b and the inner quote does not end the text.
        if (c == '\\' && at < text.size() && (text[at] == '"' || text[at] == '\\')) c = text[at++];
        steps.push_back(press(Key::character(c)));
    }
    if (at >= text.size()) throw KeyScriptError(std::string(text.substr(start)));
    ++at;  // the closing quote
    if (at < text.size() && !is_space(text[at])) {
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end])) ++end;
        throw KeyScriptError(std::string(text.substr(start, end - start)));
    }
    return at;
}

}  // namespace

KeyScript KeyScript::parse(std::string_view text) {
    KeyScript script;
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && is_space(text[at])) ++at;
        if (at >= text.size()) return script;
        if (text[at] == '"') {
            at = quoted_steps(text, at, script.steps_);
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end])) ++end;
        script.steps_.push_back(word_step(text.substr(at, end - at)));
        at = end;
    }
}

void KeyScript::deliver_due(std::int64_t sentences_handled, std::int64_t now_ms,
                            const std::function<void(const Key&)>& push) {
    if (last_delivery_ms_ < 0) last_delivery_ms_ = now_ms;
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        if (step.kind == Step::AtSentence && sentences_handled < step.value) return;
        // With wait:500 after a press delivered at 1000, this lets go at 1500. Time is counted
        // from the last step passed, at: steps included.
        if (step.kind == Step::WaitMs && now_ms - last_delivery_ms_ < step.value) return;
        // Moved on before push runs, so a push that throws or calls back in does not deliver the
        // same key twice.
        ++next_;
        last_delivery_ms_ = now_ms;
        if (step.kind == Step::Press) push(step.key);
    }
}

}  // namespace orbiline
