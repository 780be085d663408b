// The receiver page's text: what a fix says about the receiver, as 20 rows of 50 characters
// (the plot area's text cells), composed without drawing. Rows, from the top:
//   fix kind, age of corrections and station; satellites used/in view per system (two rows,
//   the totals last; a system with no satellite listed is blank); the DOPs with the decimals sent; the error estimates (GST's standard
//   deviations and residual RMS, or gpsd's epx/epy/eph/epv); the position in decimal degrees
//   and degrees with decimal minutes (WGS-84); UTM or UPS and MGRS; the Maidenhead locator and
//   the geoid separation; the height in metres and feet; the speed in km/h, m/s, kn and mph;
//   the satellite cells' heading, then the satellites in view, one cell each, down the columns:
//   used ones first, then by signal. Up to 18 satellites get two wide columns (with gpsd's
//   number where it differs from the label); more get three narrow ones, and beyond 27 the last
//   cell says how many are left out. The receiver sentence shows its eight channels instead.
// A value the source does not give is left blank. Composing allocates nothing once the grid
// texts' buffers have grown.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "fix/display_fix.h"
#include "fix/position_forms.h"
#include "fix/fix_report.h"

namespace orbiline {

constexpr int kPageRows = 20, kPageColumns = 50;
constexpr int kSatelliteHeadingRow = 10;  // the cells' heading; satellites below it

// What the page shows. `report` is the fix in WGS-84 (for the receiver sentence, its report
// with the Tokyo datum converted); `channels` is set only for the receiver sentence.
struct ReceiverPageInput {
    const FixReport* report = nullptr;
    const DisplayFix* channels = nullptr;
    bool position_converted = true;  // false: the position is in an unknown datum, as received
    // The satellites in view (the latest list the source gave), each marked used or not.
    bool has_satellites = false;
    const SatelliteReport* satellites = nullptr;
    std::size_t satellite_count = 0;
    std::string_view precision_range;  // the receiver sentence's precision class as DOPs
};

struct ReceiverPageText {
    std::array<std::array<char, kPageColumns>, kPageRows> rows{};
    std::string_view row(int r) const { return {rows[r].data(), rows[r].size()}; }
    GridForms grid;  // the UTM and MGRS texts, kept to reuse their buffers
    std::array<std::uint8_t, FixReport::kMaxSatellites> order{};  // satellites in page order
};

void compose_receiver_page(const ReceiverPageInput& in, ReceiverPageText& out);

// The system of a satellite: as the source said, else from gpsd's number.
GnssSystem system_of(const SatelliteReport& sat);
// "G05", "R12", "E03", "C22", "J02", "S33", "I04"; gpsd's number written when the system is not
// known. At most 4 characters.
void satellite_label(const SatelliteReport& sat, FormText<8>& out);
// The number in the label: the system's own.
int label_number(const SatelliteReport& sat);

}  // namespace orbiline
