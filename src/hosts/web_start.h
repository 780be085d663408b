// Starting the web server from the command line: the [ADDR:]PORT to listen on, the key kept for
// this user, the page's addresses to print, and their QR code for a phone.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbiline {

constexpr unsigned short kDefaultServePort = 8947;
constexpr const char* kDefaultServeAddress = "127.0.0.1";

struct ServeAddress {
    std::string address = kDefaultServeAddress;  // an IPv4 or IPv6 literal
    unsigned short port = kDefaultServePort;
};

// "PORT", "ADDR:PORT", "[IPV6]:PORT", "IPV6:PORT" ("::" and the like: the port is after the last
// colon), "" for the default; ADDR may also be "localhost"; port 0 takes a free port. Empty for
// anything else.
std::optional<ServeAddress> parse_serve_address(std::string_view text);
bool is_loopback_address(const std::string& address);

// The key kept in $XDG_STATE_HOME/orbiline/serve-key (~/.local/state without it): made at the
// first run, 32 random hex digits, mode 0600 in a directory of mode 0700, never through a link.
// Empty with *why filled when it can be neither read nor made, or is not the user's own alone.
std::string kept_web_key(std::string* why);

// The page's address with its key for every address the server answers on: the one it listens
// on, or each of the machine's addresses (loopback last) when it listens on all of them.
std::vector<std::string> web_page_urls(const ServeAddress& where, const std::string& key);

// The QR code of a text in Unicode half blocks, two modules a character row, with its quiet
// zone; empty when the text does not fit a code.
std::string qr_code_text(const std::string& text);

}  // namespace orbiline
