// Real captures through the NMEA decoder, fix by fix against gpsd's own report of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sources/gpsd_report.h"
#include "sources/nmea.h"
#include "support/files.h"

namespace orbiline {
namespace {

using testing::GpsdFix;

const std::string kCaptures = std::string(ORBILINE_SOURCE_DIR) + "/tests/data/nmea/";

// Where gpsd's report differs from what the receiver said, and why.
enum Quirk : unsigned {
    kNoQuirk = 0,
    // The cycle sends GSV before GSA: gpsd's SKY of an epoch carries the used flags of the GSA
    // of the epoch before.
    kUsedLagsOneEpoch = 1u << 0,
    // The capture begins with a GSV group before the first time, so the first epoch holds two
    // views, of which it keeps the stronger signals.
    kFirstEpochTwoViews = 1u << 1,
    // The receiver sends the dates of before its week roll-over (1999); gpsd reports its own.
    kRolloverDates = 1u << 2,
    // gpsd prints no report of some epochs: where the fix is lost, where a recording was cut,
    // or (on a cold boot) where the receiver's clock jumps back and gpsd keeps its last time.
    kEpochsUnreported = 1u << 3,
    // Two recordings joined: gpsd carries the speed of the cut epoch into the next, which sent
    // none.
    kSpeedCarriedOver = 1u << 4,
};

struct Capture {
    const char* name;
    int dropped;  // lines with a bad checksum or cut short
    unsigned quirks;
};

void PrintTo(const Capture& capture, std::ostream* out) {
    *out << capture.name;
}

std::string time_of_day(const FixReport& fix) {
    const long ms = std::lround(fix.second * 1000);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02ld.%03ld", fix.hour, fix.minute, ms / 1000,
                  ms % 1000);
    return text;
}

struct Decoded {
    FixReport fix;
    int gsa_mode = 0;  // the highest mode of the epoch's GSA sentences, 0 without one
    std::optional<std::vector<testing::GpsdSatellite>> sky;  // gpsd's last SKY of the epoch
};

struct CaptureRun {
    std::vector<Decoded> epochs;
    int dropped = 0;
};

// Field 2 of a GSA sentence, read here on its own.
int gsa_mode(const std::string& line) {
    if (line.size() < 10 || line.compare(3, 3, "GSA") != 0) return 0;
    const std::size_t comma = line.find(',', 7);
    return comma == std::string::npos ? 0 : std::atoi(line.c_str() + comma + 1);
}

std::vector<std::string> lines_of(const std::string& path) {
    const std::string text = testing::read_file(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

// Every line of a capture or of gpsd's report of it through one decoder. A SKY line of the
// report goes with the epoch of the sentence before it.
CaptureRun decode_file(const std::string& path) {
    CaptureRun run;
    NmeaDecoder decoder;
    FixReport epoch;
    int mode = 0;
    std::size_t owner = 0;  // the epoch of the latest sentence
    std::map<std::size_t, std::vector<testing::GpsdSatellite>> skies;
    for (const std::string& line : lines_of(path)) {
        if (auto sky = testing::sky_satellites(line)) {
            skies[owner] = *sky;
            continue;
        }
        const NmeaDecoder::Outcome outcome = decoder.take_line(line, epoch);
        if (outcome == NmeaDecoder::Outcome::dropped) ++run.dropped;
        if (outcome == NmeaDecoder::Outcome::gathered) {
            mode = std::max(mode, gsa_mode(line));
            owner = run.epochs.size();
        }
        if (outcome != NmeaDecoder::Outcome::epoch_complete) continue;
        // The line ends the epoch (the cycle's last sentence) or begins the next (a new time).
        const std::string time = testing::sentence_time(line);
        const bool ends_it = time.empty() || time == time_of_day(epoch);
        if (ends_it) mode = std::max(mode, gsa_mode(line));
        run.epochs.push_back({epoch, mode, std::nullopt});
        mode = 0;
        while (decoder.take_pending(epoch)) run.epochs.push_back({epoch, 0, std::nullopt});
        owner = ends_it ? run.epochs.size() - 1 : run.epochs.size();
    }
    if (decoder.finish(epoch)) run.epochs.push_back({epoch, mode, std::nullopt});
    for (auto& [index, sky] : skies) {
        if (index < run.epochs.size()) run.epochs[index].sky = sky;
    }
    return run;
}

std::string date_of(const FixReport& fix) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fix.year, fix.month, fix.day);
    return text;
}

void expect_optional(bool has, double value, const std::optional<double>& expected,
                     double tolerance, const char* what) {
    EXPECT_EQ(has, expected.has_value()) << what;
    if (has && expected) {
        EXPECT_NEAR(value, *expected, tolerance) << what;
    }
}

void compare_position(const FixReport& fix, const GpsdFix& gpsd, unsigned quirks) {
    const bool gpsd_has = gpsd.mode >= 2 && gpsd.latitude && gpsd.longitude;
    EXPECT_EQ(fix.has_position, gpsd_has) << "position";
    if (!fix.has_position || !gpsd_has) return;
    // gpsd prints nine decimals: the same to a thousandth of the display's tenth of a second,
    // which also holds where the tenth is a tie.
    EXPECT_NEAR(fix.latitude_deg * 36000, *gpsd.latitude * 36000, 1e-3) << "latitude";
    EXPECT_NEAR(fix.longitude_deg * 36000, *gpsd.longitude * 36000, 1e-3) << "longitude";
    if (gpsd.date.empty()) return;  // a TPV before gpsd's cycle ended: the position only
    expect_optional(fix.has_altitude, fix.altitude_msl_m, gpsd.altitude_msl, 0.001, "altitude");
    if (fix.has_speed || !(quirks & kSpeedCarriedOver)) {
        expect_optional(fix.has_speed, fix.speed_mps, gpsd.speed, 0.002, "speed");
    }
    expect_optional(fix.has_course, fix.course_deg, gpsd.track, 0.001, "course");
}

// gpsd lists a satellite once per signal; the display shows it once, with its strongest.
std::vector<testing::GpsdSatellite> once_each(const std::vector<testing::GpsdSatellite>& sky) {
    std::vector<testing::GpsdSatellite> out;
    for (const testing::GpsdSatellite& sat : sky) {
        auto same =
            std::find_if(out.begin(), out.end(), [&](const auto& s) { return s.prn == sat.prn; });
        if (same == out.end()) {
            out.push_back(sat);
            continue;
        }
        if (sat.snr && (!same->snr || *sat.snr > *same->snr)) same->snr = sat.snr;
        if (!same->elevation) same->elevation = sat.elevation;
        if (!same->azimuth) same->azimuth = sat.azimuth;
    }
    return out;
}

// `used_sky`: the SKY whose used flags belong to this epoch, when gpsd printed one.
void compare_satellites(const FixReport& fix, const std::vector<testing::GpsdSatellite>& all,
                        const std::vector<testing::GpsdSatellite>* used_sky) {
    const std::vector<testing::GpsdSatellite> sky = once_each(all);
    EXPECT_TRUE(fix.has_satellites);
    EXPECT_EQ(fix.satellite_count, sky.size()) << "satellites in view";
    for (const testing::GpsdSatellite& expected : sky) {
        SCOPED_TRACE("PRN " + std::to_string(expected.prn));
        const SatelliteReport* found = nullptr;
        for (std::size_t k = 0; k < fix.satellite_count; ++k) {
            if (fix.satellites[k].prn == expected.prn) found = &fix.satellites[k];
        }
        ASSERT_NE(found, nullptr);
        expect_optional(found->has_elevation, found->elevation_deg, expected.elevation, 0, "el");
        expect_optional(found->has_azimuth, found->azimuth_deg, expected.azimuth, 0, "az");
        expect_optional(found->has_snr, found->snr_dbhz, expected.snr, 0, "ss");
        if (!used_sky) continue;
        const auto used = std::find_if(used_sky->begin(), used_sky->end(),
                                       [&](const auto& s) { return s.prn == expected.prn; });
        if (used != used_sky->end()) {
            EXPECT_EQ(found->used, used->used) << "used";
        }
    }
}

FixDimension dimension_of_mode(int mode) {
    static constexpr FixDimension kByMode[] = {FixDimension::unknown, FixDimension::none,
                                               FixDimension::two_d, FixDimension::three_d};
    return mode >= 0 && mode <= 3 ? kByMode[mode] : FixDimension::unknown;
}

// The fix kind follows the capture's own GSA; without one, a position is a 2D or 3D fix.
void compare_fix_kind(const Decoded& decoded) {
    const FixReport& fix = decoded.fix;
    if (decoded.gsa_mode > 0) {
        EXPECT_EQ(fix.dimension, dimension_of_mode(decoded.gsa_mode)) << "fix kind";
    } else if (fix.has_position) {
        EXPECT_TRUE(fix.dimension == FixDimension::two_d || fix.dimension == FixDimension::three_d)
            << "fix kind";
    }
}

class NmeaCaptures : public ::testing::TestWithParam<Capture> {};

std::vector<std::string> times_of(const CaptureRun& run) {
    std::vector<std::string> times;
    for (const Decoded& decoded : run.epochs) times.push_back(time_of_day(decoded.fix));
    return times;
}

TEST_P(NmeaCaptures, MatchesGpsd) {
    const Capture& capture = GetParam();
    const CaptureRun log = decode_file(kCaptures + capture.name + ".log");
    EXPECT_EQ(log.dropped, capture.dropped) << "dropped lines";
    // gpsd's report holds the sentences it accepted: the same epochs come of it.
    const CaptureRun run = decode_file(kCaptures + capture.name + ".log.chk");
    EXPECT_EQ(times_of(log), times_of(run));
    const auto gpsd = testing::read_gpsd_fixes(kCaptures + capture.name + ".log.chk");
    ASSERT_FALSE(gpsd.empty());
    int matched = 0;
    for (std::size_t k = 0; k < run.epochs.size(); ++k) {
        const Decoded& decoded = run.epochs[k];
        const FixReport& fix = decoded.fix;
        if (!fix.has_time) continue;
        const std::string time = time_of_day(fix);
        SCOPED_TRACE(time);
        const auto found = gpsd.find(time);
        // The last epoch, cut short by the end of the capture, gpsd never reports.
        const bool last = k + 1 == run.epochs.size();
        if (found == gpsd.end()) {
            if (!last && !(capture.quirks & kEpochsUnreported)) {
                ADD_FAILURE() << "gpsd has no fix at " << time;
            }
            continue;
        }
        ++matched;
        if (fix.has_date && !found->second.date.empty() && !(capture.quirks & kRolloverDates)) {
            EXPECT_EQ(date_of(fix), found->second.date) << "date";
        }
        compare_position(fix, found->second, capture.quirks);
        compare_fix_kind(decoded);
        if (!decoded.sky || (k == 0 && capture.quirks & kFirstEpochTwoViews)) continue;
        const std::vector<testing::GpsdSatellite>* used_sky = &*decoded.sky;
        if (capture.quirks & kUsedLagsOneEpoch) {
            const bool next = k + 1 < run.epochs.size() && run.epochs[k + 1].sky;
            used_sky = next ? &*run.epochs[k + 1].sky : nullptr;
        }
        compare_satellites(fix, *decoded.sky, used_sky);
    }
    EXPECT_GT(matched, 0);
}

const Capture kAllCaptures[] = {
    {"beidou-bd", 0, kNoQuirk},
    {"bu353s4", 0, kNoQuirk},
    {"ch-4711", 0, kEpochsUnreported},
    {"com-1289", 1, kFirstEpochTwoViews},
    {"firefly-II", 23, kNoQuirk},
    {"garmin15x", 0, kNoQuirk},
    {"garmin25lp", 0, kNoQuirk},
    {"gp-320fw-2019-04-07-coldboot", 27, kEpochsUnreported | kRolloverDates},
    {"haicom-305N", 0, kNoQuirk},
    {"mt3339", 0, kNoQuirk},
    {"mtk-3301", 0, kNoQuirk},
    {"nmea-rtk", 0, kNoQuirk},
    {"quectel-l76k-nmea", 0, kNoQuirk},
    {"quectelLC79D", 0, kUsedLagsOneEpoch},
    {"sirfstarv-nmea", 0, kNoQuirk},
    {"skytraq", 0, kNoQuirk},
    {"ublox-lea-4h", 0, kNoQuirk},
    {"ublox-lea-5h", 0, kEpochsUnreported | kSpeedCarriedOver},
    {"ublox-neo-m9n-nmea", 0, kNoQuirk},
};

std::string capture_name(const ::testing::TestParamInfo<Capture>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Receivers, NmeaCaptures, ::testing::ValuesIn(kAllCaptures), capture_name);

}  // namespace
}  // namespace orbiline
