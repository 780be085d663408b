/*
 * Runs one Xvfb process for the whole test program and reads its screen back from the framebuffer
 * file that Xvfb keeps in a directory of its own. start_test_display() has to succeed first: it
 * launches the server, learns the display number through a pipe and sets DISPLAY, which SDL and
 * child processes then pick up. read_test_display() loads the file afresh on each call, checks its
 * header and turns the pixels into 0xRRGGBB. Both reach the same server object, which also
 * remembers whether the launch worked.
 */
#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace orbiline::testing {

namespace {

// Tries the PATH entries from left to right and returns the first executable match, or an empty
// string. With "/a:/b" it tests /a/Xvfb, then /b/Xvfb; the last entry has no colon, so the rest
// becomes empty and the loop ends.
std::string find_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        dirs = colon == std::string_view::npos ? "" : dirs.substr(colon + 1);
    }
    return {};
}

// Reads the display number Xvfb writes to the pipe once it accepts clients.
std::string read_display_number(int fd) {
    std::string number;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The ten seconds apply to each character, not to the whole number; a timeout gives an
        // empty string, which launch() takes as failure.
        if (::poll(&p, 1, 10000) <= 0) return {};
        char c;
        // End of file arrives here when Xvfb exits without writing a number, so a failed start is
        // noticed without waiting for the timeout.
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return number;
        number += c;
    }
}

class XvfbServer {
  public:
    ~XvfbServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        // Removed only after waitpid, when the server can no longer be using the files in it.
        std::error_code ec;
        std::filesystem::remove_all(fbdir_, ec);
    }

    const std::filesystem::path& framebuffer_dir() const { return fbdir_; }

    bool start(std::string* why) {
        // One attempt per program: a later call gets the first result and leaves *why alone, which
        // is why start_test_display() keeps the reason in a static.
        if (started_) return ok_;
        started_ = true;
        const std::string xvfb = find_on_path("Xvfb");
        if (xvfb.empty()) {
            *why = "Xvfb is not installed";
            return false;
        }
        ok_ = launch(xvfb, why);
        return ok_;
    }

  private:
    bool launch(const std::string& xvfb, std::string* why) {
        fbdir_ = std::filesystem::temp_directory_path() /
                 ("orbiline-xvfb-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fbdir_);
        const std::string screen =
            std::to_string(kTestScreenWidth) + "x" + std::to_string(kTestScreenHeight) + "x24";
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-br",
                    "-fbdir", fbdir_.c_str(), "-nolisten", "tcp", "-noreset",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent's write end must be closed by now, or the read would never see end of file if
        // Xvfb died.
        const std::string number = pid_ > 0 ? read_display_number(fds[0]) : "";
        ::close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb did not start";
            return false;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    bool started_ = false;
    bool ok_ = false;
    pid_t pid_ = -1;
    std::filesystem::path fbdir_;
};

XvfbServer& server() {
    static XvfbServer the_server;  // one server for the whole test program, stopped at exit
    return the_server;
}

// The framebuffer file is an XWD image: a header of 32-bit fields (in either byte order, told
// apart by the format version 7), the window name, the colour map, then the pixels.
struct XwdHeader {
    std::uint32_t header_size, version, width, height, byte_order, bits_per_pixel, bytes_per_line,
        ncolors;
};

std::uint32_t word(const std::string& b, std::size_t at, bool big_endian) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto byte = static_cast<unsigned char>(b[at + i]);
        // The bytes 00 00 00 07 give 7 in big-endian order and 0x07000000 in little-endian, which
        // is how parse_header() tells the two apart.
        v = big_endian ? v << 8 | byte : v | std::uint32_t{byte} << (8 * i);
    }
    return v;
}

std::uint32_t field(const std::string& b, int index, bool big_endian) {
    return word(b, static_cast<std::size_t>(index) * 4, big_endian);
}

bool parse_header(const std::string& b, XwdHeader& h) {
    if (b.size() < 100) return false;
    const bool big = field(b, 1, true) == 7;
    if (!big && field(b, 1, false) != 7) return false;
    h = {field(b, 0, big), field(b, 1, big),  field(b, 4, big),  field(b, 5, big),
         field(b, 7, big), field(b, 11, big), field(b, 12, big), field(b, 19, big)};
    // read_test_display() steps four bytes per pixel, so other depths are refused.
    return h.bits_per_pixel == 32;
}

}  // namespace

bool start_test_display(std::string* why) {
    static std::string reason;
    const bool ok = server().start(&reason);
    if (!ok) *why = reason;
    return ok;
}

bool read_test_display(std::vector<std::uint32_t>& pixels, int& width, int& height) {
    std::ifstream in(server().framebuffer_dir() / "Xvfb_screen0", std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(in)), {});
    XwdHeader h;
    if (!parse_header(b, h)) return false;
    // header_size already covers the window name, and each colour map entry takes 12 bytes: a
    // header of 160 with 256 colours puts the first pixel at 3232.
    const std::size_t start = h.header_size + std::size_t{h.ncolors} * 12;
    if (b.size() < start + std::size_t{h.bytes_per_line} * h.height) return false;
    width = static_cast<int>(h.width);
    height = static_cast<int>(h.height);
    pixels.assign(std::size_t{h.width} * h.height, 0);
    // Pixel byte order is a header field of its own and may differ from the order the header is
    // written in.
    const bool msb_first = h.byte_order == 1;
    for (std::uint32_t y = 0; y < h.height; ++y)
        for (std::uint32_t x = 0; x < h.width; ++x) {
            // Rows are bytes_per_line apart, which may be more than width * 4 when they are
            // padded.
            const std::size_t at = start + std::size_t{y} * h.bytes_per_line + x * 4;
            pixels[std::size_t{y} * h.width + x] = word(b, at, msb_first) & 0xFFFFFF;
        }
    return true;
}

}  // namespace orbiline::testing
