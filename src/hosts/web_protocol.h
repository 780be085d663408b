// What the web server and its page say to each other, apart from HTTP and WebSocket themselves.
// Frames, server to page, one binary message each: a 16-byte head (byte 0 'F'; 1 the first canvas
// row sent; 2 how many rows follow; 3 and 4 the input cursor's text row and column, row 0 for
// none; 8..15 the wall-clock time of the fix update shown, in ms since 1970, a little-endian
// IEEE double, 0 before the first), then 80 bytes per row, eight pixels a byte, the most
// significant bit leftmost. The first frame a page gets holds all 200 rows; later ones only the
// span of rows that changed since the frame the page got before (none when only the cursor or
// the stamp moved). Keys, page to server, one text message each: "F1".."F10", "Enter",
// "Backspace", "Esc", "Up", "Down", "Left", "Right", or "c" and one printable ASCII character.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "hosts/web_shared.h"

namespace orbiline {

constexpr std::size_t kWebFrameHead = 16;
constexpr std::size_t kWebFrameMax = kWebFrameHead + kBytesPerRow * kScreenHeight;
using WebFrameBytes = std::array<std::uint8_t, kWebFrameMax>;

// The message that takes a page from the plane it shows (nullptr: nothing yet) to the frame;
// returns its length in out.
std::size_t encode_web_frame(const std::uint8_t* shown, const WebFrame& frame, WebFrameBytes& out);

// The key a page's message names; false for anything else.
bool web_key_of(std::string_view message, Key& key);

// GET /fix's JSON document.
std::string web_fix_json(const WebFix& fix);

// Compares two texts in a time that depends on their lengths only.
bool same_secret(std::string_view a, std::string_view b);

}  // namespace orbiline
