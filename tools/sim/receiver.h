// The simulated receiver: for each second of the journey it looks at the constellation from
// the vehicle's position, runs its channels, and solves a fix from the satellites in use: 3-D
// with four or more (PDOP), 2-D with three (HDOP), none with fewer. The position it reports is
// in the datum set by the last command: WGS-84 for "A", the Tokyo datum otherwise (and before
// any command).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "sim/clock.h"
#include "sim/dop.h"
#include "sim/route.h"
#include "sim/tracker.h"

namespace orbiline::sim {

struct ReceiverSettings {
    std::int64_t start_utc = 0;  // UTC seconds of the first sentence
    std::uint64_t seed = 1;
    double first_fix_seconds = 20;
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
    // The receiver command "@SK" + letter: datum "A" for A, "B" for anything else.
    void command(char letter) { datum_ = letter == 'A' ? 'A' : 'B'; }
    char datum() const { return datum_; }

  private:
    void solve(Epoch& e) const;

    ReceiverSettings settings_;
    std::vector<MotionSample> journey_;
    Tracker tracker_;
    char datum_ = 'B';
};

// Look angles of every satellite seen from a position at a UTC instant.
Sky sky_from(const Geodetic& where, std::int64_t utc);

}  // namespace orbiline::sim
