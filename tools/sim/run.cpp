/*
 * Plays the journey out through a port, one sentence per fix, at a timed pace if the port is paced
 * and without waiting otherwise. Each round of the main loop looks for a command, sends fix i and,
 * on a paced port, waits until the next fix is due while still reading commands. Due times are
 * counted from a base moment, not from the sentence before, so small delays do not add up. An
 * unplugging starts at a sentence index; on a paced port it ends by the clock, during a wait.
 */
#include "sim/run.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "sim/command.h"

namespace orbiline::sim {

namespace {

using Clock = std::chrono::steady_clock;

class Loop {
  public:
    // A speed of 2 with 5 fixes a second makes the interval 1 / 2 / 5 = 0.1 s; a speed of 0 or
    // less counts as 1.
    Loop(Receiver& receiver, const StreamSettings& stream, Port& port, const RunPlan& plan,
         const ReplugHook& on_replug)
        : receiver_(receiver),
          stream_(stream),
          port_(port),
          plan_(plan),
          on_replug_(on_replug),
          interval_(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
              1.0 / (plan.speed > 0 ? plan.speed : 1) / std::max(1, plan.rate_hz)))) {}

    int go() {
        if (plan_.wait_command && port_.paced()) wait_for_command();
        // Taken after the wait for a command, or the first sentences would already be overdue.
        base_ = Clock::now();
        const std::size_t rate = static_cast<std::size_t>(std::max(1, plan_.rate_hz));
        for (std::size_t i = 0; i < plan_.count && i < receiver_.length() * rate; ++i) {
            take_commands(0);
            if (!send(i)) return 1;
            if (port_.paced()) pace(i);
        }
        if (plan_.end_mark && !port_.write("\x1a")) return 1;
        port_.drain();
        return 0;
    }

  private:
    // The range is half open: a burst of 5 at 60 covers sentences 60 to 64.
    bool in_burst(std::size_t i) const {
        return plan_.burst > 0 && i >= plan_.burst_at && i < plan_.burst_at + plan_.burst;
    }

    bool send(std::size_t i) {
        unplug_if_due(i);
        // Computed even when nothing will be written, since Receiver::epoch must be asked for each
        // second in turn.
        const Epoch e = epoch(i);
        if (unplugged_) return true;  // the receiver keeps running; nothing reaches the line
        if (!port_.paced() && skipped_ > 0) return --skipped_, true;
        port_.set_burst(in_burst(i));
        return port_.write(stream_bytes(stream_, e, i));
    }

    // Fix i: a new second of the journey every rate_hz fixes, the ticks between moving on.
    Epoch epoch(std::size_t i) {
        // At 5 fixes a second, fix 12 is tick 2 of second 2, whose epoch was stored at fix 10.
        const std::size_t rate = static_cast<std::size_t>(std::max(1, plan_.rate_hz));
        if (i % rate == 0) second_ = receiver_.epoch(i / rate);
        return receiver_.tick(second_, i / rate, static_cast<int>(i % rate), plan_.rate_hz);
    }

    void unplug_if_due(std::size_t i) {
        if (plan_.unplug_seconds <= 0 || i != plan_.unplug_at) return;
        // An outage of 2.5 s at 2 fixes a second drops 5 sentences, this one included.
        if (!port_.paced()) {
            // A recording simply misses the seconds the adapter was out.
            skipped_ = static_cast<std::size_t>(
                std::lround(plan_.unplug_seconds * std::max(1, plan_.rate_hz)));
            return;
        }
        port_.unplug();
        unplugged_ = true;
        plug_back_at_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(plan_.unplug_seconds));
    }

    void plug_back_if_due() {
        if (!unplugged_ || Clock::now() < plug_back_at_) return;
        unplugged_ = false;
        if (port_.replug() && on_replug_) on_replug_();
    }

    // Waits until the next sentence is due, reading commands meanwhile.
    void pace(std::size_t i) {
        if (in_burst(i)) {
            if (in_burst(i + 1)) return;
            // After a burst the receiver's pace starts again from now.
            base_ = Clock::now();
            // The burst's last sentence becomes the new origin, so the next is due one interval
            // from now. On the old timetable the line would stay silent for about as long as the
            // burst had saved.
            base_index_ = i;
        }
        const auto due = base_ + interval_ * static_cast<long>(i + 1 - base_index_);
        for (auto now = Clock::now(); now < due; now = Clock::now()) {
            plug_back_if_due();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            // The count is cut to whole milliseconds; adding 1 avoids zero timeouts, and so a busy
            // loop, in the last millisecond.
            take_commands(static_cast<int>(left.count()) + 1);
        }
        // Covers a due time that had already passed, when the loop body did not run.
        plug_back_if_due();
    }

    void wait_for_command() {
        for (;;) {
            if (const auto letter = commands_.feed(port_.read(100))) {
                receiver_.command(*letter);
                return;
            }
        }
    }

    void take_commands(int timeout_ms) {
        if (const auto letter = commands_.feed(port_.read(timeout_ms))) receiver_.command(*letter);
    }

    Receiver& receiver_;
    const StreamSettings& stream_;
    Port& port_;
    const RunPlan& plan_;
    // A defaulted hook is a temporary that lives until the call to run ends, longer than the Loop.
    const ReplugHook& on_replug_;
    Clock::duration interval_;
    Clock::time_point base_;
    std::size_t base_index_ = 0;  // the sentence sent at base_
    CommandReader commands_;
    bool unplugged_ = false;
    Clock::time_point plug_back_at_;
    std::size_t skipped_ = 0;
    Epoch second_;  // the epoch of the current second
};

}  // namespace

int run(Receiver& receiver, const StreamSettings& stream, Port& port, const RunPlan& plan,
        const ReplugHook& on_replug) {
    return Loop(receiver, stream, port, plan, on_replug).go();
}

}  // namespace orbiline::sim
