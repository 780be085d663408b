#include "satellites/receiver_page.h"

#include <algorithm>
#include <stdexcept>

#include "control/program.h"
#include "fix/datum.h"
#include "satellites/plot_area.h"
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
    if (!fix.has_channels) return;
    page.has_satellites = true;
    page.satellite_count = 0;
    for (const DisplayChannel& ch : fix.channels) {
        if (ch.satellite == 0) continue;
        SatelliteReport& sat = page.satellites[page.satellite_count++];
        sat = SatelliteReport{};
        sat.prn = ch.satellite;
        sat.system = GnssSystem::gps;
        sat.svid = ch.satellite;
        sat.used = ch.state == kInUseState;
    }
}

// The receiver sentence's fix in WGS-84; false when its datum could not be converted.
bool sentence_in_wgs84(Program& p) {
    ReceiverReport report;
    try {
        receiver_report(p.fields, datum_service(p.datum), report);
    } catch (const std::runtime_error&) {
        return false;  // no datum service: the page shows no position
    }
    p.receiver.sentence_report = report.fix;
    return report.datum != ReportDatum::unknown;
}

std::string_view precision_range(const Program& p) {
    const int c = p.display_fix.precision_class;
    if (c < 1 || c > static_cast<int>(p.satellites.dop_labels.size())) return {};
    std::string_view label = p.satellites.dop_labels[static_cast<std::size_t>(c - 1)];
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    return label;
}

ReceiverPageInput page_input(Program& p) {
    ReceiverPageState& page = p.receiver;
    ReceiverPageInput in;
    if (p.reception.fix_from_report) {
        keep_satellites(page, p.reception.epoch);
        in.report = &p.reception.epoch;
    } else {
        keep_channels(page, p.display_fix);
        in.position_converted = sentence_in_wgs84(p);
        in.report = &page.sentence_report;
        in.channels = &p.display_fix;
        in.precision_range = precision_range(p);
    }
    in.has_satellites = page.has_satellites;
    in.satellites = page.satellites.data();
    in.satellite_count = page.satellite_count;
    return in;
}

void print_page(Program& p) {
    compose_receiver_page(page_input(p), p.receiver.text);
    for (int r = 0; r < kPageRows; ++r)
        print_at(p, kFirstRow + r, kFirstColumn, p.receiver.text.row(r));
}

}  // namespace

void toggle_receiver_page(Program& p) {
    p.key_events.disarm(8);
    p.key_events.disarm(9);
    toggle_view(p, p.receiver.receiver_page_shown, draw_receiver_page);
}

void draw_receiver_page(Program& p) {
    clear_view_area(p);
    print_page(p);
}

void update_receiver_page(Program& p) {
    if (p.receiver.receiver_page_shown == 1) print_page(p);
}

}  // namespace orbiline
