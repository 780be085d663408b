/*
 * Lays out the receiver page as rows of characters from one fix and its satellites, without
 * touching the screen. compose_receiver_page blanks the rows through Rows, then the put_ functions
 * write at fixed rows and columns. The page has two forms, one for a report with its quality,
 * DOPs, errors and satellite list, the other for the receiver sentence with its datum, precision
 * class and channels; counts by system, position, height and speed are common to both. Counting
 * and labelling both rely on system_of, so they agree on a satellite's system.
 */
#include "satellites/receiver_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace orbiline {

namespace {

constexpr int kFirstSatelliteRow = kSatelliteHeadingRow + 1;
constexpr int kSatelliteRows = kPageRows - kFirstSatelliteRow;
// Both layouts fill 50 columns: two cells of 24 with a gap of 2, or three cells of 16 with gaps of
// 1.
constexpr int kWideCell = 24, kNarrowCell = 16;
constexpr int kWideColumns = 2, kNarrowColumns = 3;

// Writes texts into the page's rows at (row, column), cut at the row's end.
class Rows {
  public:
    explicit Rows(ReceiverPageText& text) : text_(text) {
        for (auto& row : text_.rows) row.fill(' ');
    }
    // Only the right end is cut: the caller must give a row of the page and a column that is not
    // negative. Blanks in the text overwrite too, so a label line with gaps has to be put before
    // the values that go into them.
    void put(int row, int col, std::string_view s) {
        auto& r = text_.rows[static_cast<std::size_t>(row)];
        for (std::size_t k = 0; k < s.size() && col + static_cast<int>(k) < kPageColumns; ++k)
            r[static_cast<std::size_t>(col) + k] = s[k];
    }
    // The format is argument 4 for the attribute because a member function's hidden `this` counts
    // as the first.
    [[gnu::format(printf, 4, 5)]] void print(int row, int col, const char* format, ...) {
        std::array<char, 64> buffer{};
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have, so the count is held to the 63
        // characters the buffer can keep.
        if (n > 0) put(row, col, {buffer.data(), std::min<std::size_t>(n, buffer.size() - 1)});
    }

  private:
    ReceiverPageText& text_;
};

// A sent value in at most `width` characters with the decimals it was sent with (two when not
// known), fewer when it would not fit; nothing when it was not sent.
void put_value(Rows& rows, int row, int col, const SentValue& v, int width) {
    if (!v.given) return;
    int decimals = v.decimals < 0 ? 2 : v.decimals;
    std::array<char, 32> buffer{};
    // Each pass formats the value anew, so it is rounded from the full value and not from the
    // longer text. With width 5, 123.456 sent with three decimals is tried as 123.456 and 123.46
    // and then written as 123.5. The loop ends at zero decimals at the latest.
    for (;; --decimals) {
        const int n = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, v.value);
        if (n <= width || decimals == 0) {
            rows.put(row, col, {buffer.data(), static_cast<std::size_t>(std::max(n, 0))});
            return;
        }
    }
}

SentValue sent(bool given, double value, std::int8_t decimals) {
    return {given, decimals, value};
}

// The texts begin with a blank so that they can follow the dimension directly; a quality without a
// text of its own shows just the dimension.
std::string_view quality_text(FixQuality q) {
    switch (q) {
        case FixQuality::dgps:
            return " DGPS";
        case FixQuality::rtk_float:
            return " RTK float";
        case FixQuality::rtk_fixed:
            return " RTK fixed";
        case FixQuality::precise:
            return " PPS";
        case FixQuality::manual:
            return " manual";
        case FixQuality::simulated:
            return " simulated";
        default:
            return "";
    }
}

std::string_view dimension_text(FixDimension d) {
    switch (d) {
        case FixDimension::two_d:
            return "2D";
        case FixDimension::three_d:
            return "3D";
        default:
            return "";
    }
}

void put_fix_kind(Rows& rows, const FixReport& f) {
    rows.put(0, 0, "Fix");
    // Either field alone is enough for "no fix", so a dimension of none hides any quality, dead
    // reckoning included.
    if (f.quality == FixQuality::none || f.dimension == FixDimension::none) {
        rows.put(0, 4, "no fix");
    } else if (f.quality == FixQuality::dead_reckoning) {
        rows.put(0, 4, "dead reckoning");
    } else {
        const std::string_view d = dimension_text(f.dimension);
        rows.put(0, 4, d);
        std::string_view q = quality_text(f.quality);
        if (d.empty() && !q.empty()) q.remove_prefix(1);  // no dimension: no blank before it
        // With 3D and DGPS, "3D" takes columns 4 and 5 and " DGPS" starts at column 6, which reads
        // "3D DGPS".
        rows.put(0, 4 + static_cast<int>(d.size()), q);
    }
}

void put_corrections(Rows& rows, const FixReport& f) {
    // The age has columns 23 to 27, between its label and the "s" at column 29.
    rows.put(0, 19, "age       s  station");
    put_value(rows, 0, 23, f.dgps_age_s, 5);
    if (f.has_dgps_station) rows.print(0, 40, "%d", f.dgps_station);
}

struct SystemColumn {
    GnssSystem system;
    const char* name;
    int row, col;
};
constexpr std::array<SystemColumn, 7> kSystems{{{GnssSystem::gps, "GPS", 1, 0},
                                                {GnssSystem::glonass, "GLO", 1, 11},
                                                {GnssSystem::galileo, "GAL", 1, 22},
                                                {GnssSystem::beidou, "BDS", 1, 33},
                                                {GnssSystem::qzss, "QZSS", 2, 0},
                                                {GnssSystem::sbas, "SBAS", 2, 11},
                                                {GnssSystem::navic, "NavIC", 2, 22}}};

struct Count {
    int used = 0, in_view = 0;
};

// When the count is not known the name still stands, without figures, so the columns keep their
// look from fix to fix.
void put_count(Rows& rows, int row, int col, const char* name, const Count& c, bool known) {
    rows.put(row, col, name);
    const int at = col + static_cast<int>(std::string_view(name).size()) + 1;
    if (known) rows.print(row, at, "%d/%d", c.used, c.in_view);
}

void put_systems(Rows& rows, const FixReport& f, const ReceiverPageInput& in) {
    // Indexed by the value of GnssSystem, as are the tables of label_number and satellite_label: a
    // new system needs a place in all three, and one in kSystems to be shown.
    std::array<Count, 8> counts{};
    Count all;
    for (std::size_t k = 0; k < in.satellite_count; ++k) {
        const SatelliteReport& sat = in.satellites[k];
        Count& c = counts[static_cast<std::size_t>(system_of(sat))];
        // Satellites of an unknown system have no column of their own but count here, so "All" can
        // be more than the sum of the columns.
        c.in_view += 1, all.in_view += 1;
        if (sat.used) c.used += 1, all.used += 1;
    }
    // A system the receiver lists no satellite of is left blank: it may not track it at all.
    for (const SystemColumn& s : kSystems) {
        const Count& c = counts[static_cast<std::size_t>(s.system)];
        put_count(rows, s.row, s.col, s.name, c, in.has_satellites && c.in_view > 0);
    }
    rows.put(2, 34, "All");
    if (in.has_satellites)
        rows.print(2, 38, "%d/%d", all.used, all.in_view);
    else if (f.has_satellites_used)
        rows.print(2, 38, "%d/", f.satellites_used);
}

void put_dops(Rows& rows, const FixReport& f) {
    // PDOP and HDOP come with separate has_ flags and are wrapped by sent() to pass through
    // put_value like the others.
    const std::array<std::pair<const char*, SentValue>, 5> dops{
        {{"PDOP", sent(f.has_pdop, f.pdop, f.pdop_decimals)},
         {"HDOP", sent(f.has_hdop, f.hdop, f.hdop_decimals)},
         {"VDOP", f.vdop},
         {"TDOP", f.tdop},
         {"GDOP", f.gdop}}};
    for (std::size_t k = 0; k < dops.size(); ++k) {
        const int col = static_cast<int>(k) * 10;
        rows.put(3, col, dops[k].first);
        // Four characters leave a blank before the next label ten columns on: 12.34 is shortened
        // to 12.3.
        put_value(rows, 3, col + 5, dops[k].second, 4);
    }
}

// GST's figures when the source sends them, else gpsd's.
void put_errors(Rows& rows, const FixReport& f) {
    const bool gst = f.sigma_latitude_m.given || f.sigma_longitude_m.given ||
                     f.sigma_altitude_m.given || f.residual_rms_m.given;
    const bool gpsd = f.eph_m.given || f.epv_m.given || f.epx_m.given || f.epy_m.given;
    rows.put(4, 0, "Error m");
    // The two sets are not mixed: one GST figure is enough to choose the GST columns, and those it
    // did not send stay blank. With neither source, the GST labels stand alone.
    const std::array<std::pair<const char*, SentValue>, 4> values =
        gpsd && !gst
            ? std::array<std::pair<const char*, SentValue>, 4>{{{"epx", f.epx_m},
                                                                {"epy", f.epy_m},
                                                                {"eph", f.eph_m},
                                                                {"epv", f.epv_m}}}
            : std::array<std::pair<const char*, SentValue>, 4>{{{"lat", f.sigma_latitude_m},
                                                                {"lon", f.sigma_longitude_m},
                                                                {"alt", f.sigma_altitude_m},
                                                                {"rms", f.residual_rms_m}}};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const int col = 8 + static_cast<int>(k) * 10;
        rows.put(4, col, values[k].first);
        put_value(rows, 4, col + 4, values[k].second, 5);
    }
}

void put_position(Rows& rows, const FixReport& f, ReceiverPageText& text, bool converted) {
    rows.put(6, 0, "UTM");
    rows.put(6, 24, "MGRS");
    rows.put(7, 0, "Locator");
    if (!f.has_position) {
        // The grid is kept in the page's text from one composition to the next, so it has to be
        // marked invalid when there is no position.
        text.grid.valid = false;
        return;
    }
    FormText<32> form;
    decimal_degrees_text(f.latitude_deg, f.longitude_deg, form);
    rows.put(5, 0, form.view());
    degrees_minutes_text(f.latitude_deg, f.longitude_deg, form);
    rows.put(5, 24, form.view());
    if (!converted) return;  // a datum unknown: no grid of WGS-84
    grid_forms(f.latitude_deg, f.longitude_deg, text.grid);
    if (text.grid.valid) {
        // Near the poles the grid is UPS, and its name overwrites the "UTM" put above; both have
        // three letters.
        if (text.grid.polar) rows.put(6, 0, "UPS");
        rows.put(6, 4, text.grid.utm);
        rows.put(6, 29, text.grid.mgrs);
    }
    FormText<8> locator;
    maidenhead_locator(f.latitude_deg, f.longitude_deg, locator);
    rows.put(7, 8, locator.view());
}

void put_height_and_speed(Rows& rows, const FixReport& f) {
    // Starts at column 24 of the row that holds the locator, so the locator at column 8 is left
    // alone.
    rows.put(7, 24, "Geoid         m");
    put_value(rows, 7, 30, f.geoid_separation_m, 7);
    rows.put(8, 0, "Height          m         ft");
    if (f.has_altitude) {
        rows.print(8, 7, "%8.1f", f.altitude_msl_m);
        rows.print(8, 18, "%7.0f", f.altitude_msl_m * kFeetPerMetre);
    }
    rows.put(9, 0, "Speed        km/h        m/s        kn        mph");
    if (f.has_speed) {
        const double v = f.speed_mps;
        // A speed of 10 m/s reads 36.0 km/h, 10.00 m/s, 19.4 kn and 22.4 mph.
        rows.print(9, 6, "%6.1f", v * kKmhPerMps);
        rows.print(9, 18, "%6.2f", v);
        rows.print(9, 29, "%6.1f", v * kKnotsPerMps);
        rows.print(9, 39, "%6.1f", v * kMphPerMps);
    }
}

float strongest_signal(const SatelliteReport& sat) {
    // -1 stands for no signal strength, so such a satellite sorts after one reported with 0.
    float best = sat.has_snr ? sat.snr_dbhz : -1;
    for (std::size_t k = 0; k < sat.signal_count; ++k)
        if (sat.signals[k].has_snr) best = std::max(best, sat.signals[k].snr_dbhz);
    return best;
}

// Used ones first, then the strongest, then in the order the source lists them (std::sort with
// that last key, since a stable sort would allocate).
void order_satellites(const ReceiverPageInput& in, ReceiverPageText& text) {
    const auto n = static_cast<std::uint8_t>(in.satellite_count);
    for (std::uint8_t k = 0; k < n; ++k) text.order[k] = k;
    // The order holds indices and not satellites, so the caller's list is left as it is. The last
    // test makes the order of equal satellites definite, which keeps them from changing places
    // between refreshes.
    std::sort(text.order.begin(), text.order.begin() + n, [&](std::uint8_t a, std::uint8_t b) {
        const SatelliteReport& x = in.satellites[a];
        const SatelliteReport& y = in.satellites[b];
        if (x.used != y.used) return x.used;
        const float sx = strongest_signal(x), sy = strongest_signal(y);
        if (sx != sy) return sx > sy;
        return a < b;
    });
}

// The signals' C/N0 of a satellite, up to `limit` of them, each in two columns and a blank.
void put_signals(Rows& rows, int row, int col, const SatelliteReport& sat, std::size_t limit) {
    // A satellite without a list of signals shows its single overall C/N0, if it has one. In a
    // list, a signal without C/N0 leaves its place blank and the next one keeps its column.
    if (sat.signal_count == 0) {
        if (sat.has_snr) rows.print(row, col, "%2.0f", static_cast<double>(sat.snr_dbhz));
        return;
    }
    for (std::size_t k = 0; k < std::min<std::size_t>(sat.signal_count, limit); ++k)
        if (sat.signals[k].has_snr)
            rows.print(row, col + 3 * static_cast<int>(k), "%2.0f",
                       static_cast<double>(sat.signals[k].snr_dbhz));
}

void put_elevation(Rows& rows, int row, int col, int width, const SatelliteReport& sat) {
    if (!sat.has_elevation) return;
    // Two columns hold -9 but not -10, which would push into the azimuth; the wide layout has
    // three columns and prints the number.
    if (width == 2 && sat.elevation_deg <= -10)
        rows.put(row, col, "<0");
    else
        rows.print(row, col, "%*d", width, static_cast<int>(sat.elevation_deg));
}

void put_satellite(Rows& rows, int row, int col, bool wide, const SatelliteReport& sat) {
    FormText<8> label;
    satellite_label(sat, label);
    // The label is cut to three characters because the "*" of a used satellite belongs in the
    // fourth.
    rows.put(row, col, label.view().substr(0, 3));
    if (sat.used) rows.put(row, col + 3, "*");
    // The source's own number is added just where it differs from the label: 70 beside R06, but
    // nothing beside G05.
    if (wide && system_of(sat) != GnssSystem::unknown && label_number(sat) != sat.prn)
        rows.print(row, col + 5, "%3d", sat.prn);
    const int at = wide ? col + 9 : col + 4;
    put_elevation(rows, row, at, wide ? 3 : 2, sat);
    if (sat.has_azimuth)
        rows.print(row, at + (wide ? 4 : 3), "%3d", static_cast<int>(sat.azimuth_deg));
    put_signals(rows, row, at + (wide ? 8 : 7), sat, 2);
}

void put_satellites(Rows& rows, const ReceiverPageInput& in, ReceiverPageText& text) {
    // The wide layout is kept as long as two columns hold the whole list, so only the narrow one
    // can run out of room.
    const bool wide = in.satellite_count <= static_cast<std::size_t>(kWideColumns * kSatelliteRows);
    const int cell = wide ? kWideCell + 2 : kNarrowCell + 1;
    const int columns = wide ? kWideColumns : kNarrowColumns;
    for (int c = 0; c < columns; ++c)
        rows.put(kSatelliteHeadingRow, c * cell,
                 wide ? "Sat gpsd  El  Az C/N0" : "Sat El  Az C/N0");
    order_satellites(in, text);
    const std::size_t room = static_cast<std::size_t>(columns * kSatelliteRows);
    const bool cut = in.satellite_count > room;
    // The last cell is given up for the "more" text: with one satellite too many, room - 1 are
    // shown and the text says "2 more".
    const std::size_t shown = cut ? room - 1 : in.satellite_count;
    for (std::size_t k = 0; k < shown; ++k) {
        // Cells fill downwards first: index kSatelliteRows is the top of the second column.
        const int row = kFirstSatelliteRow + static_cast<int>(k) % kSatelliteRows;
        const int col = static_cast<int>(k) / kSatelliteRows * cell;
        put_satellite(rows, row, col, wide, in.satellites[text.order[k]]);
    }
    if (cut)
        rows.print(kPageRows - 1, (columns - 1) * cell, "%d more",
                   static_cast<int>(in.satellite_count - shown));
}

// The receiver sentence's eight channels, two columns of four.
constexpr std::array<std::string_view, 7> kChannelStates{"",       " SCAN ", " LOCK ", " Will ",
                                                         " HOLD ", "HELTH ", "in USE"};

void put_channels(Rows& rows, const DisplayFix& fix) {
    for (int c = 0; c < 2; ++c) rows.put(kSatelliteHeadingRow, c * 26, "# Sat  EV   DR State  Lv");
    for (std::size_t k = 0; k < fix.channels.size(); ++k) {
        const DisplayChannel& ch = fix.channels[k];
        // Channels 1 to 4 go down the left column and 5 to 8 down the right, so channel 6 is the
        // second row at column 26.
        const int row = kFirstSatelliteRow + static_cast<int>(k % 4);
        const int col = static_cast<int>(k / 4) * 26;
        rows.print(row, col, "%d", static_cast<int>(k) + 1);
        // An empty channel keeps its number, so the others stay in their places.
        if (ch.satellite == 0) continue;
        rows.print(row, col + 2, "G%02d %3d %4d", ch.satellite, ch.elevation_deg, ch.azimuth_deg);
        if (ch.state >= 1 && ch.state <= 6) rows.put(row, col + 15, kChannelStates[ch.state]);
        rows.print(row, col + 22, "%2d", ch.level);
    }
}

void put_receiver_sentence_kind(Rows& rows, const DisplayFix& fix, const ReceiverPageInput& in) {
    rows.put(0, 0, "Fix");
    // The sentence's codes are 3 for 2D and 4 for 3D; with any other code the kind stays blank,
    // and the precision class is headed HDOP unless the code is 4.
    if (fix.fix_dimension == 3) rows.put(0, 4, "2D");
    if (fix.fix_dimension == 4) rows.put(0, 4, "3D");
    rows.put(0, 19, "Datum");
    rows.put(0, 25,
             fix.datum_text.view() == "A"   ? "WGS-84"
             : fix.datum_text.view() == "B" ? "Tokyo, shown in WGS-84"
                                            : fix.datum_text.view());
    rows.put(3, 0, fix.fix_dimension == 4 ? "PDOP" : "HDOP");
    rows.put(3, 5, "class");
    if (fix.precision_class != 0) {
        rows.put(3, 11, fix.precision_class_text.view().substr(0, 1));
        // The range was trimmed as a view and may have no terminator at its end, so its length is
        // passed along.
        rows.print(3, 13, "(%.*s)", static_cast<int>(in.precision_range.size()),
                   in.precision_range.data());
    }
}

}  // namespace

// The system the source names wins; otherwise the ranges of the PRN decide, so 70 is GLONASS and
// 310 Galileo. A number in a gap, such as 120, stays unknown.
GnssSystem system_of(const SatelliteReport& sat) {
    if (sat.system != GnssSystem::unknown) return sat.system;
    const int n = sat.prn;
    if (n >= 1 && n <= 32) return GnssSystem::gps;
    if (n >= 33 && n <= 64) return GnssSystem::sbas;
    if (n >= 65 && n <= 96) return GnssSystem::glonass;
    if (n >= 193 && n <= 202) return GnssSystem::qzss;
    if (n >= 301 && n <= 336) return GnssSystem::galileo;
    if (n >= 401 && n <= 463) return GnssSystem::beidou;
    return GnssSystem::unknown;
}

int label_number(const SatelliteReport& sat) {
    static constexpr std::array<int, 8> kOffsets{0, 0, 0, 64, 300, 400, 192, 0};
    const GnssSystem system = system_of(sat);
    // The svid counts only when the source also named the system. Otherwise the system's offset is
    // taken from the PRN: 70 - 64 gives GLONASS 6, and 310 - 300 gives Galileo 10.
    int number = sat.svid != 0 && sat.system != GnssSystem::unknown
                     ? sat.svid
                     : sat.prn - kOffsets[static_cast<std::size_t>(system)];
    // SBAS numbers of 33 to 64 are already in that form and pass unchanged, while 120 becomes 33
    // and 138 becomes 51.
    if (system == GnssSystem::sbas && number > 99) number -= 87;  // PRN 120.. as NMEA numbers it
    return number;
}

void satellite_label(const SatelliteReport& sat, FormText<8>& out) {
    static constexpr std::array<char, 8> kLetters{'?', 'G', 'S', 'R', 'E', 'C', 'J', 'I'};
    const GnssSystem system = system_of(sat);
    // An unknown system has no letter, so the bare PRN is right-aligned in three places; a known
    // one gives a letter and at least two digits, such as R06.
    const int n =
        system == GnssSystem::unknown
            ? std::snprintf(out.data.data(), out.data.size(), "%3d", sat.prn)
            : std::snprintf(out.data.data(), out.data.size(), "%c%02d",
                            kLetters[static_cast<std::size_t>(system)], label_number(sat));
    // snprintf returns the length wanted, or a negative number on failure, so it is clamped to the
    // seven characters that fit before the terminator.
    out.length = static_cast<std::size_t>(std::clamp(n, 0, 7));
}

void compose_receiver_page(const ReceiverPageInput& in, ReceiverPageText& out) {
    Rows rows(out);
    // Stands in for a null report, so the functions below can read `f` without testing for it; its
    // fields are those of a default report.
    static const FixReport kNothing{};
    const FixReport& f = in.report != nullptr ? *in.report : kNothing;
    if (in.channels != nullptr) {
        put_receiver_sentence_kind(rows, *in.channels, in);
    } else {
        put_fix_kind(rows, f);
        put_corrections(rows, f);
        put_dops(rows, f);
        put_errors(rows, f);
    }
    put_systems(rows, f, in);
    put_position(rows, f, out, in.position_converted);
    put_height_and_speed(rows, f);
    if (in.channels != nullptr)
        put_channels(rows, *in.channels);
    else
        put_satellites(rows, in, out);
}

}  // namespace orbiline
