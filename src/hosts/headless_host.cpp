/*
 * Reads the system clocks and sleeps for the windowless host; the window host shares the two free
 * clock functions.
 */
#include "hosts/headless_host.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace orbiline {

ClockReading system_clock_reading() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    // Cut to hundredths, not rounded: 12987 ms leaves 987, which gives 98.
    const auto centis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    return {tm.tm_year + 1900, tm.tm_mon + 1,           tm.tm_mday, tm.tm_hour, tm.tm_min,
            tm.tm_sec,         static_cast<int>(centis)};
}

std::int64_t system_monotonic_ms() {
    using namespace std::chrono;
    // Setting the wall clock does not move steady_clock, so differences between readings stay
    // valid.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sleeps the whole timeout, since no key can arrive to end it early.
void HeadlessHost::wait(int timeout_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
}

ClockReading HeadlessHost::clock() {
    return system_clock_reading();
}

std::int64_t HeadlessHost::monotonic_ms() {
    return system_monotonic_ms();
}

}  // namespace orbiline
