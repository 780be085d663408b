// The headless host: no window, no sound, the real clock. Keys come only from the key script.
#pragma once
#include "platform/host.h"

namespace orbiline {

class HeadlessHost : public Host {
  public:
    bool poll_key(Key&) override { return false; }
    bool silent() const override { return true; }
    void wait(int timeout_ms) override;
    void beep() override { ++beeps_; }
    ClockReading clock() override;
    std::int64_t monotonic_ms() override;
    bool interactive() const override { return false; }
    int beeps() const { return beeps_; }

  private:
    int beeps_ = 0;
};

// The system clock as a ClockReading (local time, hundredths of a second).
ClockReading system_clock_reading();
std::int64_t system_monotonic_ms();

}  // namespace orbiline
