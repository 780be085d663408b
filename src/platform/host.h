// The machine as the program sees it: a place to present the canvas, key presses, a beep and
// the clock. Implementations: the SDL window, the headless runner, the web server beside either,
// and the tests' fake.
#pragma once
#include <cstdint>

#include "canvas/screen.h"

namespace orbiline {

struct FixReport;  // sources/fix_report.h

// One key press. Char keys carry their character (Enter 13, Backspace 8, Esc 27); function keys
// F1..F12 carry their number; other special keys (arrows) carry their PC scan code.
struct Key {
    enum Kind : std::uint8_t { Char, Function, Special, Close };
    Kind kind = Char;
    char ch = 0;
    int code = 0;
    static Key character(char c) { return {Char, c, 0}; }
    static Key function(int n) { return {Function, 0, n}; }
    static Key special(int scan) { return {Special, 0, scan}; }
    static Key close() { return {Close, 0, 0}; }  // the window was closed
    bool operator==(const Key&) const = default;
};

// Scan codes of the keys that reach poll_key as two characters, the first of code 0.
int scan_code_of_function_key(int n);  // F1 59 .. F10 68, F11 133, F12 134
constexpr int kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;

struct ClockReading {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The time of day of a reading as a 32-bit real of seconds since midnight, with hundredths.
inline float seconds_since_midnight(const ClockReading& c) {
    const long hundredths = ((c.hour * 60L + c.minute) * 60L + c.second) * 100L + c.hundredths;
    return static_cast<float>(hundredths / 100.0);
}

class Host {
  public:
    virtual ~Host() = default;
    // Shows the canvas. Called often; a front end presents at most once per display refresh.
    virtual void present(const Screen& screen) { (void)screen; }
    // The next key press that arrived, if any; never waits.
    virtual bool poll_key(Key& key) = 0;
    // Sleeps up to timeout_ms, or less when a key press arrives.
    virtual void wait(int timeout_ms) = 0;
    virtual void beep() = 0;
    virtual ClockReading clock() = 0;
    virtual std::int64_t monotonic_ms() = 0;
    // False for headless and test hosts: keys come only from the key script, so a prompt that
    // waits with the script used up would wait for ever.
    virtual bool interactive() const = 0;
    // For a host that is not interactive: whether it still holds key presses for later.
    virtual bool keys_pending() const { return false; }
    // True for a host whose present and poll_key never do anything (it shows nothing and has
    // no keys of its own), so the program need not call them.
    virtual bool silent() const { return false; }
    // How many of the program's check points may pass before the host is served again: 1 serves
    // it at every one. A host whose keys and frames are fine a few microseconds late (a window)
    // says more, since a sentence passes about twenty check points.
    virtual int check_points_per_service() const { return 1; }
    // True for a host that shows the fix beside the screen (the web server's GET /fix): each fix
    // update then hands it show_fix, with wgs84 false when the position is in another datum.
    // A fix that must first be converted (a receiver sentence) may be declined while the last
    // one is fresh: a fast replay then converts only the fixes that will be seen.
    virtual bool wants_fix(bool needs_conversion) const {
        (void)needs_conversion;
        return false;
    }
    virtual void show_fix(const FixReport& fix, bool wgs84) {
        (void)fix;
        (void)wgs84;
    }
};

}  // namespace orbiline
