/*
 * Makes one receiver epoch from each second of a prepared journey. epoch() computes the GPS sky at
 * the true position, lets the tracker assign channels, solves for fix and DOP, applies a planned
 * loss, adds the other systems and converts the position to the datum. It advances the tracker, so
 * the order of its calls matters; tick() only derives the fixes within a second from a finished
 * epoch.
 */
#include "sim/receiver.h"

#include <algorithm>
#include <utility>

namespace orbiline::sim {

namespace {

// A lost fix: the satellites stay tracked, none is used.
void lose_fix(Epoch& e) {
    e.fix = e.three_d = false;
    e.used = 0;
    e.dop = {};
    for (ChannelReport& c : e.channels)
        if (c.state == ChannelState::InUse) c.state = ChannelState::Lock;
}

Geodetic in_datum(char datum, const Geodetic& wgs84) {
    return datum == 'A' ? wgs84 : wgs84_to_tokyo(wgs84);
}

}  // namespace

Sky sky_from(const Geodetic& where, std::int64_t utc) {
    Sky sky{};
    const double t = gps_seconds(utc);
    // PRN n sits at index n - 1. Low satellites are kept; epoch() applies the elevation mask when
    // it counts.
    for (int prn = 1; prn <= kSatellites; ++prn)
        sky[prn - 1] = look_angles(ecef_to_enu(satellite_ecef(prn, t), where));
    return sky;
}

Receiver::Receiver(const ReceiverSettings& settings, std::vector<MotionSample> journey)
    : settings_(settings),
      journey_(std::move(journey)),
      tracker_(settings.seed, settings.first_fix_seconds) {}

void Receiver::solve(Epoch& e) const {
    std::array<Vec3, kChannels> directions{};
    int n = 0;
    for (const ChannelReport& c : e.channels)
        if (c.state == ChannelState::InUse) directions[n++] = enu_direction(c.look);
    e.used = n;
    // Below three satellites fix, three_d and dop stay as a new Epoch has them. Three can give a
    // 2D fix, four a 3D one.
    if (n < 3) return;
    e.three_d = n >= 4;
    e.dop = compute_dop(std::span<const Vec3>(directions.data(), n), e.three_d);
    e.fix = e.dop.valid;
    if (!e.fix) e.three_d = false;
}

bool Receiver::losing(std::size_t i) const {
    const double t = static_cast<double>(i);
    // The end is excluded: start 300 and length 60 lose seconds 300 to 359.
    return settings_.lose_fix_at_s >= 0 && t >= settings_.lose_fix_at_s &&
           t < settings_.lose_fix_at_s + settings_.lose_fix_s;
}

// The other systems' satellites join the GPS ones in the fix and its DOP.
void Receiver::add_others(Epoch& e, std::size_t i) const {
    e.others = other_satellites(settings_.systems, e.truth.position, e.utc, static_cast<double>(i),
                                {settings_.seed, settings_.first_fix_seconds}, e.fix);
    if (!e.fix) return;
    std::vector<Vec3> directions;
    for (const ChannelReport& c : e.channels)
        if (c.state == ChannelState::InUse) directions.push_back(enu_direction(c.look));
    for (const SkySatellite& s : e.others)
        if (s.used) directions.push_back(enu_direction(s.look));
    // Three GPS satellites and two others make five, so a 2D fix becomes 3D.
    e.used = static_cast<int>(directions.size());
    e.three_d = e.used >= 4;
    const Dop dop = compute_dop(directions, e.three_d);
    // Otherwise the DOP of the GPS satellites alone stays.
    if (dop.valid) e.dop = dop;
}

Epoch Receiver::epoch(std::size_t i) {
    Epoch e;
    e.utc = settings_.start_utc + static_cast<std::int64_t>(i);
    e.truth = journey_[i];
    e.datum = datum_;
    const Sky sky = sky_from(e.truth.position, e.utc);
    for (const LookAngles& look : sky) e.visible += look.elevation_deg >= kElevationMask;
    tracker_.update(static_cast<double>(i), sky);
    e.channels = tracker_.channels();
    solve(e);
    // Must follow solve(), which would set the fix again, and precede add_others(), which reads
    // e.fix.
    if (losing(i)) lose_fix(e);
    if (settings_.systems != kGpsOnly) add_others(e, i);
    e.reported = in_datum(e.datum, e.truth.position);
    return e;
}

Epoch Receiver::tick(const Epoch& whole, std::size_t i, int tick, int rate_hz) const {
    Epoch e = whole;
    e.tick = tick;
    e.rate_hz = rate_hz;
    if (tick == 0) return e;
    const Geodetic& from = journey_[i].position;
    // At the last sample both ends are the same, so the position stands still.
    const Geodetic& to = journey_[std::min(i + 1, journey_.size() - 1)].position;
    // Tick 2 at 5 Hz gives 0.4; without the cast, integer division would give 0.
    const double f = static_cast<double>(tick) / rate_hz;
    e.truth.position = {from.lat_deg + (to.lat_deg - from.lat_deg) * f,
                        from.lon_deg + (to.lon_deg - from.lon_deg) * f,
                        from.height_m + (to.height_m - from.height_m) * f};
    // Takes the epoch's datum, not datum_, so the fixes of one second share it.
    e.reported = in_datum(e.datum, e.truth.position);
    return e;
}

}  // namespace orbiline::sim
