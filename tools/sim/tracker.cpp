/*
 * Keeps the receiver's channels on satellites as they rise and set. Each update first frees or
 * restarts channels by the new elevations, then fills the free ones, and writes the reports last,
 * so they show the outcome of both steps. Scanning, locking and use are not stored as states but
 * follow from comparing t with the times in the slot. Random values are hashed from the seed, the
 * satellite and the time, so the order of calls does not affect them.
 */
#include "sim/tracker.h"

#include <algorithm>
#include <cmath>

#include "sim/rng.h"

namespace orbiline::sim {

namespace {
constexpr double kHoldSeconds = 4;  // a lost satellite stays on its channel this long
constexpr double kRisingFrom = -3;  // degrees: a channel may wait for a satellite from here
constexpr int kSearchDwell = 4;     // seconds per satellite number while searching blind
}  // namespace

// The seed also picks the one satellite that stays unhealthy for the tracker's whole life.
Tracker::Tracker(std::uint64_t seed, double first_fix_seconds)
    : seed_(seed),
      first_fix_(first_fix_seconds),
      unhealthy_(static_cast<int>(mix(seed, 0xBAD) % kSatellites) + 1) {}

bool Tracker::assigned(int prn) const {
    return std::any_of(slots_.begin(), slots_.end(), [prn](const Slot& s) { return s.prn == prn; });
}

void Tracker::start(Slot& slot, int prn, double t) {
    Rng rng(mix(seed_, static_cast<std::uint64_t>(prn), static_cast<std::uint64_t>(t)));
    // Clears the waiting and lost marks as well. prn is a copy, so callers may pass slot.prn.
    slot = Slot{};
    slot.prn = prn;
    slot.scan_until = t + rng.between(2, 5);
    // Without the cold-start rule below, a satellite is usable 5 to 11 s after t.
    slot.lock_until = slot.scan_until + rng.between(3, 6);
    // With first_fix_ at 20 the first three get 20, the fourth 21 and the fifth 22, unless their
    // own lock time is later.
    if (t < first_fix_) {
        // Cold start: the first three become usable together at the first-fix time, the others
        // a second apart after it.
        slot.lock_until = std::max(slot.lock_until, first_fix_ + std::max(0, cold_started_ - 2));
        ++cold_started_;
    }
}

void Tracker::drop_lost(double t, const Sky& sky) {
    for (Slot& slot : slots_) {
        if (slot.prn == 0) continue;
        const double el = sky[slot.prn - 1].elevation_deg;
        if (slot.waiting) {
            if (el >= kElevationMask)
                start(slot, slot.prn, t);
            else if (el < kRisingFrom)
                slot = Slot{};
        } else if (el < kElevationMask) {
            // A negative lost_at means not lost. With an update each second, a satellite lost at
            // 100 is held through 103 and its channel freed at 104.
            if (slot.lost_at < 0)
                slot.lost_at = t;
            else if (t - slot.lost_at >= kHoldSeconds)
                slot = Slot{};
        } else if (slot.lost_at >= 0) {
            // Back above the mask within the hold time, the satellite still has to be scanned and
            // locked afresh.
            start(slot, slot.prn, t);
        }
    }
}

void Tracker::assign_free(double t, const Sky& sky) {
    std::array<int, kSatellites> order{};
    for (int i = 0; i < kSatellites; ++i) order[i] = i + 1;
    // Highest first, so satellites above the mask are taken before rising ones below it; ties keep
    // the lower number first.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sky[a - 1].elevation_deg > sky[b - 1].elevation_deg;
    });
    for (Slot& slot : slots_) {
        if (slot.prn != 0) continue;
        for (int prn : order) {
            const double el = sky[prn - 1].elevation_deg;
            if (assigned(prn)) continue;
            if (el >= kElevationMask) {
                start(slot, prn, t);
                break;
            }
            // The first update has no earlier sky to compare with, so no channel starts waiting
            // then.
            const bool rising = have_previous_ && el > previous_[prn - 1].elevation_deg;
            if (el >= kRisingFrom && rising) {
                slot = Slot{};
                slot.prn = prn;
                slot.waiting = true;
                break;
            }
        }
    }
}

int Tracker::level_for(const Slot& slot, double t, double elevation) const {
    // Whole thirds of t go into the seed, so the jitter holds for three seconds at a time.
    Rng rng(mix(seed_, static_cast<std::uint64_t>(slot.prn), static_cast<std::uint64_t>(t / 3)));
    // At 30 degrees this is 6 + 9 = 15, give or take 1.
    const double level = 6 + 18 * std::sin(elevation * kDegrees) + rng.between(-1, 1);
    return std::clamp(static_cast<int>(std::lround(level)), 1, 26);
}

ChannelReport Tracker::report(const Slot& slot, int index, double t, const Sky& sky) const {
    ChannelReport r;
    // At t = 10 channel 2 begins at 10 / 4 + 2 * 5 = 12, satellite 13, and steps on past numbers
    // already assigned.
    if (slot.prn == 0) {
        // Searching blind: step through the satellite numbers no other channel has.
        int prn = (static_cast<int>(t) / kSearchDwell + index * 5) % kSatellites + 1;
        while (assigned(prn)) prn = prn % kSatellites + 1;
        r.prn = prn;
        return r;
    }
    r.prn = slot.prn;
    r.look = sky[slot.prn - 1];
    if (slot.waiting)
        r.state = ChannelState::Will;
    else if (slot.lost_at >= 0)
        r.state = ChannelState::Hold;
    else if (t < slot.scan_until)
        r.state = ChannelState::Scan, r.level = 2;
    else if (t < slot.lock_until)
        r.state = ChannelState::Lock;
    else
        r.state = slot.prn == unhealthy_ ? ChannelState::Health : ChannelState::InUse;
    if (r.state == ChannelState::Lock || r.state == ChannelState::Health ||
        r.state == ChannelState::InUse)
        r.level = level_for(slot, t, r.look.elevation_deg);
    return r;
}

void Tracker::update(double t, const Sky& sky) {
    drop_lost(t, sky);
    assign_free(t, sky);
    for (int i = 0; i < kChannels; ++i) reports_[i] = report(slots_[i], i, t, sky);
    // Saved last, because assign_free needs the sky of the update before.
    previous_ = sky;
    have_previous_ = true;
}

}  // namespace orbiline::sim
