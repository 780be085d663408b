// The receiver page (F4) in the plot area: the text of compose_receiver_page at rows 5 to 24,
// columns 8 to 57, for the fix shown: a receiver of today's report, or the receiver sentence
// with its Tokyo datum converted to WGS-84 by the datum service. It is drawn whole when opened
// and refreshed in the detail update (so F1 holds it); only the cells that change are printed
// again. Opening and closing it is the main cycle's (F4 closes the sky plot and the waypoint
// page, and disarms F8 and F9).
#pragma once
#include <array>
#include <memory>

#include "canvas/screen.h"
#include "fix/datum.h"
#include "fix/display_fix.h"
#include "fix/fix_report.h"
#include "satellites/receiver_page_state.h"
#include "sources/receiver_sentence.h"

namespace orbiline {

// What the page reads and writes.
struct ReceiverPageView {
    Screen& screen;
    ReceiverPageState& page;
    const DisplayFix& display_fix;
    const SentenceFields& fields;  // the receiver sentence, for its position in WGS-84
    const FixReport& epoch;        // the epoch completed last
    bool fix_from_report;          // the fix shown is `epoch`, not the receiver sentence
    const std::array<const char*, 17>& dop_labels;  // the precision classes' ranges
    std::unique_ptr<DatumService>& datum;           // made and loaded at its first use
};

void draw_receiver_page(const ReceiverPageView& page);
void update_receiver_page(const ReceiverPageView& page);  // a step of the detail update

}  // namespace orbiline
