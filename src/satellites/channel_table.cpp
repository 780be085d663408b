#include "satellites/channel_table.h"

#include <algorithm>
#include <array>

#include "satellites/sky_plot.h"

namespace orbiline {

namespace {

constexpr int kMaxLevel = 26;
constexpr int kSmallestShownAngle = -999;  // "EV####" and "DR####" hold four positions

struct StateLabel {
    const char* label;
    std::int16_t number;
};
constexpr std::array<StateLabel, 6> kStates{{
    {" SCAN ", 1},
    {" LOCK ", 2},
    {" Will ", 5},
    {" HOLD ", 4},
    {"HELTH ", 14},
    {"in USE", 15},
}};

// Where channel k's items go: r is its place in its column (1 to 4).
struct ChannelPlace {
    int r;
    int first_row;  // the "SV###" row
    int col;        // the left edge of the column
    int bar_x;
};

ChannelPlace place_of(int k) {
    const bool left = k <= 4;
    const int r = left ? k : k - 4;
    return {r, 5 * (r - 1) + 6, left ? 67 : 74, left ? 528 : 586};
}

// The item's characters stay on its row; the cursor goes to the next row as the print's own end
// of line would take it. The characters are kept, as the cells show them, for `printed`.
void print_item(Screen& screen, PrintedItems& printed, int index, int row, int col,
                std::string_view format, int value) {
    screen.set_cursor(row, col);
    screen.print_formatted(format, {std::max(value, kSmallestShownAngle)}, false);
    const int width = screen.cursor_row() == row ? screen.cursor_col() - col : 0;
    screen.print_line("");
    auto& text = printed.texts[static_cast<std::size_t>(index)];
    if (width <= 0 || width > static_cast<int>(text.size()) ||
        !screen.known_text(row, col, std::span<char>(text.data(), static_cast<std::size_t>(width))))
        printed.valid = false;
    printed.widths[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(width);
}

// Where each of the channel's SV, EV and DR items starts.
struct ItemPlace {
    int row, col;
};
std::array<ItemPlace, 3> item_places(const ChannelPlace& at) {
    return {{{at.first_row, at.col + 1}, {at.first_row + 1, at.col}, {at.first_row + 2, at.col}}};
}

// The items depend on the channel's number, elevation and azimuth alone: while they are the ones
// the items were printed from and their cells still show them, printing them again would change
// nothing.
std::array<std::int16_t, 3> item_key(const DisplayChannel& channel) {
    return {channel.satellite, channel.elevation_deg, channel.azimuth_deg};
}

bool items_still_shown(const Screen& screen, const ChannelPlace& at, const PrintedItems& printed,
                       const DisplayChannel& channel) {
    if (!printed.valid || item_key(channel) != printed.values) return false;
    const auto places = item_places(at);
    int right = at.col;
    for (std::size_t i = 0; i < places.size(); ++i)
        right = std::max(right, places[i].col + printed.widths[i] - 1);
    if (screen.cells_unchanged_since(printed.stamp, places.front().row, at.col, places.back().row,
                                     right))
        return true;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string_view text(printed.texts[i].data(), printed.widths[i]);
        if (!screen.shows(places[i].row, places[i].col, text)) return false;
    }
    return true;
}

void print_items(Screen& screen, const ChannelPlace& at, PrintedItems& printed,
                 const DisplayChannel& channel) {
    printed.valid = true;
    printed.values = item_key(channel);
    const auto places = item_places(at);
    print_item(screen, printed, 0, places[0].row, places[0].col, "SV###", channel.satellite);
    print_item(screen, printed, 1, places[1].row, places[1].col, "EV####", channel.elevation_deg);
    print_item(screen, printed, 2, places[2].row, places[2].col, "DR####", channel.azimuth_deg);
    printed.stamp = screen.change_stamp();
}

// The state label of channel k; an index outside the table prints nothing and keeps the state.
void show_state(Screen& screen, SatelliteViews& views, const ChannelPlace& at, int state_index) {
    screen.set_cursor(at.first_row + 4, at.col);
    if (state_index < 1 || state_index > static_cast<int>(kStates.size())) return;
    const StateLabel& state = kStates[state_index - 1];
    screen.print(state.label);
    views.channel_state = state.number;
}

// The columns a channel's items, bar and state take beside at.col: the items are known to fit.
constexpr int kChannelWidth = 7;

// Whether the channel shows what its full update would draw from these values: its items and
// bar were drawn from them, and nothing has been drawn into its cells since.
bool channel_still_shown(const Screen& screen, const ChannelPlace& at, const ChannelDisplay& shown,
                         const DisplayChannel& channel) {
    const PrintedItems& printed = shown.printed;
    if (!printed.valid || item_key(channel) != printed.values ||
        shown.level != std::clamp<int>(channel.level, 0, kMaxLevel))
        return false;
    if (printed.widths[0] > kChannelWidth - 1 || printed.widths[1] > kChannelWidth ||
        printed.widths[2] > kChannelWidth)
        return false;
    return screen.cells_unchanged_since(shown.whole_stamp, at.first_row, at.col, at.first_row + 4,
                                        at.col + kChannelWidth - 1);
}

// The old bar is erased and the new one drawn; a bar of the same length or longer at the same
// place is only drawn again over it, a shorter one erases just the end the old one had beyond it.
// A bar of the same length whose cells nothing has drawn into since is on the screen already.
void draw_bar(Screen& screen, ChannelDisplay& shown, int level, int k) {
    auto& box = shown.bar_box;
    const bool erase = shown.level != 0 && box[0] != 0;
    const Box old{box[0], box[1], box[2], box[3]};
    shown.level = static_cast<std::int16_t>(std::clamp(level, 0, kMaxLevel));
    if (shown.level == 0) {
        if (erase) screen.fill_box(old.x1, old.y1, old.x2, old.y2, 0);
        return;
    }
    const ChannelPlace at = place_of(k);
    const int y1 = 40 * at.r + 25;
    box = {static_cast<std::int16_t>(at.bar_x), static_cast<std::int16_t>(y1),
           static_cast<std::int16_t>(at.bar_x + shown.level * 52 / 26),
           static_cast<std::int16_t>(y1 + 5)};
    const Box bar{box[0], box[1], box[2], box[3]};
    const bool same = old.x1 == bar.x1 && old.y1 == bar.y1 && old.x2 == bar.x2 && old.y2 == bar.y2;
    if (erase && same && screen.unchanged_since(shown.bar_stamp, bar.x1, bar.y1, bar.x2, bar.y2))
        return;  // the bar is on the screen as it was drawn
    if (erase && !same)
        screen.refill_box(old, bar, kLit);
    else
        screen.fill_box(bar.x1, bar.y1, bar.x2, bar.y2, kLit);
    shown.bar_stamp = screen.change_stamp();
}

// Channel k's items, bar and state.
void show_channel(Screen& screen, SatelliteViews& views, const DisplayChannel& channel, int k) {
    const ChannelPlace at = place_of(k);
    ChannelDisplay& shown = views.channels[k - 1];
    PrintedItems& printed = shown.printed;
    if (!channel_still_shown(screen, at, shown, channel)) {
        if (items_still_shown(screen, at, printed, channel))
            screen.set_cursor(at.first_row + 3, 1);
        else
            print_items(screen, at, printed, channel);
        draw_bar(screen, shown, channel.level, k);
    }
    show_state(screen, views, at, channel.state);
    shown.whole_stamp = screen.change_stamp();
}

}  // namespace

void update_satellite_table(const SatelliteFix& d, KeyEvents& key_events) {
    if (!d.display_fix.has_channels) return;
    SatelliteViews& views = d.views;
    if (views.sky_plot_shown == 1 && views.sky_redraw_needed == 1) {
        draw_sky_frame(d);
        views.sky_redraw_needed = 0;
    }
    key_events.hold(8);
    for (int k = 1; k <= static_cast<int>(views.channels.size()); ++k) {
        show_channel(d.screen, views, d.display_fix.channels[static_cast<std::size_t>(k - 1)], k);
        if (views.sky_plot_shown == 1 && !d.fix_from_report) plot_satellite(d, k);
    }
    if (views.sky_plot_shown == 1 && d.fix_from_report) plot_every_satellite(d);
}

void draw_signal_bar(const SatelliteFix& d, int k) {
    draw_bar(d.screen, d.views.channels[k - 1],
             d.display_fix.channels[static_cast<std::size_t>(k - 1)].level, k);
}

}  // namespace orbiline
