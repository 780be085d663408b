/*
 * Turns checked NMEA fields into the details of one sentence, gathers them over an epoch and
 * copies them into the fix report. The readers fill one NmeaSentenceDetails, gather_details folds
 * it into NmeaEpochDetails as gather_sentence takes the sentence, and complete_details writes the
 * result when the epoch is completed. An absent value keeps its default (not given, unknown or -1
 * decimals) along the way, so a field left empty does not wipe out what an earlier sentence of the
 * epoch said.
 */
#include "sources/nmea_details.h"

#include <algorithm>

#include "sources/nmea_sentences.h"

namespace orbiline {

namespace {

constexpr double kMaxMetres = 1e9;
constexpr double kMaxDop = 1e6;

// A number in [low, high] as sent; an empty field is not given.
bool read_sent(std::string_view text, double low, double high, SentValue& out) {
    bool given = false;
    double value = 0;
    if (!read_optional(text, low, high, given, value)) return false;
    // An empty field leaves `out` as the caller had it. The decimals come from the text because
    // the double no longer tells 1.0 from 1.
    if (given) out = {true, decimals_of(text), value};
    return true;
}

// GGA's quality indicator; 9 and above name nothing.
FixQuality quality_of_indicator(int indicator) {
    static constexpr FixQuality kByIndicator[] = {
        FixQuality::none,           FixQuality::autonomous, FixQuality::dgps,
        FixQuality::precise,        FixQuality::rtk_fixed,  FixQuality::rtk_float,
        FixQuality::dead_reckoning, FixQuality::manual,     FixQuality::simulated};
    return indicator >= 0 && indicator <= 8 ? kByIndicator[indicator] : FixQuality::unknown;
}

FixQuality quality_of_mode(char mode) {
    switch (mode) {
        case 'N':
            return FixQuality::none;
        case 'A':
            return FixQuality::autonomous;
        case 'D':
            return FixQuality::dgps;
        case 'P':
            return FixQuality::precise;
        case 'R':
            return FixQuality::rtk_fixed;
        case 'F':
            return FixQuality::rtk_float;
        case 'E':
            return FixQuality::dead_reckoning;
        case 'M':
            return FixQuality::manual;
        case 'S':
            return FixQuality::simulated;
        default:
            return FixQuality::unknown;
    }
}

// Of two systems' modes, the better fix.
int rank_of(FixQuality q) {
    // Indexed by the numeric value of the FixQuality, so a change to that enum's order or length
    // needs the same change here.
    static constexpr int kRanks[] = {0, 1, 5, 7, 9, 10, 4, 6, 3, 2};
    return kRanks[static_cast<std::size_t>(q)];
}

// Fields `first` to `first + 3` of GGA and GNS: geoid separation, its unit (GGA only), age of
// corrections and station.
bool read_corrections(const NmeaFields& f, std::size_t separation, std::size_t age,
                      NmeaSentenceDetails& d) {
    if (!read_sent(f[separation], -1000, 1000, d.geoid_separation_m) ||
        !read_sent(f[age], 0, 1e6, d.dgps_age_s)) {
        return false;
    }
    if (f[age + 1].empty()) return true;
    int station = 0;
    if (!read_unsigned(f[age + 1], 9999, station)) return false;
    d.has_station = true;
    d.station = static_cast<std::int16_t>(station);
    return true;
}

void take(SentValue& into, const SentValue& v) {
    if (v.given) into = v;
}

}  // namespace

std::int8_t decimals_of(std::string_view text) {
    // Counts what follows the point: "278.161" has 7 characters and its point at 3, so 7 - 3 - 1 =
    // 3. A text without a point, or ending in one, has 0; the cap of 20 keeps the result within an
    // int8_t.
    const std::size_t point = text.find('.');
    return static_cast<std::int8_t>(
        point == std::string_view::npos ? 0 : std::min<std::size_t>(text.size() - point - 1, 20));
}

// $GNGGA,132819.60,4134.49795459,N,09345.03431408,W,2,10,0.9,278.161,M,-31.442,M,6.6,0133*6A
bool read_gga_details(const NmeaFields& f, NmeaSentenceDetails& d) {
    // Field 0 is the address, which puts the indicator at 6: the 2 of the example gives dgps. An
    // indicator that cannot be read leaves the quality unknown without failing the sentence.
    int indicator = 0;
    if (!f[6].empty() && read_unsigned(f[6], 9, indicator))
        d.quality = quality_of_indicator(indicator);
    d.hdop_decimals = f[8].empty() ? -1 : decimals_of(f[8]);
    return read_corrections(f, 11, 13, d);
}

// $GNGNS,223745.00,3806.62964,N,12237.61382,W,DDAD,25,0.54,83.1,-29.5,,0000,V*hh
bool read_gns_details(const NmeaFields& f, NmeaSentenceDetails& d) {
    // The first known quality replaces unknown whatever its rank, and after it only a strictly
    // higher rank does. No two ranks are equal, so the order of the letters does not change the
    // result.
    for (char c : f[6]) {
        const FixQuality q = quality_of_mode(c);
        if (d.quality == FixQuality::unknown || rank_of(q) > rank_of(d.quality)) d.quality = q;
    }
    d.hdop_decimals = f[8].empty() ? -1 : decimals_of(f[8]);
    return read_corrections(f, 10, 11, d);
}

bool read_mode_indicator(std::string_view text, NmeaSentenceDetails& d) {
    if (text.size() == 1) d.quality = quality_of_mode(text[0]);
    return true;
}

bool read_gsa_details(const NmeaFields& f, NmeaSentenceDetails& d) {
    // VDOP is field 17, so 18 fields are needed; a shorter GSA is kept without these details,
    // where a short GST makes read_gst_details fail.
    if (f.count < 18) return true;
    d.pdop_decimals = f[15].empty() ? -1 : decimals_of(f[15]);
    d.hdop_decimals = f[16].empty() ? -1 : decimals_of(f[16]);
    return read_sent(f[17], 0, kMaxDop, d.vdop);
}

// $GNGST,223746.00,837,2.5,2.4,127,0.98,1.0,3.0*75
bool read_gst_details(const NmeaFields& f, NmeaSentenceDetails& d) {
    return f.count >= 9 && read_sent(f[2], 0, kMaxMetres, d.rms_m) &&
           read_sent(f[6], 0, kMaxMetres, d.sigma_latitude_m) &&
           read_sent(f[7], 0, kMaxMetres, d.sigma_longitude_m) &&
           read_sent(f[8], 0, kMaxMetres, d.sigma_altitude_m);
}

bool read_gsv_signal(const NmeaFields& f, NmeaSentenceDetails& d) {
    // The address and three numbers precede four fields for each satellite, so one field left over
    // is the signal ID: with four satellites 4 + 16 + 1 = 21 fields, and (21 - 4) % 4 = 1. The
    // count is tested first because f.count - 4u would wrap around below 4.
    if (f.count < 5 || (f.count - 4u) % 4 != 1 || f[f.count - 1u].empty()) return true;
    int id = 0;
    if (!read_unsigned(f[f.count - 1u], 15, id)) return false;
    d.signal_id = static_cast<std::uint8_t>(id);
    return true;
}

void gather_details(NmeaEpochDetails& e, const NmeaSentence& s) {
    const NmeaSentenceDetails& d = s.details;
    switch (s.type) {
        case NmeaType::gga:
        case NmeaType::gns:
            if (d.quality != FixQuality::unknown) e.fix_quality = d.quality;
            take(e.geoid_separation_m, d.geoid_separation_m);
            take(e.dgps_age_s, d.dgps_age_s);
            if (d.has_station) e.has_station = true, e.station = d.station;
            if (s.has_hdop) e.fix_hdop_decimals = d.hdop_decimals;
            break;
        case NmeaType::rmc:
        case NmeaType::gll:
            // Kept apart from fix_quality so that a GGA's or GNS's quality wins in
            // complete_details whichever sentence comes first.
            if (d.quality != FixQuality::unknown) e.weak_quality = d.quality;
            break;
        case NmeaType::gsa:
            // Taken on the same conditions as gather_fix_quality takes the DOPs themselves, so
            // that the decimals stay those of the GSA whose value is kept.
            if (s.has_pdop) e.pdop_decimals = d.pdop_decimals;
            if (s.has_hdop) e.hdop_decimals = d.hdop_decimals;
            take(e.vdop, d.vdop);
            break;
        case NmeaType::gst:
            take(e.rms_m, d.rms_m);
            take(e.sigma_latitude_m, d.sigma_latitude_m);
            take(e.sigma_longitude_m, d.sigma_longitude_m);
            take(e.sigma_altitude_m, d.sigma_altitude_m);
            break;
        default:
            break;
    }
}

void complete_details(const NmeaEpochDetails& e, FixReport& out) {
    out.quality = e.fix_quality != FixQuality::unknown ? e.fix_quality : e.weak_quality;
    out.geoid_separation_m = e.geoid_separation_m;
    out.dgps_age_s = e.dgps_age_s;
    out.has_dgps_station = e.has_station;
    out.dgps_station = e.station;
    out.hdop_decimals = e.hdop_decimals >= 0 ? e.hdop_decimals : e.fix_hdop_decimals;
    out.pdop_decimals = e.pdop_decimals;
    out.vdop = e.vdop;
    out.residual_rms_m = e.rms_m;
    out.sigma_latitude_m = e.sigma_latitude_m;
    out.sigma_longitude_m = e.sigma_longitude_m;
    out.sigma_altitude_m = e.sigma_altitude_m;
}

void mark_signal(std::uint8_t signal_id, SatelliteReport& sat) {
    if (signal_id == 0) return;
    // Replaces any signals listed before, and copies the SNR from `sat`, which therefore has to be
    // filled in before the call.
    sat.signal_count = 1;
    sat.signals[0] = {signal_id, sat.has_snr, sat.snr_dbhz};
}

}  // namespace orbiline
