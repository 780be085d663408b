/*
 * Writes one epoch as a group of NMEA sentences in the chosen order. The classic order has its own
 * functions with fixed formats; the others share one class that prepares the time, position and
 * satellite list once and takes its number formats from a style. Both paths send their sentence
 * bodies through nmea_line, which adds the dollar sign, checksum and CR LF, and both use the same
 * GSV writer. Without a fix the sentences are still sent, with their position fields empty.
 */
#include "sim/nmea.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace orbiline::sim {

namespace {

std::string format(const char* pattern, auto... args) {
    if constexpr (sizeof...(args) == 0) {
        return pattern;  // a pattern without arguments is the text itself
    } else {
        // Longer results are cut at 191 characters by snprintf, so a pattern has to stay within
        // that.
        char text[192];
        std::snprintf(text, sizeof text, pattern, args...);
        return text;
    }
}

// "ddmm.mmmm,H" for latitude or "dddmm.mmmm,H" for longitude, with that many decimals of the
// minutes.
std::string nmea_angle(double degrees, bool latitude, int decimals = 4) {
    const double a = std::abs(degrees);
    const double scale = std::pow(10.0, decimals);
    long whole = static_cast<long>(a);
    // Rounded here rather than by the format, so that a carry can be seen: 35.99999999 degrees
    // gives 59.9999994 minutes, which round to 60 and become 36 degrees 00.0000. Left to printf,
    // the field would read 60.0000.
    double minutes = std::round((a - whole) * 60 * scale) / scale;
    if (minutes >= 60) minutes -= 60, ++whole;
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    // The width counts two digits, the point and the decimals: with 4 decimals it is 7, so 5.25
    // minutes become 05.2500.
    return format(latitude ? "%02ld%0*.*f,%c" : "%03ld%0*.*f,%c", whole, decimals + 3, decimals,
                  minutes, hemisphere);
}

// "hhmmss.ff": the fix's fraction of its second in that many decimals.
std::string time_text(const CivilTime& t, const Epoch& e, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Tick 3 at 10 Hz with two decimals gives 3 * 100 / 10 = 30, written .30. The tick must stay
    // below the rate, or the fraction outgrows its field; a rate of 0 counts as 1.
    const long fraction = std::lround(e.tick * scale / std::max(1, e.rate_hz));
    return format("%02d%02d%02d.%0*ld", t.hour, t.minute, t.second, decimals, fraction);
}

std::string ddmmyy(const CivilTime& t) {
    return format("%02d%02d%02d", t.day, t.month, t.year % 100);
}

// The GPS satellites the channels have in sight: what GSV lists.
std::vector<SkySatellite> gps_in_view(const Epoch& e) {
    std::vector<SkySatellite> list;
    for (const ChannelReport& c : e.channels) {
        // Channels below the horizon or in state Will are left out.
        if (c.look.elevation_deg < 0 || c.state == ChannelState::Will) continue;
        if (c.look.elevation_deg == 0 && c.look.azimuth_deg == 0) continue;  // blind search
        // Scan and Hold channels are listed without a signal. The others get 20 plus their level,
        // so even level 0 is written as a tracked satellite.
        const bool tracked = c.state != ChannelState::Scan && c.state != ChannelState::Hold;
        list.push_back(
            {Gnss::Gps, c.prn, c.look, tracked ? 20 + c.level : 0, c.state == ChannelState::InUse});
    }
    std::sort(list.begin(), list.end(),
              [](const SkySatellite& a, const SkySatellite& b) { return a.id < b.id; });
    return list;
}

// One GSV group of satellites (sorted), under the talker, with the signal ID when not 0.
std::string gsv_group(const std::vector<SkySatellite>& list, const char* talker, int signal) {
    // Rounds up to four satellites a message: 9 satellites need (9 + 3) / 4 = 3 messages, the last
    // with one. An empty list still sends one message with a count of 00.
    const int messages = std::max(1, static_cast<int>((list.size() + 3) / 4));
    std::string out;
    for (int m = 0; m < messages; ++m) {
        std::string body =
            format("%sGSV,%d,%d,%02d", talker, messages, m + 1, static_cast<int>(list.size()));
        for (size_t k = m * 4; k < std::min(list.size(), static_cast<size_t>(m * 4 + 4)); ++k) {
            const SkySatellite& s = list[k];
            // The azimuth is reduced after rounding, because 359.6 rounds to 360 and has to be
            // written 000.
            body += format(",%02d,%02ld,%03ld,", s.id, std::lround(s.look.elevation_deg),
                           std::lround(s.look.azimuth_deg) % 360);
            // The comma before it is already written, so an untracked satellite leaves an empty
            // field and the later fields keep their places.
            if (s.snr_dbhz > 0) body += format("%02d", s.snr_dbhz);
        }
        if (signal != 0) body += format(",%X", signal);
        out += nmea_line(body);
    }
    return out;
}

// The cycle of the old output, kept as it was.
namespace classic {

std::string zda(const CivilTime& t, const Epoch& e) {
    return format("GPZDA,%s,%02d,%02d,%04d,00,00", time_text(t, e, 2).c_str(), t.day, t.month,
                  t.year);
}

std::string gga(const Epoch& e, const CivilTime& t) {
    const std::string time = time_text(t, e, 2);
    // The used count is written even without a fix, unlike in the newer cycle, which writes 00.
    if (!e.fix) return format("GPGGA,%s,,,,,0,%02d,,,M,,M,,", time.c_str(), e.used);
    return format("GPGGA,%s,%s,%s,1,%02d,%.1f,%.1f,M,0.0,M,,", time.c_str(),
                  nmea_angle(e.truth.position.lat_deg, true).c_str(),
                  nmea_angle(e.truth.position.lon_deg, false).c_str(), e.used, e.dop.hdop,
                  e.truth.position.height_m);
}

std::string rmc(const Epoch& e, const CivilTime& t) {
    const std::string time = time_text(t, e, 2);
    if (!e.fix) return format("GPRMC,%s,V,,,,,,,%s,,,N", time.c_str(), ddmmyy(t).c_str());
    return format("GPRMC,%s,A,%s,%s,%.1f,%.1f,%s,,,A", time.c_str(),
                  nmea_angle(e.truth.position.lat_deg, true).c_str(),
                  nmea_angle(e.truth.position.lon_deg, false).c_str(), e.truth.speed_kmh / 1.852,
                  e.truth.heading_deg, ddmmyy(t).c_str());
}

std::string gsa(const Epoch& e) {
    // The mode digit: 1 without a fix, 2 for a 2-D and 3 for a 3-D fix.
    std::string body = format("GPGSA,A,%d", !e.fix ? 1 : e.three_d ? 3 : 2);
    int listed = 0;
    for (const ChannelReport& c : e.channels)
        if (c.state == ChannelState::InUse) body += format(",%02d", c.prn), ++listed;
    // Fills up to twelve satellite fields, so the DOPs stay in place: 5 used satellites are
    // followed by 7 bare commas.
    for (; listed < 12; ++listed) body += ",";
    if (!e.fix) return body + ",,,";
    // In 2-D the PDOP field repeats HDOP and the VDOP field stays empty after its comma.
    body += format(",%.1f,%.1f,", e.three_d ? e.dop.pdop : e.dop.hdop, e.dop.hdop);
    return e.three_d ? body + format("%.1f", e.dop.vdop) : body;
}

std::string cycle(const Epoch& e, const CivilTime& t) {
    return nmea_line(zda(t, e)) + nmea_line(gga(e, t)) + nmea_line(rmc(e, t)) + nmea_line(gsa(e)) +
           gsv_group(gps_in_view(e), "GP", 0);
}

}  // namespace classic

// How a receiver of today writes its numbers.
struct Style {
    bool nmea410;  // system ID in GSA, signal ID in GSV, navigation status in RMC
    int time_decimals;
    int minute_decimals;
    // This and knots are printf patterns and must take exactly one double.
    const char* dop;    // one DOP
    const char* knots;  // speed over ground
};

constexpr Style kUblox{true, 2, 5, "%.2f", "%.3f"};
constexpr Style kSirf{false, 3, 4, "%.1f", "%.2f"};

struct SystemNames {
    const char* talker;
    int system_id;
    int signal_id;
    int second_signal_id;  // the second band's; 0: none
};

// Indexed by the value of Gnss, so the rows must keep the order of that enumeration.
constexpr std::array<SystemNames, kSystems> kNames{
    {{"GP", 1, 1, 8}, {"GL", 2, 1, 0}, {"GA", 3, 7, 1}, {"GB", 4, 1, 5}}};

// The user range error the GST figures stand for, in metres.
constexpr double kRangeErrorM = 1.5;
// The second band's signal is this much weaker.
constexpr int kSecondBandLossDbhz = 3;

// The same satellites on the second band.
std::vector<SkySatellite> on_second_band(std::vector<SkySatellite> list) {
    // The list is a copy, so the first band's figures stay. 25 dBHz becomes 22; the floor of 1
    // keeps a weak signal from turning into the 0 of an untracked satellite.
    for (SkySatellite& s : list)
        if (s.snr_dbhz > 0) s.snr_dbhz = std::max(1, s.snr_dbhz - kSecondBandLossDbhz);
    return list;
}

const SystemNames& names_of(Gnss g) {
    return kNames[static_cast<int>(g)];
}

// One epoch as the cycle's sentences see it.
class Today {
  public:
    // Keeps references to the epoch and the style, so both must outlive the object. Systems other
    // than GPS switch the talker to GN for all sentences but GSV, even when none of their
    // satellites is in view.
    Today(const Epoch& e, const Style& style, GnssSet systems)
        : e_(e), style_(style), systems_(systems), t_(civil_from_seconds(e.utc)) {
        multi_ = (systems & ~kGpsOnly) != 0;
        talker_ = multi_ ? "GN" : "GP";
        time_ = time_text(t_, e, style.time_decimals);
        // GPS satellites come first, then the other systems in the order the epoch holds them. The
        // GSA and GSV writers pick out their own system from this one list.
        sky_ = gps_in_view(e);
        sky_.insert(sky_.end(), e.others.begin(), e.others.end());
        // Without a fix both texts stay empty; each sentence with a position tests the fix before
        // using them.
        if (e.fix) {
            lat_ = nmea_angle(e.truth.position.lat_deg, true, style.minute_decimals);
            lon_ = nmea_angle(e.truth.position.lon_deg, false, style.minute_decimals);
        }
    }

    std::string gga() const {
        if (!e_.fix) return line("GGA,%s,,,,,0,00,99.99,,,,,,", time_.c_str());
        return line("GGA,%s,%s,%s,1,%02d,%s,%.1f,M,0.0,M,,", time_.c_str(), lat_.c_str(),
                    lon_.c_str(), e_.used, dop(e_.dop.hdop).c_str(), e_.truth.position.height_m);
    }

    std::string rmc() const {
        // The navigation status is the last field, after the mode letter, so it can simply be
        // appended or left out.
        const char* status = style_.nmea410 ? ",V" : "";
        if (!e_.fix)
            return line("RMC,%s,V,,,,,,,%s,,,N%s", time_.c_str(), ddmmyy(t_).c_str(), status);
        return line("RMC,%s,A,%s,%s,%s,%.2f,%s,,,A%s", time_.c_str(), lat_.c_str(), lon_.c_str(),
                    knots().c_str(), e_.truth.heading_deg, ddmmyy(t_).c_str(), status);
    }

    std::string vtg() const {
        if (!e_.fix) return line("VTG,,T,,M,,N,,K,N");
        // Speed is given in knots and in km/h: 100 km/h is 100 / 1.852 = 53.996 knots.
        return line("VTG,%.2f,T,,M,%s,N,%.3f,K,A", e_.truth.heading_deg, knots().c_str(),
                    e_.truth.speed_kmh);
    }

    std::string gll() const {
        if (!e_.fix) return line("GLL,,,,,%s,V,N", time_.c_str());
        return line("GLL,%s,%s,%s,A,A", lat_.c_str(), lon_.c_str(), time_.c_str());
    }

    // One GSA a system (a single one when only GPS is tracked).
    std::string gsa() const {
        std::string out;
        for (int g = 0; g < kSystems; ++g)
            if (systems_ & bit_of(static_cast<Gnss>(g))) out += gsa_of(static_cast<Gnss>(g));
        return out;
    }

    // One GSV group a system, each under its own talker.
    std::string gsv() const {
        std::string out;
        for (int g = 0; g < kSystems; ++g) {
            const Gnss system = static_cast<Gnss>(g);
            if ((systems_ & bit_of(system)) == 0) continue;
            // A selected system with no satellite in view still gets its group, with a count of
            // 00.
            std::vector<SkySatellite> list;
            for (const SkySatellite& s : sky_)
                if (s.system == system) list.push_back(s);
            const SystemNames& names = names_of(system);
            out += gsv_group(list, names.talker, style_.nmea410 ? names.signal_id : 0);
            // The second band repeats the whole group under its own signal ID. GLONASS has 0 here
            // and sends one group only.
            if (style_.nmea410 && names.second_signal_id != 0)
                out += gsv_group(on_second_band(list), names.talker, names.second_signal_id);
        }
        return out;
    }

    // The error statistics: standard deviations of the DOPs times the range error, the error
    // ellipse along the heading.
    std::string gst() const {
        if (!e_.fix) return line("GST,%s,,,,,,,", time_.c_str());
        // Splits the horizontal error evenly between latitude and longitude: with HDOP 1.0 each
        // gets 1.5 / 1.414 = 1.06 m, and the ellipse axes become 1.3 and 0.8 m.
        const double horizontal = kRangeErrorM * e_.dop.hdop / std::sqrt(2.0);
        // A 2-D fix has no VDOP of its own, so HDOP stands in and the field does not fall to 0.
        const double vertical = kRangeErrorM * (e_.three_d ? e_.dop.vdop : e_.dop.hdop);
        return line("GST,%s,%.1f,%.1f,%.1f,%.0f,%.2f,%.2f,%.2f", time_.c_str(),
                    kRangeErrorM * e_.dop.pdop, horizontal * 1.2, horizontal * 0.8,
                    std::fmod(e_.truth.heading_deg, 180.0), horizontal, horizontal, vertical);
    }

  private:
    std::string line(const char* pattern, auto... args) const {
        // The pattern starts at the sentence name; the talker goes in front before the checksum is
        // taken.
        return nmea_line(talker_ + format(pattern, args...));
    }
    std::string dop(double value) const { return format(style_.dop, value); }
    std::string knots() const { return format(style_.knots, e_.truth.speed_kmh / 1.852); }

    std::string gsa_of(Gnss system) const {
        // Fix mode and DOPs describe the whole solution, so they are the same in each system's
        // GSA; only the satellites and the system ID differ.
        std::string body = format("%sGSA,A,%d", talker_.c_str(), !e_.fix ? 1 : e_.three_d ? 3 : 2);
        int listed = 0;
        for (const SkySatellite& s : sky_)
            if (s.system == system && s.used && e_.fix && listed < 12)
                body += format(",%02d", s.id), ++listed;
        // Pads to twelve fields, which the limit in the loop above keeps from being exceeded.
        for (; listed < 12; ++listed) body += ",";
        if (!e_.fix)
            body += ",99.99,99.99,99.99";
        else
            body += "," + dop(e_.dop.pdop) + "," + dop(e_.dop.hdop) + "," +
                    (e_.three_d ? dop(e_.dop.vdop) : std::string());
        // Has to follow the VDOP field, even an empty one, since readers find the system ID by its
        // position.
        if (style_.nmea410) body += format(",%d", names_of(system).system_id);
        return nmea_line(body);
    }

    const Epoch& e_;
    const Style& style_;
    GnssSet systems_;
    CivilTime t_;
    bool multi_ = false;
    std::string talker_;
    std::string time_, lat_, lon_;
    std::vector<SkySatellite> sky_;
};

}  // namespace

// Names match exactly, in lower case; nullopt tells the caller the name is unknown.
std::optional<NmeaOrder> nmea_order_named(std::string_view name) {
    if (name == "classic") return NmeaOrder::Classic;
    if (name == "ublox") return NmeaOrder::Ublox;
    if (name == "sirf") return NmeaOrder::Sirf;
    if (name == "gsvfirst") return NmeaOrder::GsvFirst;
    if (name == "vtgfirst") return NmeaOrder::VtgFirst;
    return std::nullopt;
}

// The orders written as a u-blox writes its sentences (NMEA 4.10, any system).
bool ublox_style(NmeaOrder order) {
    return order == NmeaOrder::Ublox || order == NmeaOrder::VtgFirst;
}

GnssSet default_systems(NmeaOrder order) {
    if (!ublox_style(order)) return kGpsOnly;
    return kGpsOnly | bit_of(Gnss::Glonass) | bit_of(Gnss::Galileo) | bit_of(Gnss::Beidou);
}

// GPS must be in the set. Classic takes GPS alone, the two SiRF-style orders allow GLONASS as
// well, and the u-blox-style ones accept any further systems.
bool systems_fit(NmeaOrder order, GnssSet systems) {
    if ((systems & kGpsOnly) == 0) return false;
    if (order == NmeaOrder::Classic) return systems == kGpsOnly;
    if (!ublox_style(order)) return (systems & ~(kGpsOnly | bit_of(Gnss::Glonass))) == 0;
    return true;
}

std::uint8_t nmea_checksum(std::string_view body) {
    std::uint8_t sum = 0;
    // XOR over the characters between the dollar sign and the asterisk, so body must contain
    // neither: "AB" gives 41 xor 42 = 03 in hex.
    for (char c : body) sum ^= static_cast<std::uint8_t>(c);
    return sum;
}

std::string nmea_line(std::string_view body) {
    std::string line = "$";
    line += body;
    // Two digits even for small sums, so 3 is written 03.
    line += format("*%02X\r\n", nmea_checksum(body));
    return line;
}

std::string nmea_epoch(const Epoch& e, const NmeaSettings& settings) {
    switch (settings.order) {
        case NmeaOrder::Classic:
            return classic::cycle(e, civil_from_seconds(e.utc));
        case NmeaOrder::Ublox: {
            const Today today(e, kUblox, settings.systems);
            return today.rmc() + today.vtg() + today.gga() + today.gsa() + today.gsv() +
                   today.gll() + today.gst();
        }
        case NmeaOrder::Sirf: {
            const Today today(e, kSirf, settings.systems);
            return today.gga() + today.gsa() + today.gsv() + today.rmc();
        }
        case NmeaOrder::GsvFirst: {
            const Today today(e, kSirf, settings.systems);
            return today.gsv() + today.gsa() + today.vtg() + today.rmc() + today.gga();
        }
        case NmeaOrder::VtgFirst: {
            const Today today(e, kUblox, settings.systems);
            return today.vtg() + today.rmc() + today.gga() + today.gsa() + today.gsv();
        }
    }
    // Reached only by a value outside the enumeration, which sends nothing.
    return {};
}

}  // namespace orbiline::sim
