/*
 * Plays keyboard and clock for tests, with time that moves only when told to.
 */
#include "support/fake_host.h"

namespace orbiline {

bool FakeHost::poll_key(Key& key) {
    // Only the front key is looked at, so a key due earlier but queued later waits behind it.
    if (keys.empty() || keys.front().due_ms > now_ms) return false;
    key = keys.front().key;
    keys.pop_front();
    return true;
}

void FakeHost::wait(int timeout_ms) {
    now_ms += timeout_ms;
    long centis =
        (((clock_reading.hour * 60L + clock_reading.minute) * 60L + clock_reading.second) * 100L) +
        clock_reading.hundredths + timeout_ms / 10;
    // A day is 8640000 hundredths: 23:59:59.50 plus 1000 ms makes 8640050, which becomes
    // 00:00:00.50 on the next day.
    if (centis >= 8640000L) {
        centis -= 8640000L;
        ++clock_reading.day;
    }
    clock_reading.hundredths = static_cast<int>(centis % 100);
    clock_reading.second = static_cast<int>(centis / 100 % 60);
    clock_reading.minute = static_cast<int>(centis / 6000 % 60);
    clock_reading.hour = static_cast<int>(centis / 360000);
}

void FakeHost::type_after(std::int64_t delay_ms, std::string_view text) {
    for (char c : text) press(c == '\n' ? Key::character('\r') : Key::character(c), delay_ms);
}

void FakeHost::set_time(int hour, int minute, int second, int hundredths) {
    clock_reading.hour = hour;
    clock_reading.minute = minute;
    clock_reading.second = second;
    clock_reading.hundredths = hundredths;
}

}  // namespace orbiline
