#include "recording/nmea_output.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/file_channel.h"

namespace orbiline {

namespace {

constexpr std::size_t kCycleBytes = 4096;  // room for a cycle with dozens of satellites

struct Speed {
    int baud;
    speed_t code;
};
constexpr std::array<Speed, 8> kSpeeds{{{4800, B4800},
                                        {9600, B9600},
                                        {19200, B19200},
                                        {38400, B38400},
                                        {57600, B57600},
                                        {115200, B115200},
                                        {230400, B230400},
                                        {460800, B460800}}};

std::optional<speed_t> speed_code(int baud) {
    for (const Speed& s : kSpeeds)
        if (s.baud == baud) return s.code;
    return std::nullopt;
}

std::string error_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

[[noreturn]] void fail(const std::string& what, int err) {
    throw std::runtime_error(what + ": " + error_text(err));
}

// Raw 8N1 at the speed, modem lines ignored; false when the terminal refuses it.
bool make_raw(int fd, speed_t speed) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    t.c_cflag |= CS8;
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

void set_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Points link at target, replacing an earlier link of that name (never another kind of file).
void make_link(const std::string& link, const std::string& target) {
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0 && !S_ISLNK(st.st_mode))
        throw std::runtime_error(link + ": exists and is not a symbolic link");
    const std::string temporary = link + ".new";
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) fail(link, errno);
    if (::rename(temporary.c_str(), link.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        fail(link, err);
    }
}

}  // namespace

std::optional<NmeaTarget> parse_nmea_target(std::string_view text, std::string* error) {
    const auto refuse = [&](std::string why) -> std::optional<NmeaTarget> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    NmeaTarget t;
    if (text == "-") {
        t.kind = NmeaTarget::Kind::standard_output;
        return t;
    }
    if (text.starts_with("pty:")) {
        t.kind = NmeaTarget::Kind::pty;
        t.name = text.substr(4);
        if (t.name.empty()) return refuse("pty: needs the name of the link to make");
        return t;
    }
    if (text.starts_with("serial:")) {
        t.kind = NmeaTarget::Kind::serial;
        std::string_view device = text.substr(7);
        const auto at = device.rfind('@');
        if (at != std::string_view::npos) {
            const std::string_view baud = device.substr(at + 1);
            const auto r = std::from_chars(baud.data(), baud.data() + baud.size(), t.baud);
            if (r.ec != std::errc{} || r.ptr != baud.data() + baud.size() || !speed_code(t.baud))
                return refuse("not a serial speed: " + std::string(baud));
            device = device.substr(0, at);
        }
        if (device.empty()) return refuse("serial: needs a device");
        t.name = device;
        return t;
    }
    if (text.empty()) return refuse("expected a target, not an empty text");
    t.name = text;
    return t;
}

NmeaOutput::~NmeaOutput() {
    close(0);
}

void NmeaOutput::open(const NmeaTarget& target) {
    target_ = target;
    rest_.reserve(kCycleBytes);
    switch (target.kind) {
        case NmeaTarget::Kind::pty: {
            fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            own_fd_ = fd_ >= 0;
            if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) fail("pty", errno);
            const char* name = ::ptsname(fd_);
            if (!name) fail("pty", errno);
            slave_path_ = name;
            // Raw from the start: the terminal keeps its settings while the program holds it.
            const int slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            const bool raw = slave >= 0 && make_raw(slave, B4800);
            const int err = errno;
            if (slave >= 0) ::close(slave);
            if (!raw) fail(slave_path_, err);
            set_non_blocking(fd_);
            make_link(target.name, slave_path_);
            break;
        }
        case NmeaTarget::Kind::serial: {
            fd_ = ::open(target.name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fd_ < 0) fail(target.name, errno);
            own_fd_ = true;
            if (!::isatty(fd_)) throw std::runtime_error(target.name + ": not a serial device");
            if (!make_raw(fd_, *speed_code(target.baud))) fail(target.name, errno);
            break;
        }
        case NmeaTarget::Kind::standard_output: {
            struct stat st {};
            if (::fstat(1, &st) != 0) fail("standard output", errno);
            regular_ = S_ISREG(st.st_mode);
            socket_ = S_ISSOCK(st.st_mode);
            fd_ = 1;
            if (!regular_ && !socket_) {
                // A description of its own, so that not waiting leaves standard error as it is.
                const int own = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (own >= 0) {
                    fd_ = own;
                    own_fd_ = true;
                }
            }
            break;
        }
        case NmeaTarget::Kind::path: {
            struct stat st {};
            fifo_ = ::stat(target.name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
            if (fifo_) break;  // opened when a reader has it
            fd_ = ::open(target.name.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
            if (fd_ < 0) fail(target.name, errno);
            own_fd_ = true;
            regular_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
            break;
        }
    }
    open_ = true;
}

// A FIFO without a writer end is opened when a reader has come; a pty has a reader while its
// slave is open.
bool NmeaOutput::ready() {
    if (target_.kind == NmeaTarget::Kind::pty) return pty_reader();
    if (fd_ >= 0) return true;
    if (!fifo_ || !failure_.empty()) return false;
    fd_ = ::open(target_.name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    own_fd_ = fd_ >= 0;
    return fd_ >= 0;
}

void NmeaOutput::reader_gone() {
    if (!rest_.empty()) ++dropped_;  // the reader went away with part of it
    rest_.clear();
    if (fifo_ && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

namespace {

// The next piece of text to write: whole sentences up to PIPE_BUF bytes, which a pipe takes
// all at once or not at all (a pseudo-terminal or a device may take part of it).
std::string_view next_piece(std::string_view text) {
    if (text.size() <= PIPE_BUF) return text;
    const std::size_t end = text.rfind('\n', PIPE_BUF - 1);
    return end == std::string_view::npos ? text.substr(0, PIPE_BUF) : text.substr(0, end + 1);
}

}  // namespace

// One write without waiting: 0 and the bytes taken, or the errno.
int NmeaOutput::write_now(std::string_view piece, std::size_t& written) {
    if (!socket_) return write_available(fd_, piece, written);
    written = 0;
    for (;;) {
        const ssize_t n = ::send(fd_, piece.data(), piece.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            written = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) return errno == EWOULDBLOCK ? EAGAIN : errno;
    }
}

// When the last reader of a pty has gone, what it left unread (perhaps the first part of a
// cycle) is thrown away, so that the next reader begins with a whole sentence.
bool NmeaOutput::pty_reader() {
    pollfd p{fd_, POLLOUT, 0};
    ::poll(&p, 1, 0);
    const bool reader = (p.revents & POLLHUP) == 0;
    if (!reader && had_reader_) {
        if (!rest_.empty()) ++dropped_;
        rest_.clear();
        const int slave = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave >= 0) {
            ::tcflush(slave, TCIFLUSH);
            ::close(slave);
        }
    }
    had_reader_ = reader;
    return reader;
}

// What the reader has not taken of the last cycle; true when nothing is left.
bool NmeaOutput::send_rest() {
    while (!rest_.empty()) {
        std::size_t written = 0;
        const int err = write_now(next_piece(rest_), written);
        if (err == EAGAIN) return false;
        if (err != 0) {
            reader_gone();  // EPIPE, EIO: the rest went with the reader
            return true;
        }
        rest_.erase(0, written);
        if (written == 0) return false;
    }
    return true;
}

// A pty's reader may write to it (a daemon probing its receiver): nobody reads that.
void NmeaOutput::drain_input() {
    if (target_.kind != NmeaTarget::Kind::pty) return;
    char junk[512];
    while (::read(fd_, junk, sizeof junk) > 0) {
    }
}

void NmeaOutput::write_file(std::string_view cycle) {
    const off_t start = ::lseek(fd_, 0, SEEK_CUR);
    const int err = write_fully(fd_, cycle);
    if (err == 0) return;
    if (start >= 0 && ::ftruncate(fd_, start) == 0) ::lseek(fd_, start, SEEK_SET);
    failure_ = error_text(err);
    ++dropped_;
    ::close(fd_);
    fd_ = -1;
}

void NmeaOutput::send_cycle(std::string_view cycle) {
    if (!open_) return;
    ++cycles_;
    if (!ready()) {
        ++dropped_;
        return;
    }
    if (regular_) {
        write_file(cycle);
        return;
    }
    drain_input();
    if (!send_rest()) {
        ++dropped_;
        return;
    }
    if (fd_ < 0) {  // the reader went away with the rest; this cycle waits for the next one
        ++dropped_;
        return;
    }
    rest_.assign(cycle);
    if (send_rest() || rest_.size() < cycle.size()) return;
    rest_.clear();  // nothing of it was taken: dropped, not sent late
    ++dropped_;
}

void NmeaOutput::close(int wait_ms) {
    for (int waited = 0; open_ && fd_ >= 0 && !rest_.empty() && waited < wait_ms; waited += 10) {
        if (send_rest()) break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    if (own_fd_ && fd_ >= 0) ::close(fd_);
    if (open_ && target_.kind == NmeaTarget::Kind::pty) {
        char linked[4096];
        const ssize_t n = ::readlink(target_.name.c_str(), linked, sizeof linked);
        if (n > 0 && std::string_view(linked, static_cast<std::size_t>(n)) == slave_path_)
            ::unlink(target_.name.c_str());
    }
    fd_ = -1;
    open_ = false;
}

}  // namespace orbiline
