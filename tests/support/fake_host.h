// The tests' host: keys pushed by the test, a clock the test sets, a beep counter. Waiting
// advances the clock instead of sleeping.
#pragma once
#include <deque>
#include <string_view>

#include "console/host.h"

namespace orbiline {

class FakeHost : public Host {
  public:
    bool poll_key(Key& key) override;
    void wait(int timeout_ms) override { now_ms += timeout_ms; }
    void beep() override { ++beeps; }
    ClockReading clock() override { return clock_reading; }
    std::int64_t monotonic_ms() override { return now_ms; }
    bool interactive() const override { return false; }
    void present(const Screen&) override { ++presents; }

    // Queue keys as a user would press them.
    void type(std::string_view text);
    void press(const Key& key) { keys.push_back(key); }
    // Sets the clock to a time of day on 15 January 1993.
    void set_time(int hour, int minute, int second, int hundredths = 0);

    std::deque<Key> keys;
    ClockReading clock_reading{1993, 1, 15, 12, 0, 0, 0};
    std::int64_t now_ms = 0;
    int beeps = 0;
    int presents = 0;
};

}  // namespace orbiline
