#include "support/fake_host.h"

namespace orbiline {

bool FakeHost::poll_key(Key& key) {
    if (keys.empty()) return false;
    key = keys.front();
    keys.pop_front();
    return true;
}

void FakeHost::type(std::string_view text) {
    for (char c : text) keys.push_back(c == '\n' ? Key::character('\r') : Key::character(c));
}

void FakeHost::set_time(int hour, int minute, int second, int hundredths) {
    clock_reading.hour = hour;
    clock_reading.minute = minute;
    clock_reading.second = second;
    clock_reading.hundredths = hundredths;
}

}  // namespace orbiline
