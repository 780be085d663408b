// What the program's thread and the web server's network thread hand each other, and nothing
// else: the latest canvas (with the time of the fix update it shows), the latest fix in brief,
// and the keys pressed in the pages. The program's side writes the canvas and the fix and takes
// the keys; the network side reads the canvas and the fix and puts the keys. Every call holds
// the lock only for a copy of fixed size: neither side ever waits for the other's work, and
// nothing here allocates after construction.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/host.h"
#include "canvas/screen.h"

namespace orbiline {

// The canvas as the pages show it.
struct WebFrame {
    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> plane{};
    std::uint64_t number = 0;  // counts the frames handed over; 0: none yet
    double fix_stamp_ms = 0;   // wall clock (ms since 1970) of the fix update shown; 0: none
    std::uint8_t cursor_row = 0, cursor_col = 0;  // a prompt's input cursor; row 0: none
};

enum class WebFixKind : std::uint8_t { unknown, none, two_d, three_d };

// The latest fix in the units of the world: what GET /fix gives.
struct WebFix {
    bool shown = false;  // false before the first fix update
    bool has_time = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    bool has_position = false;  // a WGS-84 position
    double lat_deg = 0, lon_deg = 0;
    bool has_height = false, has_speed = false, has_course = false;
    double height_m = 0, speed_mps = 0, course_deg = 0;
    WebFixKind kind = WebFixKind::unknown;
    bool has_used = false;
    int satellites_used = 0;
    int satellites_in_view = 0;
};

class WebShared {
  public:
    static constexpr int kKeyQueueSize = 256;

    // The program's side.
    void put_frame(const std::uint8_t* plane, int cursor_row, int cursor_col);
    void put_fix(const WebFix& fix, double stamp_ms);
    // The next key a page pressed, if any; never waits.
    bool take_key(Key& key);
    bool keys_waiting() const { return keys_waiting_.load(std::memory_order_relaxed) > 0; }
    // Waits up to timeout_ms for a key.
    void wait_for_key(int timeout_ms);

    // The network side.
    // Copies the frame into `into` when it is newer than into.number; false when it is not.
    bool get_frame(WebFrame& into) const;
    WebFix get_fix() const;
    // A full queue drops the key, as a full keyboard buffer would.
    void put_key(const Key& key);

  private:
    mutable std::mutex mutex_;
    std::condition_variable key_arrived_;
    WebFrame frame_;
    WebFix fix_;
    double fix_stamp_ms_ = 0;
    std::array<Key, kKeyQueueSize> keys_{};
    int key_head_ = 0, key_count_ = 0;
    std::atomic<int> keys_waiting_{0};  // key_count_, read without the lock
};

}  // namespace orbiline
