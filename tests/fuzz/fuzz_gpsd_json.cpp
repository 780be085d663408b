// gpsd JSON lines: every line of the input goes through the gpsd decoder, as lines from the
// daemon's socket or a recorded session would. A report it completes must hold only values in
// their ranges; anything else is a fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sources/gpsd.h"

namespace {

bool in_range(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool sound(const orbiline::FixReport& fix) {
    if (fix.has_position &&
        (!in_range(fix.latitude_deg, -90, 90) || !in_range(fix.longitude_deg, -180, 179.999999999)))
        return false;
    if (fix.has_time && (fix.hour > 23 || fix.minute > 59 || !in_range(fix.second, 0, 61)))
        return false;
    if (fix.has_speed && !in_range(fix.speed_mps, 0, 1e6)) return false;
    if (fix.has_course && !(fix.course_deg >= 0 && fix.course_deg < 360)) return false;
    if (fix.satellite_count > orbiline::FixReport::kMaxSatellites) return false;
    for (std::size_t i = 0; i < fix.satellite_count; ++i) {
        const auto& satellite = fix.satellites[i];
        if (satellite.prn <= 0) return false;
        if (satellite.has_elevation &&
            (satellite.elevation_deg < -90 || satellite.elevation_deg > 90))
            return false;
        if (satellite.has_azimuth && (satellite.azimuth_deg < 0 || satellite.azimuth_deg > 359))
            return false;
        if (satellite.has_snr && !in_range(satellite.snr_dbhz, 0, 99)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    orbiline::GpsdDecoder decoder;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    orbiline::FixReport fix;
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        if (decoder.take_line(input.substr(0, end), fix) && !sound(fix)) __builtin_trap();
        input.remove_prefix(std::min(end + 1, input.size()));
    }
    return 0;
}
