/*
 * Collects what the receiver page shows, has it composed as text and prints the rows. page_input
 * chooses between the last epoch and the receiver sentence, first storing the satellites in the
 * page state, then pointing the composer's input at that state. A fix that brings no satellite
 * data therefore leaves the previous list in place.
 */
#include "satellites/receiver_page.h"

#include <algorithm>
#include <stdexcept>

#include "canvas/view_area.h"
#include "fix/datum.h"
#include "sources/receiver_report.h"

namespace orbiline {

namespace {

constexpr int kFirstRow = 5, kFirstColumn = 8;

void keep_satellites(ReceiverPageState& page, const FixReport& report) {
    if (!report.has_satellites) return;
    page.has_satellites = true;
    page.satellite_count =
        std::min<std::uint16_t>(report.satellite_count, FixReport::kMaxSatellites);
    std::copy_n(report.satellites.begin(), page.satellite_count, page.satellites.begin());
}

// The receiver sentence's channels as satellites in view, used when "in USE".
void keep_channels(ReceiverPageState& page, const DisplayFix& fix) {
    // Stores the channels in the form a report's satellites have, so the counts by system work for
    // both sources.
    if (!fix.has_channels) return;
    page.has_satellites = true;
    page.satellite_count = 0;
    for (const DisplayChannel& ch : fix.channels) {
        if (ch.satellite == 0) continue;
        SatelliteReport& sat = page.satellites[page.satellite_count++];
        // The slot may still hold a report's satellite; resetting it drops the old signals,
        // elevation and azimuth.
        sat = SatelliteReport{};
        sat.prn = ch.satellite;
        sat.system = GnssSystem::gps;
        sat.svid = ch.satellite;
        sat.used = ch.state == kInUseState;
    }
}

// The receiver sentence's fix in WGS-84; false when its datum could not be converted.
bool sentence_in_wgs84(const ReceiverPageView& v) {
    ReceiverReport report;
    try {
        receiver_report(v.fields, datum_service(v.datum), report);
    } catch (const std::runtime_error&) {
        return false;  // no datum service: the page shows no position
    }
    // Stored even when the datum is unknown: the page then gives the coordinates as sent but
    // leaves out the grids and the locator.
    v.page.sentence_report = report.fix;
    return report.datum != ReportDatum::unknown;
}

std::string_view precision_range(const ReceiverPageView& v) {
    const int c = v.display_fix.precision_class;
    // Classes count from 1, so class 1 takes label 0 and class 17 label 16; any other class gives
    // an empty range.
    if (c < 1 || c > static_cast<int>(v.dop_labels.size())) return {};
    std::string_view label = v.dop_labels[static_cast<std::size_t>(c - 1)];
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    return label;
}

ReceiverPageInput page_input(const ReceiverPageView& v) {
    ReceiverPageState& page = v.page;
    ReceiverPageInput in;
    if (v.fix_from_report) {
        keep_satellites(page, v.epoch);
        in.report = &v.epoch;
    } else {
        keep_channels(page, v.display_fix);
        in.position_converted = sentence_in_wgs84(v);
        in.report = &page.sentence_report;
        // A non-null `channels` is what makes the composer use the receiver sentence's layout.
        in.channels = &v.display_fix;
        in.precision_range = precision_range(v);
    }
    in.has_satellites = page.has_satellites;
    in.satellites = page.satellites.data();
    in.satellite_count = page.satellite_count;
    return in;
}

void print_page(const ReceiverPageView& v) {
    compose_receiver_page(page_input(v), v.page.text);
    for (int r = 0; r < kPageRows; ++r)
        print_at(v.screen, kFirstRow + r, kFirstColumn, v.page.text.row(r));
}

}  // namespace

void draw_receiver_page(const ReceiverPageView& page) {
    clear_view_area(page.screen);
    print_page(page);
}

// Needs no clearing, because composing starts from blank rows and so overwrites old text.
void update_receiver_page(const ReceiverPageView& page) {
    if (page.page.receiver_page_shown == 1) print_page(page);
}

}  // namespace orbiline
