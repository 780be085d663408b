/*
 * Turns GPX text into a WaypointTable whose position texts have the same layout as those from
 * WAYPOI.DAT, so the page and the navigation treat both sources alike. load_gpx_waypoints reads
 * the whole file and then hands the text to read_gpx_waypoints, which clears the table, walks the
 * points in file order and gathers counts and messages in one shared Collected. An accepted point
 * is stored in both datums; use_receiver_datum copies the pair that matches the receiver into the
 * texts the other code reads, so it has to run before they are used.
 */
#include "waypoints/gpx_waypoints.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <pugixml.hpp>
#include <sstream>

#include "fix/datum.h"
#include "platform/stop_signals.h"

namespace orbiline {

namespace {

constexpr std::size_t kNameCells = 11;  // the selected name's field on the page

// The element name without a namespace prefix.
std::string_view local_name(const pugi::xml_node& node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node child_named(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && local_name(c) == name) return c;
    return {};
}

bool number_of(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    // Text such as 35.5N fails because something is left after the number, and a missing attribute
    // fails because pugixml gives it as an empty text. NaN has to be refused here: it would pass
    // the range tests in take_point, as ordering comparisons with it are false.
    return end != text && end && *end == '\0' && std::isfinite(value);
}

// The name as the screen shows it: printable ASCII as it is, any other character one "?".
std::string screen_name(std::string_view utf8) {
    // Leading blanks go before the counting starts, so an indented name still gets all eleven
    // cells.
    const auto first = utf8.find_first_not_of(" \t\r\n");
    utf8 = first == std::string_view::npos ? std::string_view{} : utf8.substr(first);
    std::string name;
    for (std::size_t i = 0; i < utf8.size() && name.size() < kNameCells; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b >= 0x20 && b < 0x7F) {
            name += static_cast<char>(b);
        } else if (b >= 0x80) {
            name += '?';
            // UTF-8 continuation bytes have the form 10xxxxxx; skipping them makes the two bytes
            // C3 A9 one "?" in one cell instead of two.
            while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80)
                ++i;  // the rest of this character
        } else if (!name.empty() && name.back() != ' ') {
            name += ' ';  // tabs and line ends
        }
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

struct Collected {
    int points = 0, taken = 0;
    std::ostringstream messages;
};

void take_point(const pugi::xml_node& node, std::string_view file_name, const DatumService& datum,
                WaypointTable& table, Collected& c) {
    // Counted before the tests below, so the number in a message or in a name like "#3" is the
    // point's place among those walked, including points left out or beyond the tenth.
    ++c.points;
    double lat = 0, lon = 0;
    if (!number_of(node.attribute("lat").value(), lat) || lat < -90 || lat > 90 ||
        !number_of(node.attribute("lon").value(), lon) || lon < -180 || lon > 180) {
        c.messages << "orbiline: " << file_name << ": point " << c.points
                   << " left out: no latitude and longitude within range\n";
        return;
    }
    if (table.count == WaypointTable::kMax) return;
    Waypoint& w = table.entry(++table.count);
    ++c.taken;
    w.name = screen_name(child_named(node, "name").child_value());
    if (w.name.empty()) w.name = "#" + std::to_string(c.points);
    Waypoint::DatumTexts texts;
    texts.wgs84_latitude = coordinate_text(lat, 2, 'N', 'S');
    texts.wgs84_longitude = coordinate_text(lon, 3, 'E', 'W');
    // When the conversion gives no result, the WGS-84 texts stand in for the Tokyo ones, so a
    // position is shown for either letter.
    const auto tokyo = datum.wgs84_to_tokyo({lat, lon});
    texts.tokyo_latitude =
        tokyo ? coordinate_text(tokyo->latitude_deg, 2, 'N', 'S') : texts.wgs84_latitude;
    texts.tokyo_longitude =
        tokyo ? coordinate_text(tokyo->longitude_deg, 3, 'E', 'W') : texts.wgs84_longitude;
    w.datum_texts = std::move(texts);
    // latitude_text and longitude_text need a value before the receiver's letter is applied; any
    // letter but "B" selects WGS-84.
    use_receiver_datum(w, "A");
}

void take_points(const pugi::xml_node& parent, std::string_view tag, std::string_view file_name,
                 const DatumService& datum, WaypointTable& table, Collected& c) {
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element && local_name(n) == tag)
            take_point(n, file_name, datum, table, c);
}

// The whole file, opened and read without blocking: a pipe that no one writes reads as empty at
// once; one whose writer pauses is waited for until it ends, or until a stop signal comes.
std::string read_whole(const std::string& path, bool& ok) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat st {};
    ok = fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    std::string text;
    char block[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) break;
        if (n > 0) {
            text.append(block, static_cast<std::size_t>(n));
        } else if (errno == EAGAIN) {
            // A stop ends the reading with ok still true, so what has arrived so far is parsed.
            // The 50 ms limit on the wait lets the request be noticed even when no data comes.
            if (stop_requested()) break;
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, 50);
        } else if (errno != EINTR) {
            ok = false;
        }
    }
    if (fd >= 0) ::close(fd);
    return text;
}

}  // namespace

std::string coordinate_text(double degrees, int degree_digits, char positive, char negative) {
    // Rounding to whole tenths before splitting lets a carry pass upward: 59.96 seconds become 600
    // tenths, which is one minute and 000, not 60.0 seconds. For 35.6700833 degrees, tenths is
    // 1284123, giving 35 degrees and a rest of 24123, then 40 minutes and 123, so N3540123.
    const long long tenths = std::llround(std::fabs(degrees) * 36000.0);
    const long long whole_degrees = tenths / 36000, rest = tenths % 36000;
    char text[24];
    std::snprintf(text, sizeof text, "%c%0*lld%02lld%03lld", degrees < 0 ? negative : positive,
                  degree_digits, whole_degrees, rest / 600, rest % 600);
    return text;
}

void use_receiver_datum(Waypoint& entry, std::string_view datum_letter) {
    if (!entry.datum_texts) return;
    const Waypoint::DatumTexts& t = *entry.datum_texts;
    const bool tokyo = datum_letter == "B";
    entry.latitude_text = tokyo ? t.tokyo_latitude : t.wgs84_latitude;
    entry.longitude_text = tokyo ? t.tokyo_longitude : t.wgs84_longitude;
}

std::string read_gpx_waypoints(std::string_view file_name, std::string_view gpx,
                               const DatumService& datum, WaypointTable& table) {
    table = WaypointTable{};
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(gpx.data(), gpx.size());
    std::ostringstream out;
    const pugi::xml_node root = doc.document_element();
    if (!parsed || local_name(root) != "gpx") {
        out << "orbiline: " << file_name << ": not a GPX file ("
            << (parsed ? "no <gpx> element" : parsed.description()) << " at byte " << parsed.offset
            << "); no waypoints\n";
        return out.str();
    }
    Collected c;
    take_points(root, "wpt", file_name, datum, table, c);
    // Routes are searched only when no wpt element was seen at all; one that was left out still
    // counts as seen. The numbering runs on through all routes, since they share c.
    if (c.points == 0)
        for (pugi::xml_node rte : root.children())
            if (rte.type() == pugi::node_element && local_name(rte) == "rte")
                take_points(rte, "rtept", file_name, datum, table, c);
    if (c.points == 0) c.messages << "orbiline: " << file_name << ": no waypoints in the file\n";
    if (c.taken == WaypointTable::kMax && c.points > c.taken)
        c.messages << "orbiline: " << file_name << ": the first ten waypoints taken\n";
    return c.messages.str();
}

void load_gpx_waypoints(const std::string& path, std::unique_ptr<DatumService>& datum,
                        WaypointTable& table) {
    bool ok = false;
    const std::string text = read_whole(path, ok);
    std::string messages;
    if (!ok) {
        table = WaypointTable{};
        messages = "orbiline: cannot read " + path + "; no waypoints\n";
    } else {
        messages = read_gpx_waypoints(path, text, datum_service(datum), table);
    }
    std::cerr << messages;
}

}  // namespace orbiline
