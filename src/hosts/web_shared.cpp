/*
 * Passes frames, fixes and keys between two threads by copying them under one mutex. put_frame
 * raises the frame number, which get_frame compares with the reader's copy to skip an unchanged
 * canvas. Keys go through a ring: put_key adds at the tail and wakes wait_for_key, take_key
 * removes at the head.
 */
#include "hosts/web_shared.h"

#include <chrono>
#include <cstring>

namespace orbiline {

void WebShared::put_frame(const std::uint8_t* plane, int cursor_row, int cursor_col) {
    std::lock_guard lock(mutex_);
    std::memcpy(frame_.plane.data(), plane, frame_.plane.size());
    ++frame_.number;
    // Stamp of the last put_fix, so put_fix must come before the frame that shows its fix.
    frame_.fix_stamp_ms = fix_stamp_ms_;
    frame_.cursor_row = static_cast<std::uint8_t>(cursor_row);
    frame_.cursor_col = static_cast<std::uint8_t>(cursor_col);
}

void WebShared::put_fix(const WebFix& fix, double stamp_ms) {
    std::lock_guard lock(mutex_);
    fix_ = fix;
    fix_stamp_ms_ = stamp_ms;
}

bool WebShared::take_key(Key& key) {
    // An unlocked hint that spares the mutex; key_count_ under the lock decides.
    if (keys_waiting_.load(std::memory_order_relaxed) == 0) return false;
    std::lock_guard lock(mutex_);
    if (key_count_ == 0) return false;
    key = keys_[static_cast<std::size_t>(key_head_)];
    key_head_ = (key_head_ + 1) % kKeyQueueSize;
    keys_waiting_.store(--key_count_, std::memory_order_relaxed);
    return true;
}

void WebShared::wait_for_key(int timeout_ms) {
    std::unique_lock lock(mutex_);
    key_arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms),
                          [this] { return key_count_ > 0; });
}

bool WebShared::get_frame(WebFrame& into) const {
    std::lock_guard lock(mutex_);
    if (frame_.number == into.number) return false;
    into = frame_;
    return true;
}

WebFix WebShared::get_fix() const {
    std::lock_guard lock(mutex_);
    return fix_;
}

void WebShared::put_key(const Key& key) {
    {
        std::lock_guard lock(mutex_);
        if (key_count_ == kKeyQueueSize) return;
        // With head 250 and 10 keys waiting the tail is (250 + 10) % 256 = 4.
        keys_[static_cast<std::size_t>((key_head_ + key_count_) % kKeyQueueSize)] = key;
        keys_waiting_.store(++key_count_, std::memory_order_relaxed);
    }
    key_arrived_.notify_one();
}

}  // namespace orbiline
