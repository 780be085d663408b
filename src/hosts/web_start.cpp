/*
 * Turns the text of a serve address into an address and port, keeps one page key per user in a
 * file, and builds the URLs and QR code that lead a browser to the page. parse_serve_address comes
 * first; its result and the key from kept_web_key then go into web_page_urls, and qr_code_text can
 * draw one of those URLs. Failure is an empty result, and the functions that deal with the key
 * also put the reason in *why.
 */
#include "hosts/web_start.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/ip/address.hpp>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace orbiline {

namespace {

// 16 random bytes become 32 hex digits; is_key, read_key's buffer and new_key all follow this
// size, but read_key's message spells out the 32.
constexpr std::size_t kKeyBytes = 16;
constexpr int kQuietZone = 2;

// from_chars takes no sign or leading space, and end must reach the end of the text: "8947x" fails
// there, "70000" at the range test.
std::optional<unsigned short> port_of(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value > 65535)
        return std::nullopt;
    return static_cast<unsigned short>(value);
}

// Takes literals only and looks up no names. The result is rewritten in standard form, so
// "[0:0:0:0:0:0:0:1]" gives "::1".
std::optional<std::string> address_of(std::string_view text) {
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    if (text == "localhost") return std::string("127.0.0.1");
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(std::string(text), ec);
    if (ec) return std::nullopt;
    return address.to_string();
}

std::string state_directory(std::string* why) {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is passed over, since it would move the key with the working directory.
    if (state && *state == '/') return std::string(state) + "/orbiline";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.local/state/orbiline";
    *why = "neither XDG_STATE_HOME nor HOME names a directory";
    return {};
}

// Each missing directory of path made with mode 0700.
bool make_directories(const std::string& path, std::string* why) {
    // Cuts the path at each slash after the first character: "/a/b" makes "/a", then "/a/b" when
    // find gives npos, which also ends the loop.
    for (std::size_t at = 1; at != std::string::npos;) {
        at = path.find('/', at + 1);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

bool is_key(std::string_view text) {
    return text.size() == 2 * kKeyBytes &&
           text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::string read_key(int fd, const std::string& path, std::string* why) {
    // The checks are made on the open descriptor, so the file examined is the very file read, even
    // if the name is changed meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        *why = path + " is not a file of this user's alone (mode 0600)";
        return {};
    }
    // 34 bytes: 32 digits, a newline and one more, so that a longer file shows up as too long
    // instead of being cut to a valid key. A failed read leaves an empty view, which is_key
    // refuses.
    char text[2 * kKeyBytes + 2] = {};
    const ssize_t n = ::read(fd, text, sizeof text);
    std::string_view key(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    if (key.ends_with('\n')) key.remove_suffix(1);
    if (!is_key(key)) {
        *why = path + " does not hold a key (32 hex digits); remove it for a new one";
        return {};
    }
    return std::string(key);
}

std::string new_key(std::string* why) {
    unsigned char bytes[kKeyBytes];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        *why = std::string("no random numbers: ") + std::strerror(errno);
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xA7 becomes "a7".
        key += kHex[b >> 4];
        key += kHex[b & 15];
    }
    return key;
}

std::string make_key_file(const std::string& path, std::string* why) {
    // O_EXCL makes this fail if the name has appeared since kept_web_key looked, so an existing
    // key is not overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return {};
    }
    std::string key = new_key(why);
    const std::string line = key + "\n";
    // A short write counts as failure, and fsync comes before the key is returned, so a key in use
    // has reached the file.
    const bool written =
        !key.empty() &&
        ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
        ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        // new_key may have given its reason already, which must not be replaced; this relies on
        // *why being empty on entry.
        if (why->empty()) *why = path + ": " + std::strerror(errno);
        return {};
    }
    return key;
}

// An IPv6 address has colons of its own and needs brackets before the port: "::1" with 8947 gives
// "[::1]:8947".
std::string url_host(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

std::string page_url(const std::string& address, unsigned short port, const std::string& key) {
    return "http://" + url_host(address) + ":" + std::to_string(port) + "/?key=" + key;
}

// The machine's addresses of the listening family (both for IPv6, which takes IPv4 as well);
// link-local IPv6 addresses need a zone a browser will not take, and are left out.
std::vector<std::string> machine_addresses(bool v6) {
    std::vector<std::string> found, loopback;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return found;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        // An interface can be listed without an address, so the null test must come before the
        // family is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const int family = a->ifa_addr->sa_family;
        if (family == AF_INET) {
            ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                        sizeof text);
        } else if (family == AF_INET6 && v6) {
            const in6_addr& in = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&in)) continue;
            ::inet_ntop(AF_INET6, &in, text, sizeof text);
        } else {
            continue;
        }
        auto& into = (a->ifa_flags & IFF_LOOPBACK) ? loopback : found;
        into.push_back(text);
    }
    ::freeifaddrs(list);
    // Loopback goes last so that the first URL, the one drawn as a QR code, is one a phone can
    // reach when the machine has such an address.
    found.insert(found.end(), loopback.begin(), loopback.end());
    return found;
}

}  // namespace

std::optional<ServeAddress> parse_serve_address(std::string_view text) {
    ServeAddress where;
    if (text.empty()) return where;
    // The last colon splits off the port: "::1:8080" gives "::1" and 8080, while "8080" alone
    // keeps the default address. "[::1]" is refused, because "1]" is no port.
    const std::size_t colon = text.rfind(':');
    const auto port = port_of(colon == std::string_view::npos ? text : text.substr(colon + 1));
    if (!port) return std::nullopt;
    where.port = *port;
    if (colon == std::string_view::npos) return where;
    const auto address = address_of(text.substr(0, colon));
    if (!address) return std::nullopt;
    where.address = *address;
    return where;
}

bool is_loopback_address(const std::string& address) {
    boost::system::error_code ec;
    const auto a = boost::asio::ip::make_address(address, ec);
    return !ec && a.is_loopback();
}

std::string kept_web_key(std::string* why) {
    const std::string directory = state_directory(why);
    if (directory.empty() || !make_directories(directory, why)) return {};
    const std::string path = directory + "/serve-key";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        std::string key = read_key(fd, path, why);
        ::close(fd);
        return key;
    }
    // Only a missing file leads to a new key. Other errors, such as a link in its place, are
    // reported, since a changed key would make the URLs already handed out useless.
    if (errno != ENOENT) {
        *why = path + ": " + std::strerror(errno);
        return {};
    }
    return make_key_file(path, why);
}

std::vector<std::string> web_page_urls(const ServeAddress& where, const std::string& key) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(where.address, ec);
    std::vector<std::string> urls;
    if (!ec && address.is_unspecified()) {
        for (const std::string& a : machine_addresses(address.is_v6()))
            urls.push_back(page_url(a, where.port, key));
    }
    // Serves a specific address as well as a failed or empty interface list, so the result has at
    // least one URL and callers may use front().
    if (urls.empty()) urls.push_back(page_url(where.address, where.port, key));
    return urls;
}

std::string qr_code_text(const std::string& text) {
    QRcode* code = QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code) return {};
    const int size = code->width;
    // Modules outside the code count as light, which draws the quiet zone and also fills the lower
    // half of the last row: a 21-module code runs y from -2 to 22, and row 23 lies outside.
    auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < size && y < size && (code->data[y * size + x] & 1);
    };
    // Dark modules as the terminal's background, light ones as its text colour: printed light
    // on dark or dark on light, the code reads the same way round on a dark terminal.
    std::string out;
    for (int y = -kQuietZone; y < size + kQuietZone; y += 2) {
        for (int x = -kQuietZone; x < size + kQuietZone; ++x) {
            // A block character paints the light modules: both light give a full block, one light
            // gives its half, and two dark ones give a space.
            const bool top = !dark(x, y), bottom = !dark(x, y + 1);
            out += top && bottom ? "\u2588" : top ? "\u2580" : bottom ? "\u2584" : " ";
        }
        out += '\n';
    }
    QRcode_free(code);
    return out;
}

}  // namespace orbiline
