// Whether a text is one whole JSON object and nothing else, by simdjson's full validation: the
// syntax, the numbers, the UTF-8, and no second value or other text after it. libgps's reader
// stores what it read before a fault and does not say that it met one, so a line is checked
// here before libgps reads it. The check allocates once, when made; checking allocates nothing.
#pragma once
#include <cstddef>
#include <memory>

namespace orbiline {

class JsonObjectCheck {
  public:
    // The bytes that must be readable after the text's end (their values do not matter).
    static constexpr std::size_t kPadding = 64;

    explicit JsonObjectCheck(std::size_t max_chars);
    ~JsonObjectCheck();
    JsonObjectCheck(JsonObjectCheck&&) noexcept;
    JsonObjectCheck& operator=(JsonObjectCheck&&) noexcept;

    // text[0, size + kPadding) must be readable; size at most max_chars.
    bool is_one_object(const char* text, std::size_t size);

  private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace orbiline
