// The serial line's error marks, taken apart again. With PARMRK the terminal driver hands a
// character received with a parity or framing error as 0377 0 c, a break as 0377 0 0, and a real
// 0377 as 0377 0377. MarkDecoder turns that stream back into the characters received, drops the
// damaged ones and says whether a mark was seen; a sequence split between two reads is joined.
#pragma once
#include <cstddef>

namespace orbiline {

class MarkDecoder {
  public:
    // Decodes n bytes of in into out, which has room for n + 1 (a 0377 held over from the last
    // call may come out now); returns the count written. Sets line_error when a mark was seen.
    std::size_t decode(const unsigned char* in, std::size_t n, char* out, bool& line_error) {
        std::size_t k = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char b = in[i];
            if (state_ == State::Plain && b == kMark) {
                state_ = State::Escape;
            } else if (state_ == State::Escape && b == 0) {
                state_ = State::Damaged;
            } else if (state_ == State::Damaged) {
                line_error = true;  // b is the damaged character (0 for a break): dropped
                state_ = State::Plain;
            } else {
                if (state_ == State::Escape && b != kMark) out[k++] = static_cast<char>(kMark);
                out[k++] = static_cast<char>(b);
                state_ = State::Plain;
            }
        }
        return k;
    }
    void reset() { state_ = State::Plain; }

  private:
    static constexpr unsigned char kMark = 0377;
    enum class State { Plain, Escape, Damaged };
    State state_ = State::Plain;
};

}  // namespace orbiline
