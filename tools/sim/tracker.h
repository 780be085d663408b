// The receiver's eight channels. Each second the tracker looks at the sky: a free channel takes
// the highest satellite above the mask that no channel has; it searches (A "SCAN") for a few
// seconds, locks (B "LOCK") and then is used for the fix (F "in USE") once its data is
// complete; after a cold start that takes until the first-fix time. A satellite that sinks
// below the mask is held (D "HOLD") for a moment and then let go. A channel with nothing to
// track above the mask waits for a rising satellite (C "Will") or searches through the
// satellite numbers. One satellite of the constellation, chosen by the seed, is flagged
// unhealthy (E "HELTH") and never used. The signal level grows with elevation.
#pragma once
#include <array>
#include <cstdint>

#include "sim/constellation.h"
#include "sim/geo.h"

namespace orbiline::sim {

constexpr int kChannels = 8;
constexpr double kElevationMask = 5.0;  // degrees

enum class ChannelState : char {
    Scan = 'A',
    Lock = 'B',
    Will = 'C',
    Hold = 'D',
    Health = 'E',
    InUse = 'F',
};

struct ChannelReport {
    int prn = 1;      // 1..24
    LookAngles look;  // 0, 0 while searching blind
    ChannelState state = ChannelState::Scan;
    int level = 1;  // 1..26
};

using Sky = std::array<LookAngles, kSatellites>;  // index prn - 1

class Tracker {
  public:
    Tracker(std::uint64_t seed, double first_fix_seconds);
    // t: seconds since the receiver was switched on; called once a second, t increasing.
    void update(double t, const Sky& sky);
    const std::array<ChannelReport, kChannels>& channels() const { return reports_; }
    int unhealthy_prn() const { return unhealthy_; }

  private:
    struct Slot {
        int prn = 0;           // 0: nothing assigned
        bool waiting = false;  // assigned before rising
        double scan_until = 0, lock_until = 0;
        double lost_at = -1;
    };

    void drop_lost(double t, const Sky& sky);
    void assign_free(double t, const Sky& sky);
    bool assigned(int prn) const;
    void start(Slot& slot, int prn, double t);
    ChannelReport report(const Slot& slot, int index, double t, const Sky& sky) const;
    int level_for(const Slot& slot, double t, double elevation) const;

    std::uint64_t seed_;
    double first_fix_;
    int unhealthy_;
    int cold_started_ = 0;  // satellites taken before the first fix
    std::array<Slot, kChannels> slots_{};
    std::array<ChannelReport, kChannels> reports_{};
    Sky previous_{};
    bool have_previous_ = false;
};

}  // namespace orbiline::sim
