#include "sim/receiver.h"

#include <utility>

namespace orbiline::sim {

Sky sky_from(const Geodetic& where, std::int64_t utc) {
    Sky sky{};
    const double t = gps_seconds(utc);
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
    if (n < 3) return;
    e.three_d = n >= 4;
    e.dop = compute_dop(std::span<const Vec3>(directions.data(), n), e.three_d);
    e.fix = e.dop.valid;
    if (!e.fix) e.three_d = false;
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
    e.reported = datum_ == 'A' ? e.truth.position : wgs84_to_tokyo(e.truth.position);
    return e;
}

}  // namespace orbiline::sim
