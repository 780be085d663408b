#include "sources/gpsd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "fix/report_time.h"
#include "sources/gpsd_library.h"
#include "sources/json_object.h"
#include "sources/satellite_merge.h"

namespace orbiline {

namespace {

constexpr double kMinAltitudeM = -1000, kMaxAltitudeM = 100000;
constexpr double kMaxSpeedMps = 100000;
constexpr double kMaxDop = 1000;
constexpr double kMaxSnrDbhz = 99;
constexpr int kMinYear = 1980, kMaxYear = 9999;

bool in_range(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view line) {
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    return line;
}

FixDimension dimension_of(int mode) {
    switch (mode) {
        case MODE_NO_FIX:
            return FixDimension::none;
        case MODE_2D:
            return FixDimension::two_d;
        case MODE_3D:
            return FixDimension::three_d;
        default:
            return FixDimension::unknown;
    }
}

void fill_time(const timespec& time, FixReport& fix) {
    if (time.tv_sec == 0) return;
    set_utc_time(fix, time.tv_sec, static_cast<double>(time.tv_nsec) / 1e9, kMinYear, kMaxYear);
}

// Position, height and velocity of a TPV; nothing of it when the position is not valid.
void fill_position(const gps_fix_t& tpv, FixReport& fix) {
    if (tpv.mode < MODE_2D || !in_range(tpv.latitude, -90, 90) ||
        !in_range(tpv.longitude, -180, 180))
        return;
    fix.has_position = true;
    fix.latitude_deg = tpv.latitude;
    fix.longitude_deg = tpv.longitude == 180 ? -180 : tpv.longitude;
    const double altitude_m = std::isfinite(tpv.altMSL) ? tpv.altMSL : tpv.altitude;
    if (tpv.mode == MODE_3D && in_range(altitude_m, kMinAltitudeM, kMaxAltitudeM)) {
        fix.has_altitude = true;
        fix.altitude_msl_m = altitude_m;
    }
    if (in_range(tpv.speed, 0, kMaxSpeedMps)) {
        fix.has_speed = true;
        fix.speed_mps = tpv.speed;
    }
    if (in_range(tpv.track, 0, 360)) {
        fix.has_course = true;
        fix.course_deg = tpv.track == 360 ? 0 : tpv.track;
    }
}

// gpsd's gnssid (u-blox numbering) as the system; valid only with a svid.
GnssSystem system_of_gnssid(int gnssid) {
    static constexpr GnssSystem kByGnssid[] = {
        GnssSystem::gps,     GnssSystem::sbas, GnssSystem::galileo, GnssSystem::beidou,
        GnssSystem::unknown, GnssSystem::qzss, GnssSystem::glonass, GnssSystem::navic};
    return gnssid >= 0 && gnssid < 8 ? kByGnssid[gnssid] : GnssSystem::unknown;
}

// The system, number and signal of a SKY entry, where gpsd gives them.
void name_satellite(const satellite_t& seen, SatelliteReport& satellite) {
    if (seen.svid == 0) return;  // gpsd: gnssid and sigid mean nothing without a svid
    satellite.system = system_of_gnssid(seen.gnssid);
    satellite.svid = seen.svid;
    satellite.signal_count = 1;
    satellite.signals[0] = {seen.sigid, satellite.has_snr, satellite.snr_dbhz};
}

// gpsd 3.22 writes 0.0 for an elevation and azimuth it does not know, later ones leave them out.
SatelliteReport satellite_of(const satellite_t& seen) {
    SatelliteReport satellite;
    satellite.prn = seen.PRN;
    const bool unplaced = seen.elevation == 0 && seen.azimuth == 0;
    if (!unplaced && in_range(seen.elevation, -90, 90)) {
        satellite.has_elevation = true;
        satellite.elevation_deg = static_cast<std::int16_t>(std::lround(seen.elevation));
    }
    if (!unplaced && in_range(seen.azimuth, 0, 360)) {
        satellite.has_azimuth = true;
        satellite.azimuth_deg = static_cast<std::int16_t>(std::lround(seen.azimuth) % 360);
    }
    if (in_range(seen.ss, 0, kMaxSnrDbhz) && seen.ss > 0) {
        satellite.has_snr = true;
        satellite.snr_dbhz = static_cast<float>(seen.ss);
    }
    satellite.used = seen.used;
    name_satellite(seen, satellite);
    return satellite;
}

void take_dop(double value, bool& has, double& kept) {
    if (!in_range(value, 0, kMaxDop) || value == 0) return;
    has = true;
    kept = value;
}

// A value of gpsd's JSON, written with `decimals`; NaN (not sent) and values out of range give
// nothing.
SentValue sent(double value, double low, double high, std::int8_t decimals) {
    if (!in_range(value, low, high)) return {};
    return {true, decimals, value};
}

// gpsd's status as the fix quality; 0 says "no fix, or unknown".
FixQuality quality_of_status(int status, int mode) {
    static constexpr FixQuality kByStatus[] = {
        FixQuality::unknown,        FixQuality::autonomous, FixQuality::dgps,
        FixQuality::rtk_fixed,      FixQuality::rtk_float,  FixQuality::dead_reckoning,
        FixQuality::dead_reckoning, FixQuality::manual,     FixQuality::simulated,
        FixQuality::precise};
    if (status == STATUS_NO_FIX)
        return mode == MODE_NO_FIX ? FixQuality::none : FixQuality::unknown;
    return status > 0 && status <= 9 ? kByStatus[status] : FixQuality::unknown;
}

// What the receiver page reads of a TPV besides: the fix quality, gpsd's error estimates (JSON
// with three decimals), the geoid separation and the differential corrections.
void fill_details(const gps_fix_t& tpv, FixReport& fix) {
    constexpr double kMaxError = 1e7;
    fix.quality = quality_of_status(tpv.status, tpv.mode);
    fix.eph_m = sent(tpv.eph, 0, kMaxError, 3);
    fix.epv_m = sent(tpv.epv, 0, kMaxError, 3);
    fix.epx_m = sent(tpv.epx, 0, kMaxError, 3);
    fix.epy_m = sent(tpv.epy, 0, kMaxError, 3);
    fix.geoid_separation_m = sent(tpv.geoid_sep, -1000, 1000, 3);
    fix.dgps_age_s = sent(tpv.dgps_age, 0, 1e6, -1);
    if (tpv.dgps_station >= 0 && tpv.dgps_station <= 65535) {
        fix.has_dgps_station = true;
        fix.dgps_station = static_cast<std::int16_t>(std::min(tpv.dgps_station, 32767));
    }
}

}  // namespace

struct GpsdDecoder::Parsed {
    gps_data_t data;
    JsonObjectCheck check{kMaxLineChars};
    char line[kMaxLineChars + JsonObjectCheck::kPadding];  // the line, its NUL and the padding
};

GpsdDecoder::GpsdDecoder() : parsed_(std::make_unique<Parsed>()) {}
GpsdDecoder::~GpsdDecoder() = default;
GpsdDecoder::GpsdDecoder(GpsdDecoder&&) noexcept = default;
GpsdDecoder& GpsdDecoder::operator=(GpsdDecoder&&) noexcept = default;

bool GpsdDecoder::take_line(std::string_view json_line, FixReport& fix) {
    last_kind_ = parse(json_line) ? GpsdLineKind::other : GpsdLineKind::dropped;
    if (last_kind_ == GpsdLineKind::dropped) return false;
    const gps_mask_t set = parsed_->data.set;
    if (set & SATELLITE_SET) {  // only a SKY sets it
        last_kind_ = GpsdLineKind::sky;
        take_sky();
    }
    if (!(set & STATUS_SET)) return false;  // only a TPV sets it
    last_kind_ = GpsdLineKind::tpv;
    mark_epoch();
    fill_report(fix);
    return true;
}

void GpsdDecoder::mark_epoch() {
    const timespec& time = parsed_->data.fix.time;
    const bool timed = time.tv_sec != 0;
    refines_epoch_ = timed && has_epoch_time_ && time.tv_sec == epoch_seconds_ &&
                     time.tv_nsec == epoch_nanoseconds_;
    has_epoch_time_ = timed;
    epoch_seconds_ = time.tv_sec;
    epoch_nanoseconds_ = time.tv_nsec;
}

// A TPV or SKY with no other object inside: the only lines the display reads. gps_unpack() reads
// object after object until one fails in its own way, and on some objects it does not move on
// (objects inside objects, such as a DEVICES list with a field it does not know): it would read
// the same place for ever. Other lines, and lines with a second class inside, are not given to it.
static bool is_lone_tpv_or_sky(std::string_view object) {
    constexpr std::string_view kClass = "\"class\":";
    const auto at = object.find(kClass);
    if (at == std::string_view::npos || object.find(kClass, at + 1) != std::string_view::npos)
        return false;
    const std::string_view value = object.substr(at + kClass.size());
    return value.starts_with("\"TPV\"") || value.starts_with("\"SKY\"");
}

// libgps reads the line into gps_data_t; false unless it was one whole object, which libgps's
// gps_unpack() does not say (it reads a cut line up to the cut), so the line is checked first.
bool GpsdDecoder::parse(std::string_view json_line) {
    const std::string_view object = trimmed(json_line);
    if (object.size() < 2 || object.size() > kMaxLineChars || object.front() != '{' ||
        object.back() != '}')
        return false;
    std::memcpy(parsed_->line, object.data(), object.size());
    parsed_->line[object.size()] = '\0';
    if (!parsed_->check.is_one_object(parsed_->line, object.size())) return false;
    gps_data_t& data = parsed_->data;
    data.set = 0;
    if (is_lone_tpv_or_sky(object)) gpsd_library().gps_unpack(parsed_->line, &data);
    return true;
}

void GpsdDecoder::take_sky() {
    const gps_data_t& data = parsed_->data;
    take_dop(data.dop.hdop, has_hdop_, hdop_);
    take_dop(data.dop.pdop, has_pdop_, pdop_);
    // gpsd writes its DOPs with two decimals
    if (const SentValue v = sent(data.dop.vdop, 0, kMaxDop, 2); v.given) vdop_ = v;
    if (const SentValue v = sent(data.dop.tdop, 0, kMaxDop, 2); v.given) tdop_ = v;
    if (const SentValue v = sent(data.dop.gdop, 0, kMaxDop, 2); v.given) gdop_ = v;
    const int listed = std::clamp(data.satellites_visible, 0, MAXCHANNELS);
    sky_listed_ = listed > 0;
    if (listed == 0) return;
    satellite_count_ = 0;
    for (int i = 0; i < listed; ++i) {
        if (data.skyview[i].PRN <= 0) continue;
        const SatelliteReport seen = satellite_of(data.skyview[i]);
        const auto end = satellites_.begin() + satellite_count_;
        const auto same = std::find_if(satellites_.begin(), end,
                                       [&](const SatelliteReport& s) { return s.prn == seen.prn; });
        if (same != end) {
            merge_satellite(*same, seen);
        } else if (satellite_count_ < satellites_.size()) {
            satellites_[satellite_count_++] = seen;
        }
    }
    has_satellites_ = true;
}

void GpsdDecoder::fill_report(FixReport& fix) const {
    const gps_fix_t& tpv = parsed_->data.fix;
    fix = FixReport{};
    fix.dimension = dimension_of(tpv.mode);
    fill_time(tpv.time, fix);
    fill_position(tpv, fix);
    fix.has_hdop = has_hdop_;
    fix.hdop = hdop_;
    fix.has_pdop = has_pdop_;
    fix.pdop = pdop_;
    fix.hdop_decimals = fix.pdop_decimals = 2;
    fix.vdop = vdop_;
    fix.tdop = tdop_;
    fix.gdop = gdop_;
    fill_details(tpv, fix);
    if (!has_satellites_) return;
    fix.has_satellites = fix.has_satellites_used = true;
    fix.satellite_count = satellite_count_;
    std::copy_n(satellites_.begin(), satellite_count_, fix.satellites.begin());
    fix.satellites_used = static_cast<std::int16_t>(
        std::count_if(satellites_.begin(), satellites_.begin() + satellite_count_,
                      [](const SatelliteReport& s) { return s.used; }));
}

}  // namespace orbiline
