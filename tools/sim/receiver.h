// The simulated receiver: for each second of the journey it looks at the constellation from
// the vehicle's position, runs its channels, and solves a fix from the satellites in use: 3-D
// with four or more (PDOP), 2-D with three (HDOP), none with fewer. The position it reports is
// in the datum set by the last command: WGS-84 for "A", the Tokyo datum otherwise (and before
// any command). On request it also tracks the other systems (GLONASS, Galileo, BeiDou) and uses
// them in the fix, loses its fix for a while (a tunnel: satellites in view, none used), and
// reports several fixes a second between the journey's seconds.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/clock.h"
#include "sim/dop.h"
#include "sim/gnss.h"
#include "sim/route.h"
#include "sim/tracker.h"

namespace orbiline::sim {

struct ReceiverSettings {
    std::int64_t start_utc = 0;  // UTC seconds of the first sentence
    std::uint64_t seed = 1;
    double first_fix_seconds = 20;
    GnssSet systems = kGpsOnly;  // GPS always; the others only for NMEA output
    double lose_fix_at_s = -1;   // seconds after switching on; below 0: never
    double lose_fix_s = 0;       // how long the fix stays lost
};

// What the receiver knows at one second.
struct Epoch {
    std::int64_t utc = 0;
    MotionSample truth;  // WGS-84, from the journey
    Geodetic reported;   // in the datum below
    char datum = 'B';
    bool fix = false;
    bool three_d = false;
    Dop dop;
    int visible = 0;  // satellites above the mask
    int used = 0;     // channels in use
    std::array<ChannelReport, kChannels> channels{};
    std::vector<SkySatellite> others;  // in view of the other systems, when tracked
    // Fixes a second and which of them this is: the fix is at utc + tick / rate_hz.
    int tick = 0;
    int rate_hz = 1;
    // The DOP the precision letter stands for: PDOP for 3-D, HDOP for 2-D.
    double dop_value() const { return three_d ? dop.pdop : dop.hdop; }
};

class Receiver {
  public:
    Receiver(const ReceiverSettings& settings, std::vector<MotionSample> journey);
    // Seconds of the whole journey, one epoch each.
    std::size_t length() const { return journey_.size(); }
    // The epoch of second i of the journey (i below length()); i must grow by one each call.
    Epoch epoch(std::size_t i);
    // Fix tick (0 up to rate_hz) of second i, whose epoch is whole: the position moved on that
    // part of the way to the next second.
    Epoch tick(const Epoch& whole, std::size_t i, int tick, int rate_hz) const;
    // The receiver command "@SK" + letter: datum "A" for A, "B" for anything else.
    void command(char letter) { datum_ = letter == 'A' ? 'A' : 'B'; }
    char datum() const { return datum_; }

  private:
    void solve(Epoch& e) const;
    bool losing(std::size_t i) const;
    void add_others(Epoch& e, std::size_t i) const;

    ReceiverSettings settings_;
    std::vector<MotionSample> journey_;
    Tracker tracker_;
    char datum_ = 'B';
};

// Look angles of every satellite seen from a position at a UTC instant.
Sky sky_from(const Geodetic& where, std::int64_t utc);

}  // namespace orbiline::sim
