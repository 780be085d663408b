// The tests' host: keys pushed by the test (at once or after a delay), a clock the test sets,
// a beep counter. Waiting advances the clock instead of sleeping.
#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/host.h"

namespace orbiline {

class FakeHost : public Host {
  public:
    bool poll_key(Key& key) override;
    // Advances the monotonic clock and the time of day by timeout_ms.
    void wait(int timeout_ms) override;
    void beep() override { ++beeps; }
    ClockReading clock() override { return clock_reading; }
    std::int64_t monotonic_ms() override { return now_ms; }
    bool interactive() const override { return false; }
    void present(const Screen&) override { ++presents; }
    bool keys_pending() const override { return !keys.empty(); }

    // Queue keys as a user would press them; a carriage return or '\n' is Enter.
    void type(std::string_view text) { type_after(0, text); }
    // The same, arriving delay_ms after now.
    void type_after(std::int64_t delay_ms, std::string_view text);
    void press(const Key& key, std::int64_t delay_ms = 0) {
        keys.push_back({now_ms + delay_ms, key});
    }
    // Sets the time of day (the date stays 15 January 1993 unless changed).
    void set_time(int hour, int minute, int second, int hundredths = 0);
    bool keys_left() const { return !keys.empty(); }

    struct TimedKey {
        std::int64_t due_ms;
        Key key;
    };
    std::deque<TimedKey> keys;
    ClockReading clock_reading{1993, 1, 15, 12, 0, 0, 0};
    std::int64_t now_ms = 0;
    int beeps = 0;
    int presents = 0;
};

}  // namespace orbiline
