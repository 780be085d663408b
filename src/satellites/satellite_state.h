// State of the satellite views: what each receiver channel's bar and sky mark show, and the sky
// plot's flags and labels.
#pragma once
#include <array>
#include <cstdint>

namespace orbiline {

// The SV, EV and DR items of a channel as they were printed last, and the values they came from.
struct PrintedItems {
    bool valid = false;
    std::uint64_t stamp = 0;  // the screen's change stamp right after they were printed
    std::array<std::int16_t, 3> values{};
    std::array<std::uint8_t, 3> widths{};
    std::array<std::array<char, 8>, 3> texts{};
};

struct ChannelDisplay {
    std::int16_t level = 0;
    std::array<std::int16_t, 4> bar_box{};  // x1, y1, x2, y2 of the bar drawn last
    std::uint64_t bar_stamp = 0;            // the screen's change stamp right after drawing it
    std::uint32_t last_sky_key = 0;         // the sky place seen last; 0: none seen yet
    PrintedItems printed;
    // The screen's change stamp right after the whole channel (items, bar, state) was shown, its
    // items and bar as they are drawn from printed.values and level; 0: not known.
    std::uint64_t whole_stamp = 0;
};

struct SatelliteViews {
    std::array<ChannelDisplay, 8> channels;  // channel k at index k - 1
    std::int16_t channel_state = 0;
    std::int16_t sky_plot_shown = 0;
    std::int16_t sky_redraw_needed = 0;
    // The sky of a receiver of today as it was drawn last: a digest of every satellite's
    // number, place and use; 0: not drawn.
    std::uint64_t report_sky_digest = 0;
    std::int16_t dop_kind = 1;  // 1 HDOP, 2 PDOP: the readout's label, chosen per channel
    std::array<const char*, 17> dop_labels{
        " 1      ", " 2      ", " 3      ", " 4      ", " 5      ", " 6      ",
        " 7      ", " 8      ", " 9      ", "10      ", "11 - 12 ", "13 - 15 ",
        "16 - 20 ", "21 - 30 ", "31 - 50 ", "51 - 99 ", "Over 100"};
    std::array<const char*, 2> dop_kind_labels{"HDOP = ", "PDOP = "};
    std::array<float, 2> ring_cosines{0.8660254f, 0.5f};
};

}  // namespace orbiline
