// State of the receiver page (F4): whether it is shown, the satellites it lists (the latest
// list a fix gave) and its composed text.
#pragma once
#include <array>
#include <cstdint>

#include "satellites/receiver_rows.h"
#include "fix/fix_report.h"

namespace orbiline {

struct ReceiverPageState {
    std::int16_t receiver_page_shown = 0;
    bool has_satellites = false;
    std::uint16_t satellite_count = 0;
    std::array<SatelliteReport, FixReport::kMaxSatellites> satellites{};
    FixReport sentence_report;  // the receiver sentence's fix in WGS-84
    ReceiverPageText text;
};

}  // namespace orbiline
