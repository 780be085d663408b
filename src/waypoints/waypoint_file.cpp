#include "waypoints/waypoint_file.h"

#include <array>

#include "base/errors.h"
#include "platform/channel.h"

namespace orbiline {

namespace {

constexpr int kWaypointChannel = 4;
constexpr int kItems = 8;
using Kind = Channel::FieldKind;
constexpr std::array<Kind, kItems> kRecordKinds{Kind::Text, Kind::Text, Kind::Text, Kind::Int16,
                                                Kind::Text, Kind::Text, Kind::Text, Kind::Text};

void store_items(Waypoint& entry, std::array<Channel::FieldItem, kItems>& items) {
    entry.name = std::move(items[0].text);
    entry.latitude_text = std::move(items[1].text);
    entry.longitude_text = std::move(items[2].text);
    entry.number_item = items[3].number;
    for (int i = 0; i < 4; ++i) entry.extra_texts[i] = std::move(items[4 + i].text);
}

// Reads one record; the items read before a failure or a cut are kept in the entry. False when
// a wait was cut short.
bool read_record(Channel& channel, Waypoint& entry) {
    std::array<Channel::FieldItem, kItems> items;
    Channel::ReadResult result{};
    try {
        result = channel.read_fields(kWaypointChannel, kRecordKinds, items);
    } catch (const ChannelError&) {
        store_items(entry, items);
        throw;
    }
    store_items(entry, items);
    return result == Channel::ReadResult::done;
}

// A record with no name and no position (blank lines at the end of the file) is not a waypoint:
// it gives its place back.
void drop_if_blank(WaypointTable& table) {
    const Waypoint& w = table.entry(table.count);
    if (!w.name.empty() || !w.latitude_text.empty() || !w.longitude_text.empty()) return;
    table.entry(table.count) = Waypoint{};
    --table.count;
}

}  // namespace

void open_waypoint_file(Channel& channel, const std::string& path) {
    channel.open_input(kWaypointChannel, path);
}

void read_waypoints(Channel& channel, WaypointTable& table) {
    table = WaypointTable{};
    bool whole = true;
    while (whole && table.count < WaypointTable::kMax &&
           channel.input_state(kWaypointChannel) == Channel::InputState::more) {
        ++table.count;
        try {
            whole = read_record(channel, table.entry(table.count));
        } catch (const ChannelError&) {
            drop_if_blank(table);
            throw;
        }
        drop_if_blank(table);
    }
    channel.close(kWaypointChannel);
}

void close_waypoint_file(Channel& channel) {
    if (channel.is_open(kWaypointChannel)) channel.close(kWaypointChannel);
}

}  // namespace orbiline
