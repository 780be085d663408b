// The receiver page's rows for real captures, fix by fix: for gpsd's own reports (the JSON
// streams and the .chk files), against the TPV and SKY values gpsd wrote; for NMEA captures,
// against the fields of the sentences of each epoch's time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "satellites/receiver_rows.h"
#include "sources/gpsd.h"
#include "sources/gpsd_oracle.h"
#include "sources/nmea.h"

namespace orbiline {
namespace {

// A number's text in a JSON object as gpsd wrote it; "" when it is not there.
std::string json_raw(std::string_view object, std::string_view name) {
    // The quotes and colon are part of the key, so "epx" cannot match inside a longer name. The
    // first match wins, and the value runs to the next comma or brace: {"epx":1.5,"epy":2} gives
    // 1.5 for epx. A quoted value would keep its quotes.
    const std::string key = "\"" + std::string(name) + "\":";
    const auto at = object.find(key);
    if (at == std::string_view::npos) return "";
    const auto start = at + key.size();
    return std::string(object.substr(start, object.find_first_of(",}", start) - start));
}

// A value's text in at most `width` characters: as sent, or with fewer decimals to fit.
std::string fitted(const std::string& text, std::size_t width) {
    // A text without a decimal point has nothing to shorten and comes back whole, even when it is
    // wider than the column.
    if (text.size() <= width || text.find('.') == std::string::npos) return text;
    const double value = std::stod(text);
    // Each try rounds the full value again, not the previous try's text, so rounding does not add
    // up. "12.345" in 4 characters goes through three and two decimals before "12.3" fits. With no
    // decimals left the result is taken whatever its width.
    for (int decimals = static_cast<int>(text.size() - text.find('.') - 1); decimals >= 0;
         --decimals) {
        char out[32];
        std::snprintf(out, sizeof out, "%.*f", decimals, value);
        if (std::strlen(out) <= width || decimals == 0) return out;
    }
    return text;
}

// The text at a column of a row, as long as `expected`.
std::string at(const ReceiverPageText& page, int row, std::size_t col,
               const std::string& expected) {
    // Comparing just the expected length lets a caller check one value without knowing the padding
    // after it. An empty `expected` would match anything, so callers skip values that were not
    // sent.
    return std::string(page.row(row).substr(col, expected.size()));
}

// The label of a satellite by gpsd's number, as people read it.
std::string label_of(int prn) {
    char text[32];
    const auto put = [&](char letter, int number) {
        std::snprintf(text, sizeof text, "%c%02d", letter, number);
    };
    // Each range is renumbered from 1, except 33 to 64, which keep their number: 5 gives G05, 46
    // gives S46, 65 gives R01, 193 gives J01 and 301 gives E01. Numbers outside the ranges are
    // padded to three characters, the width of the other labels, because cells_by_label uses a
    // cell's first three characters as its key.
    if (prn <= 32)
        put('G', prn);
    else if (prn <= 64)
        put('S', prn);
    else if (prn <= 96)
        put('R', prn - 64);
    else if (prn >= 193 && prn <= 202)
        put('J', prn - 192);
    else if (prn >= 301 && prn <= 336)
        put('E', prn - 300);
    else if (prn >= 401 && prn <= 463)
        put('C', prn - 400);
    else
        std::snprintf(text, sizeof text, "%3d", prn);
    return text;
}

// A label without a known letter gives "", a name kCountAt does not have. Such a satellite
// therefore counts in "All" but in no system of its own.
std::string system_of_label(const std::string& label) {
    static const std::map<char, std::string> kNames{{'G', "GPS"},  {'S', "SBAS"}, {'R', "GLO"},
                                                    {'J', "QZSS"}, {'E', "GAL"},  {'C', "BDS"}};
    return kNames.contains(label[0]) ? kNames.at(label[0]) : "";
}

// Where the page writes each system's count: row and the column after its name.
const std::map<std::string, std::pair<int, int>> kCountAt{
    {"GPS", {1, 4}},  {"GLO", {1, 15}},  {"GAL", {1, 26}}, {"BDS", {1, 37}},
    {"QZSS", {2, 5}}, {"SBAS", {2, 16}}, {"All", {2, 38}}};

// The narrow cell of a satellite, as gpsd reported it.
std::string cell_of(const testing::ExpectedSatellite& s) {
    // Builds the exact 16 characters expected on the page. Values are cut to whole numbers, not
    // rounded (45.9 shows as 45), and a missing value leaves its columns blank. Number 5 in use at
    // elevation 45, azimuth 120 and signal 38 gives "G05*45 120 38" and three blanks. The text
    // must not be longer than 16, or the padding length would wrap around.
    char text[32];
    const std::string el =
        s.elevation_deg ? std::to_string(static_cast<int>(*s.elevation_deg)) : "";
    const std::string az = s.azimuth_deg ? std::to_string(static_cast<int>(*s.azimuth_deg)) : "";
    const std::string ss = s.snr_dbhz ? std::to_string(static_cast<int>(*s.snr_dbhz)) : "";
    std::snprintf(text, sizeof text, "%s%c%2s %3s %2s", label_of(s.prn).c_str(), s.used ? '*' : ' ',
                  el.c_str(), az.c_str(), ss.c_str());
    return std::string(text) + std::string(16 - std::strlen(text), ' ');  // no second signal
}

// The page's satellite cells by label (narrow cells: more than 18 satellites).
std::map<std::string, std::string> cells_by_label(const ReceiverPageText& page) {
    std::map<std::string, std::string> cells;
    // Cells are 16 characters wide with one blank between them, so they start at columns 0, 17, 34
    // and so on; the bound leaves out a cell that would run past the right edge. A leading blank
    // marks an empty place, and the "more" note is not a satellite.
    for (int r = kSatelliteHeadingRow + 1; r < kPageRows; ++r)
        for (std::size_t c = 0; c + 16 <= kPageColumns; c += 17) {
            const std::string cell(page.row(r).substr(c, 16));
            if (cell[0] != ' ' && cell.find("more") == std::string::npos)
                cells[cell.substr(0, 3)] = cell;
        }
    return cells;
}

// The input points into `fix` and its satellite array without copying them, so `fix` must stay
// alive and unchanged until the page is composed.
void compose(const FixReport& fix, ReceiverPageText& page) {
    ReceiverPageInput in;
    in.report = &fix;
    in.has_satellites = fix.has_satellites;
    in.satellites = fix.satellites.data();
    in.satellite_count = fix.satellite_count;
    compose_receiver_page(in, page);
}

// `tpv` is the line that completed this fix, while `dops` holds values gathered over all lines so
// far. The two are treated differently when absent: a DOP that was never sent must show as four
// blanks, but an error estimate missing from the TPV is not checked.
void expect_gpsd_values(const ReceiverPageText& page, const std::string& tpv,
                        const std::map<std::string, std::string>& dops) {
    const std::pair<const char*, std::size_t> kDops[] = {
        {"pdop", 5}, {"hdop", 15}, {"vdop", 25}, {"tdop", 35}, {"gdop", 45}};
    for (const auto& [name, col] : kDops) {
        const std::string sent = dops.contains(name) ? fitted(dops.at(name), 4) : "    ";
        EXPECT_EQ(at(page, 3, col, sent), sent) << name;
    }
    const std::pair<const char*, std::size_t> kErrors[] = {
        {"epx", 12}, {"epy", 22}, {"eph", 32}, {"epv", 42}};
    for (const auto& [name, col] : kErrors) {
        const std::string sent = fitted(json_raw(tpv, name), 5);
        if (!sent.empty()) {
            EXPECT_EQ(at(page, 4, col, sent), sent) << name;
        }
    }
    if (const std::string geoid = json_raw(tpv, "geoidSep"); !geoid.empty()) {
        EXPECT_EQ(at(page, 7, 30, fitted(geoid, 7)), fitted(geoid, 7));
    }
}

// Counts the satellites again from gpsd's list and compares with the page's "used/listed" texts:
// three listed with two in use give "2/3". The cell checks after the counts apply to the narrow
// layout alone.
void expect_gpsd_satellites(const ReceiverPageText& page,
                            const std::vector<testing::ExpectedSatellite>& satellites) {
    std::map<std::string, std::pair<int, int>> counts;
    for (const auto& s : satellites) {
        auto& c = counts[system_of_label(label_of(s.prn))];
        // `used` adds 0 or 1, so the first number counts satellites in use and the second counts
        // all those listed.
        c.first += s.used, c.second += 1;
        auto& all = counts["All"];
        all.first += s.used, all.second += 1;
    }
    for (const auto& [system, where] : kCountAt) {
        // operator[] adds a zero pair for a system that had no satellite, which the blank test
        // below relies on.
        const auto c = counts[system];
        // a system with no satellite listed: blank
        const std::string text = c.second == 0 && system != "All"
                                     ? std::string("   ")
                                     : std::to_string(c.first) + "/" + std::to_string(c.second);
        EXPECT_EQ(at(page, where.first, static_cast<std::size_t>(where.second), text), text)
            << system;
    }
    if (satellites.size() <= 18) return;  // wide cells: not this check
    const auto cells = cells_by_label(page);
    // The page has 27 narrow places, and with more satellites the last place goes to the note. So
    // 20 satellites show 20 cells, 27 show 27, but 28 show 26 and the note "2 more".
    const std::size_t shown =
        std::min<std::size_t>(satellites.size(), 27 - (satellites.size() > 27));
    // Cells are keyed by label, so two cells with the same label would count once and fail here.
    EXPECT_EQ(cells.size(), shown);
    for (const auto& s : satellites) {
        // A satellite without a cell is accepted, since a long list leaves some out. The number of
        // cells is checked above; which satellites were left out is not.
        const auto cell = cells.find(label_of(s.prn));
        if (cell != cells.end()) {
            EXPECT_EQ(cell->second, cell_of(s));
        }
    }
    if (satellites.size() > 27) {
        // Column 34 is the third cell of the last row, the place the note takes over.
        const std::string more = std::to_string(satellites.size() - 26) + " more";
        EXPECT_EQ(at(page, kPageRows - 1, 34, more), more);
    }
}

struct Capture {
    const char* path;
    bool satellites;  // gpsd lists satellites in it
};

class GpsdPage : public ::testing::TestWithParam<Capture> {};

// Runs the capture through the decoder and pairs the n-th fix it gives with the n-th expected one.
// Both lists come from the same file and must stay in step, or every later comparison would use
// the wrong satellites.
TEST_P(GpsdPage, ShowsWhatGpsdReportedFixByFix) {
    const auto path = testing::test_data(GetParam().path);
    const auto expected = testing::expected_fixes(path);
    GpsdDecoder decoder;
    FixReport fix;
    ReceiverPageText page;
    std::map<std::string, std::string> dops;  // the latest of each any SKY gave
    std::size_t n = 0, with_satellites = 0;
    for (const std::string& line : testing::file_lines(path)) {
        // The DOPs are read before the decoder takes the line, so they are current for the next
        // completed fix. A SKY without some DOP leaves its earlier value in place.
        if (line.starts_with("{\"class\":\"SKY\""))
            for (const char* name : {"pdop", "hdop", "vdop", "tdop", "gdop"})
                if (const std::string v = json_raw(line, name); !v.empty()) dops[name] = v;
        if (!decoder.take_line(line, fix)) continue;
        // Stops before expected[n] is read past its end when the decoder gives too many fixes; the
        // count after the loop catches too few.
        ASSERT_LT(n, expected.size());
        SCOPED_TRACE(::testing::Message() << GetParam().path << " fix " << n << ": " << line);
        compose(fix, page);
        expect_gpsd_values(page, line, dops);
        if (!expected[n].satellites.empty()) {
            expect_gpsd_satellites(page, expected[n].satellites);
            ++with_satellites;
        }
        ++n;
    }
    EXPECT_EQ(n, expected.size());
    // Shows that the satellite checks ran for captures that should have them, and that no
    // satellites turned up in the others.
    EXPECT_EQ(with_satellites > 0, GetParam().satellites);
}

// Tests are named by index because gtest does not accept the slashes, dots and dashes of the paths
// in a test name.
INSTANTIATE_TEST_SUITE_P(Captures, GpsdPage,
                         ::testing::Values(Capture{"gpsd-json/ublox-neo-m9n-nmea.json", true},
                                           Capture{"gpsd-json/nmea-rtk.json", false},
                                           Capture{"gpsd-json/skytraq.json", false},
                                           Capture{"gpsd-json/quectel-l76k-nmea.json", true},
                                           Capture{"nmea/ublox-neo-m9n-nmea.log.chk", true},
                                           Capture{"nmea/garmin15x.log.chk", true}),
                         [](const auto& info) { return std::to_string(info.index); });

// The fields of an NMEA sentence (checksum cut off); empty for any other line.
std::vector<std::string> nmea_fields(const std::string& line) {
    std::vector<std::string> fields;
    // Seven characters is the least that holds '$', a five-letter address and one more character,
    // so f[0] can be examined by the caller.
    if (line.size() < 7 || line[0] != '$') return fields;
    // The length leaves out both '$' and '*'. Without a '*' it becomes huge and substr stops at
    // the end of the line.
    const std::string body = line.substr(1, line.rfind('*') - 1);
    std::size_t start = 0;
    // Empty fields are kept so that positions match the sentence's field numbers: "a,,b" gives
    // three fields. The last has no comma after it and is added after the loop.
    for (std::size_t comma; (comma = body.find(',', start)) != std::string::npos; start = comma + 1)
        fields.push_back(body.substr(start, comma - start));
    fields.push_back(body.substr(start));
    return fields;
}

// The sentences of one time: from a sentence with that time up to one with another, the
// untimed ones (GSA, GSV) with the time before them.
struct Section {
    // A repeated GGA or GST of the same time replaces the earlier one.
    std::vector<std::string> gga, gst;
    // With several GSA sentences in one time, the last one's DOPs are those the page is expected
    // to show.
    std::vector<std::string> last_gsa;
    // As a set, it counts a satellite once even if several GSV sentences list it, while the same
    // number from two talkers counts as two.
    std::set<std::pair<std::string, std::string>> in_view;  // talker, number
};

// Whole milliseconds of the day make an exact map key, which floating seconds would not.
// "123519.25" gives 43200000 + 2100000 + 19250 = 45319250. The text needs at least its six digits.
int ms_of(const std::string& time) {
    return std::stoi(time.substr(0, 2)) * 3600000 + std::stoi(time.substr(2, 2)) * 60000 +
           static_cast<int>(std::lround(std::stod(time.substr(4)) * 1000));
}

std::map<int, Section> sections_of(const std::vector<std::string>& lines) {
    static const std::map<std::string, std::size_t> kTimeField{{"GGA", 1}, {"RMC", 1}, {"GNS", 1},
                                                               {"GST", 1}, {"ZDA", 1}, {"GLL", 5}};
    std::map<int, Section> sections;
    // No time seen yet: untimed sentences before the first timed one belong to no section and are
    // dropped.
    int current = -1;
    for (const std::string& line : lines) {
        const auto f = nmea_fields(line);
        // Five characters are a two-letter talker and a three-letter type, as in GPGGA; addresses
        // of other lengths are passed over.
        if (f.empty() || f[0].size() != 5) continue;
        const std::string type = f[0].substr(2);
        const auto timed = kTimeField.find(type);
        // A timed sentence whose time field is blank or short leaves `current` as it was, so its
        // values go to the time before it.
        if (timed != kTimeField.end() && f.size() > timed->second && f[timed->second].size() >= 6)
            current = ms_of(f[timed->second]);
        if (current < 0) continue;
        // The section comes into being even if this sentence stores nothing, so a time known from
        // RMC alone is still found by the test.
        Section& s = sections[current];
        if (type == "GGA") s.gga = f;
        if (type == "GST") s.gst = f;
        // The DOPs are fields 15 to 17, so 18 fields must be there before they are read.
        if (type == "GSA" && f.size() >= 18) s.last_gsa = f;
        // Satellites come in groups of four from field 4, the number first. Asking for a whole
        // group keeps a single trailing field, such as a signal number, from being taken for a
        // satellite.
        if (type == "GSV")
            for (std::size_t k = 4; k + 3 < f.size(); k += 4)
                if (!f[k].empty()) s.in_view.insert({f[0].substr(0, 2), f[k]});
    }
    return sections;
}

// Checks just what the sentences sent: a missing sentence or blank field makes no demand on the
// page.
void expect_sentence_values(const ReceiverPageText& page, const Section& s) {
    if (!s.last_gsa.empty()) {
        const std::pair<std::size_t, std::size_t> kDops[] = {{15, 5}, {16, 15}, {17, 25}};
        for (const auto& [field, col] : kDops) {
            const std::string sent = fitted(s.last_gsa[field], 4);
            if (sent.empty()) continue;
            EXPECT_EQ(at(page, 3, col, sent), sent) << "GSA field " << field;
        }
    }
    if (!s.gst.empty()) {
        // The same four columns of row 4 as in the gpsd check, here expected to hold GST fields 6,
        // 7, 8 and 2 in that order.
        const std::pair<std::size_t, std::size_t> kErrors[] = {{6, 12}, {7, 22}, {8, 32}, {2, 42}};
        for (const auto& [field, col] : kErrors) {
            const std::string sent = fitted(s.gst[field], 5);
            if (sent.empty()) continue;
            EXPECT_EQ(at(page, 4, col, sent), sent) << "GST field " << field;
        }
    }
    if (!s.gga.empty() && s.gga.size() > 11) {
        static const std::map<std::string, std::string> kKinds{{"0", "no fix"},
                                                               {"2", "DGPS"},
                                                               {"4", "RTK fixed"},
                                                               {"5", "RTK float"},
                                                               {"6", "dead reckoning"}};
        // Quality digits outside the table, such as 1, are not checked. For the others the words
        // must appear in the first 19 characters of row 0.
        const auto kind = kKinds.find(s.gga[6]);
        if (kind != kKinds.end()) {
            EXPECT_NE(page.row(0).substr(0, 19).find(kind->second), std::string_view::npos)
                << page.row(0);
        }
        // With quality 0 there is no fix, so a geoid separation sent anyway is not expected on the
        // page.
        if (s.gga[6] != "0" && !s.gga[11].empty()) {
            EXPECT_EQ(at(page, 7, 30, fitted(s.gga[11], 7)), fitted(s.gga[11], 7));
        }
    }
    if (!s.in_view.empty()) {
        // Column 38 is where kCountAt puts the "All" count. From "8/14" the text after the slash
        // is compared with the satellites in view; the number in use is not checked here.
        const std::string row(page.row(2).substr(38));
        EXPECT_EQ(row.substr(row.find('/') + 1, std::to_string(s.in_view.size()).size()),
                  std::to_string(s.in_view.size()));
    }
}

class NmeaPage : public ::testing::TestWithParam<const char*> {};

TEST_P(NmeaPage, ShowsWhatTheSentencesOfEachTimeSay) {
    const auto lines = testing::file_lines(testing::test_data(GetParam()));
    const auto sections = sections_of(lines);
    NmeaDecoder decoder;
    FixReport fix;
    ReceiverPageText page;
    std::size_t checked = 0;
    // Epochs without a time, or with a time no sentence gave, are skipped without failing.
    const auto check = [&] {
        if (!fix.has_time) return;
        // Must round the same way as ms_of, or the lookup would miss sections that exist.
        const int ms = fix.hour * 3600000 + fix.minute * 60000 +
                       static_cast<int>(std::lround(fix.second * 1000));
        const auto section = sections.find(ms);
        if (section == sections.end()) return;
        SCOPED_TRACE(::testing::Message() << GetParam() << " at " << ms << " ms");
        compose(fix, page);
        expect_sentence_values(page, section->second);
        ++checked;
    };
    for (const std::string& line : lines) {
        if (decoder.take_line(line, fix) != NmeaDecoder::Outcome::epoch_complete) continue;
        // The epoch from take_line is checked first, because take_pending writes the next one into
        // the same `fix`.
        do check();
        while (decoder.take_pending(fix));
    }
    // The capture's last epoch has no later sentence to complete it, so finish() hands it over.
    if (decoder.finish(fix)) check();
    // Since `check` can skip epochs, this keeps the test from passing with nothing compared.
    EXPECT_GE(checked, 3u);
}

INSTANTIATE_TEST_SUITE_P(Captures, NmeaPage,
                         ::testing::Values("nmea/ublox-neo-m9n-nmea.log", "nmea/nmea-rtk.log",
                                           "nmea/skytraq.log", "nmea/garmin15x.log",
                                           "nmea/quectelLC79D.log", "nmea/beidou-bd.log",
                                           "nmea/sirfstarv-nmea.log"));

}  // namespace
}  // namespace orbiline
