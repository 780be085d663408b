/*
 * Draws the waypoint page and keeps it current. update_waypoint_page runs for each sentence: it
 * takes a key, which may change the selection and redraw the page, then sets the selected entry's
 * texts for the receiver's datum and prints the point, its distance and its direction. Selection
 * numbers are the table's 1-based entry numbers, with 0 for none; the current and the previous
 * choice live in the WaypointPage.
 */
#include "waypoints/waypoint_page.h"

#include <array>
#include <string_view>

#include "canvas/view_area.h"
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
// The letter and the three degree digits form one piece here, so unlike in a latitude no blank
// follows the letter.
constexpr std::array<Piece, 4> kLongitudePieces{{{0, 0, 4}, {':', 4, 2}, {':', 6, 2}, {'.', 8, 1}}};

// A coordinate for the screen, built by position only: N3540123 gives N 35:40:12.3,
// E13945123 gives E139:45:12.3. Characters missing from a short text are left out.
class CoordinateText {
  public:
    template <std::size_t N>
    CoordinateText(std::string_view text, const std::array<Piece, N>& pieces) {
        for (const Piece& piece : pieces) {
            // The separator is written even when the characters after it are missing: N35 gives "N
            // 35::.". The skip below keeps substr from throwing on a start beyond the end.
            if (piece.separator != 0) buffer_[size_++] = piece.separator;
            if (piece.start >= text.size()) continue;
            for (char c : text.substr(piece.start, piece.length)) buffer_[size_++] = c;
        }
    }
    std::string_view view() const { return {buffer_.data(), size_}; }

  private:
    // A full text takes 12 characters with either piece table; new pieces must keep the total
    // within 16.
    std::array<char, 16> buffer_{};
    std::size_t size_ = 0;
};

// The names of entries first to first + 4 under their letters.
void print_entry_names(const WaypointView& v, int row, std::string_view format, int first) {
    const WaypointTable& table = v.waypoints;
    v.screen.set_cursor(row, 10);
    v.screen.print_formatted(
        format,
        {table.entry(first).name, table.entry(first + 1).name, table.entry(first + 2).name,
         table.entry(first + 3).name, table.entry(first + 4).name},
        false);
}

// The key must not be empty. "A" is 65 and gives 1, "j" is folded to 74 and gives 10, "@" gives 0,
// and a digit gives a negative number.
int selection_of_key(std::string_view key) {
    int c = static_cast<unsigned char>(key[0]);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    return c - 64;
}

void show_selected_point(Screen& screen, const Waypoint& point) {
    screen.set_cursor(9, 36);
    screen.print_formatted("   \\         \\", {point.name}, true);
    print_line_at(screen, 11, 39, CoordinateText(point.latitude_text, kLatitudePieces).view());
    print_line_at(screen, 13, 39, CoordinateText(point.longitude_text, kLongitudePieces).view());
}

}  // namespace

void draw_waypoint_page(const WaypointView& v) {
    Screen& screen = v.screen;
    clear_view_area(screen);
    print_line_at(screen, 5, 10, "WayPoint Information  ");
    print_line_at(screen, 6, 10, "         < CAUTION! Don't USE for Navigation.>");
    draw_forward_dial(screen, v.nav, v.circle_aspect);
    print_at(screen, 8, 34, "-----  Point Name -----");
    print_at(screen, 10, 34, "-----  Latitude   -----");
    print_at(screen, 12, 34, "-----  Longitude  -----");
    print_at(screen, 14, 34, "-----  Distance   -----");
    print_line_at(screen, 21, 10, "< WayPoint Entry >");
    print_entry_names(v, 22, "A:\\    \\ B:\\    \\ C:\\    \\ D:\\    \\ E:\\    \\", 1);
    print_entry_names(v, 23, "F:\\    \\ G:\\    \\ H:\\    \\ I:\\    \\ J:\\    \\", 6);
}

void poll_waypoint_key(const WaypointView& v, Keyboard& keyboard) {
    const std::string key = keyboard.poll_key();
    if (key.empty()) return;
    WaypointPage& page = v.page;
    // The last choice is saved only when there is one, so it survives "@": after a valid C, then
    // "@" and Z, the selection is 3 again, because Z gives 26, more than the table can hold.
    if (page.selected_waypoint != 0) page.last_selected_waypoint = page.selected_waypoint;
    const int choice = selection_of_key(key);
    if (choice < 0 || choice > v.waypoints.count) {
        page.selected_waypoint = page.last_selected_waypoint;
        return;
    }
    page.selected_waypoint = static_cast<std::int16_t>(choice);
    draw_waypoint_page(v);
}

void update_waypoint_page(const WaypointView& v, Keyboard& keyboard,
                          std::string_view datum_letter) {
    if (v.waypoints.count == 0) return;
    poll_waypoint_key(v, keyboard);
    if (v.page.selected_waypoint == 0) return;
    Waypoint& selected = v.waypoints.entry(v.page.selected_waypoint);
    // The texts have to match the datum before they are printed and measured, as both steps below
    // read them.
    use_receiver_datum(selected, datum_letter);
    show_selected_point(v.screen, selected);
    show_waypoint_direction(v);
}

}  // namespace orbiline
