#include "waypoints/waypoint_page.h"

#include <array>
#include <string_view>

#include "control/program.h"
#include "satellites/plot_area.h"
#include "waypoints/gpx_waypoints.h"
#include "waypoints/navigation.h"

namespace orbiline {

namespace {

// A piece of a coordinate text (0-based start, length) and the separator printed before it.
struct Piece {
    char separator;  // 0: none
    std::uint8_t start, length;
};
constexpr std::array<Piece, 5> kLatitudePieces{
    {{0, 0, 1}, {' ', 1, 2}, {':', 3, 2}, {':', 5, 2}, {'.', 7, 1}}};
constexpr std::array<Piece, 4> kLongitudePieces{{{0, 0, 4}, {':', 4, 2}, {':', 6, 2}, {'.', 8, 1}}};

// A coordinate for the screen, built by position only: N3540123 gives N 35:40:12.3,
// E13945123 gives E139:45:12.3. Characters missing from a short text are left out.
class CoordinateText {
  public:
    template <std::size_t N>
    CoordinateText(std::string_view text, const std::array<Piece, N>& pieces) {
        for (const Piece& piece : pieces) {
            if (piece.separator != 0) buffer_[size_++] = piece.separator;
            if (piece.start >= text.size()) continue;
            for (char c : text.substr(piece.start, piece.length)) buffer_[size_++] = c;
        }
    }
    std::string_view view() const { return {buffer_.data(), size_}; }

  private:
    std::array<char, 16> buffer_{};
    std::size_t size_ = 0;
};

// The names of entries first to first + 4 under their letters.
void print_entry_names(Program& p, int row, std::string_view format, int first) {
    const WaypointTable& table = p.waypoints;
    p.screen.set_cursor(row, 10);
    p.screen.print_formatted(
        format,
        {table.entry(first).name, table.entry(first + 1).name, table.entry(first + 2).name,
         table.entry(first + 3).name, table.entry(first + 4).name},
        false);
}

int selection_of_key(std::string_view key) {
    int c = static_cast<unsigned char>(key[0]);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return c - 64;
}

void show_selected_point(Program& p, const Waypoint& point) {
    p.screen.set_cursor(9, 36);
    p.screen.print_formatted("   \\         \\", {point.name}, true);
    print_line_at(p, 11, 39, CoordinateText(point.latitude_text, kLatitudePieces).view());
    print_line_at(p, 13, 39, CoordinateText(point.longitude_text, kLongitudePieces).view());
}

}  // namespace

void toggle_waypoint_page(Program& p) {
    p.key_events.disarm(8);
    p.key_events.disarm(4);
    toggle_view(p, p.page.waypoint_page_shown, draw_waypoint_page);
}

void draw_waypoint_page(Program& p) {
    clear_view_area(p);
    print_line_at(p, 5, 10, "WayPoint Information  ");
    print_line_at(p, 6, 10, "         < CAUTION! Don't USE for Navigation.>");
    draw_forward_dial(p);
    print_at(p, 8, 34, "-----  Point Name -----");
    print_at(p, 10, 34, "-----  Latitude   -----");
    print_at(p, 12, 34, "-----  Longitude  -----");
    print_at(p, 14, 34, "-----  Distance   -----");
    print_line_at(p, 21, 10, "< WayPoint Entry >");
    print_entry_names(p, 22, "A:\\    \\ B:\\    \\ C:\\    \\ D:\\    \\ E:\\    \\", 1);
    print_entry_names(p, 23, "F:\\    \\ G:\\    \\ H:\\    \\ I:\\    \\ J:\\    \\", 6);
}

void poll_waypoint_key(Program& p) {
    const std::string key = p.keyboard.poll_key();
    if (key.empty()) return;
    WaypointPage& page = p.page;
    if (page.selected_waypoint != 0) page.last_selected_waypoint = page.selected_waypoint;
    const int choice = selection_of_key(key);
    if (choice < 0 || choice > p.waypoints.count) {
        page.selected_waypoint = page.last_selected_waypoint;
        return;
    }
    page.selected_waypoint = static_cast<std::int16_t>(choice);
    draw_waypoint_page(p);
}

void update_waypoint_page(Program& p) {
    if (p.waypoints.count == 0) return;
    poll_waypoint_key(p);
    if (p.page.selected_waypoint == 0) return;
    use_receiver_datum(p.waypoints.entry(p.page.selected_waypoint), p.fields[10]);
    show_selected_point(p, p.waypoints.entry(p.page.selected_waypoint));
    show_waypoint_direction(p);
}

}  // namespace orbiline
