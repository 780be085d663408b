/*
 * Turns function key numbers into scan codes; the key events and keyboard calls here store
 * nothing, so presses are dropped and prompts return at once.
 */
#include "console/keyboard.h"

namespace orbiline {

// Two ranges with a gap: keys 1 to 10 give 59 to 68, then 11 gives 133 and 12 gives 134.
int scan_code_of_function_key(int n) {
    return n <= 10 ? 58 + n : 122 + n;
}
void KeyEvents::set_soft_key(int, std::string_view) {}
std::string_view KeyEvents::soft_key(int) const {
    return {};
}
void KeyEvents::on_key(int, std::function<void()>) {}
void KeyEvents::arm(int) {}
void KeyEvents::hold(int) {}
void KeyEvents::disarm(int) {}
KeyEvents::State KeyEvents::state(int) const {
    return State::Disarmed;
}
bool KeyEvents::pending(int) const {
    return false;
}
bool KeyEvents::press(int) {
    return false;
}
void KeyEvents::check() {}
void Keyboard::push(const Key&) {}
std::string Keyboard::prompt_line(std::string_view) {
    return {};
}
// The result is empty whatever the number of kinds, so check its size before indexing.
std::vector<Keyboard::Answer> Keyboard::prompt_numbers(std::string_view,
                                                       std::span<const NumberKind>) {
    return {};
}
double Keyboard::prompt_number(std::string_view, NumberKind) {
    return 0;
}
std::string Keyboard::prompt_text(std::string_view) {
    return {};
}
std::string Keyboard::poll_key() {
    return {};
}
void Keyboard::beep() {}

}  // namespace orbiline
