/*
 * Turns frames and fixes into the bytes and JSON that pages receive, and their text messages back
 * into keys. Nothing is remembered between calls: the caller keeps the plane each page shows and
 * passes it with the next frame. If that plane were not what the page shows, rows taken for
 * unchanged would stay stale there.
 */
#include "hosts/web_protocol.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

namespace orbiline {

namespace {

bool row_differs(const std::uint8_t* a, const std::uint8_t* b, int row) {
    const std::size_t at = static_cast<std::size_t>(row * kBytesPerRow);
    return std::memcmp(a + at, b + at, kBytesPerRow) != 0;
}

void put_stamp(double stamp_ms, std::uint8_t* at) {
    static_assert(std::endian::native == std::endian::little, "frames are little-endian");
    std::memcpy(at, &stamp_ms, sizeof stamp_ms);
}

const char* kind_name(WebFixKind kind) {
    switch (kind) {
        case WebFixKind::none:
            return "none";
        case WebFixKind::two_d:
            return "2d";
        case WebFixKind::three_d:
            return "3d";
        case WebFixKind::unknown:
            break;
    }
    return "unknown";
}

// Seconds are padded to two digits before the point and three after: 5.25 becomes 05.250.
std::string iso_time(const WebFix& f) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3fZ", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return text;
}

nlohmann::ordered_json value_or_null(bool has, double value) {
    return has ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::size_t encode_web_frame(const std::uint8_t* shown, const WebFrame& frame, WebFrameBytes& out) {
    const std::uint8_t* plane = frame.plane.data();
    int first = 0, last = kScreenHeight - 1;
    if (shown) {
        while (first < kScreenHeight && !row_differs(plane, shown, first)) ++first;
        while (last >= first && !row_differs(plane, shown, last)) --last;
    }
    // If only rows 40 and 47 differ, first is 40 and last 47, so 8 rows go out, the unchanged ones
    // between included: 16 + 640 = 656 bytes. With no difference first runs to 200 while last
    // stays 199, which gives 0 rows and the head alone.
    const int rows = last + 1 - first;
    out.fill(0);
    out[0] = 'F';
    out[1] = static_cast<std::uint8_t>(rows > 0 ? first : 0);
    out[2] = static_cast<std::uint8_t>(rows);
    out[3] = frame.cursor_row;
    out[4] = frame.cursor_col;
    put_stamp(frame.fix_stamp_ms, &out[8]);
    const std::size_t bytes = static_cast<std::size_t>(rows * kBytesPerRow);
    if (rows > 0)
        std::memcpy(&out[kWebFrameHead], plane + static_cast<std::size_t>(first * kBytesPerRow),
                    bytes);
    return kWebFrameHead + bytes;
}

// Leaves key untouched when it returns false. The two-byte form cannot clash with a name, as none
// of the names starts with a small c.
bool web_key_of(std::string_view message, Key& key) {
    if (message.size() == 2 && message[0] == 'c' && message[1] >= ' ' && message[1] <= '~') {
        key = Key::character(message[1]);
        return true;
    }
    struct Named {
        std::string_view name;
        Key key;
    };
    static const Named kKeys[] = {
        {"Enter", Key::character(13)},      {"Backspace", Key::character(8)},
        {"Esc", Key::character(27)},        {"Up", Key::special(kScanUp)},
        {"Down", Key::special(kScanDown)},  {"Left", Key::special(kScanLeft)},
        {"Right", Key::special(kScanRight)}};
    for (const Named& k : kKeys)
        if (k.name == message) {
            key = k.key;
            return true;
        }
    // The whole message has to match, so F11 or F01 names no key.
    for (int n = 1; n <= 10; ++n)
        if (message == "F" + std::to_string(n)) {
            key = Key::function(n);
            return true;
        }
    return false;
}

std::string web_fix_json(const WebFix& f) {
    nlohmann::ordered_json j;
    j["time"] = f.has_time ? nlohmann::ordered_json(iso_time(f)) : nlohmann::ordered_json(nullptr);
    j["lat"] = value_or_null(f.has_position, f.lat_deg);
    j["lon"] = value_or_null(f.has_position, f.lon_deg);
    j["height"] = value_or_null(f.has_height, f.height_m);
    j["speed"] = value_or_null(f.has_speed, f.speed_mps);
    j["course"] = value_or_null(f.has_course, f.course_deg);
    // Null until a fix has been shown, which a page can tell from "none", a fix report without a
    // position solution.
    j["fix"] =
        f.shown ? nlohmann::ordered_json(kind_name(f.kind)) : nlohmann::ordered_json(nullptr);
    j["satellites_used"] =
        f.has_used ? nlohmann::ordered_json(f.satellites_used) : nlohmann::ordered_json(nullptr);
    j["satellites_in_view"] = f.satellites_in_view;
    return j.dump() + "\n";
}

bool same_secret(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Differences are gathered over the full length; stopping at the first would let the time
    // taken show how much of the text matched.
    unsigned char differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

}  // namespace orbiline
