/*
 * Steps the gpsd link until it yields a line, then serves that line as channel input. peek()
 * fetches into held_ and returns the part after taken_, which consume() moves forward. The next
 * line is fetched only when the held one is used up, and link changes are told along the way.
 */
#include "sources/gpsd_channel.h"

#include <chrono>
#include <string>

#include "base/errors.h"
#include "sources/gpsd_library.h"

namespace orbiline {

namespace {

constexpr int kHookIntervalMs = 15;

std::int64_t monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class GpsdChannel : public ChannelImpl {
  public:
    GpsdChannel(GpsdAddress address, std::function<void(GpsdLink)> on_link)
        : link_(std::move(address)), on_link_(std::move(on_link)) {
        // Room for the longest line and its CR LF, 20482 characters, so that peek() need not grow
        // it.
        held_.reserve(GpsdDecoder::kMaxLineChars + 2);
    }

    bool readable() const override { return true; }
    bool writable() const override { return false; }
    // As on the serial line, the LF after a line's CR is left for the reception step.
    bool line_end_takes_lf() const override { return false; }

    std::string_view peek(const WaitHook& hook) override {
        while (taken_ >= held_.size()) {
            // Reached only once the held line is used up: its rest can still be read after
            // close().
            if (closed_) return {};
            const auto line = link_.next_line(monotonic_ms(), kHookIntervalMs);
            // Comes before the hook, so on_link has heard of a change when the hook runs.
            tell_link();
            if (line) {
                held_.assign(*line);
                // Even an empty line now holds 2 characters, which ends the loop.
                held_ += "\r\n";
                taken_ = 0;
            } else if (hook && hook() == WaitAnswer::give_up) {
                return {};
            }
        }
        return std::string_view(held_).substr(taken_);
    }
    void consume(std::size_t count) override { taken_ += count; }
    void write(std::string_view, bool) override { throw ChannelError(52); }
    void close() override { closed_ = true; }

  private:
    void tell_link() {
        if (link_.link() == told_) return;
        told_ = link_.link();
        if (on_link_) on_link_(told_);
    }

    GpsdConnection link_;
    std::function<void(GpsdLink)> on_link_;
    GpsdLink told_ = GpsdLink::waiting;
    std::string held_;
    std::size_t taken_ = 0;
    bool closed_ = false;
};

}  // namespace

std::unique_ptr<ChannelImpl> open_gpsd_channel(GpsdAddress address,
                                               std::function<void(GpsdLink)> on_link) {
    gpsd_library();  // now, so that a missing libgps is said at once, not once gpsd answers
    return std::make_unique<GpsdChannel>(std::move(address), std::move(on_link));
}

}  // namespace orbiline
