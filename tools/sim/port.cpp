#include "sim/port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <utility>

namespace orbiline::sim {

namespace {

// Nobody has read this much: the program is not listening, so it is lost as on a real line.
constexpr int kStaleInput = 2048;
// A reader that has taken nothing for this long is not reading any more.
constexpr auto kIdleReader = std::chrono::seconds(2);

void make_raw(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
    t.c_cflag |= CS8;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(fd, TCSANOW, &t);
}

std::string read_fd(int fd, int timeout_ms) {
    std::string got;
    if (fd < 0) return got;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready > 0 && !(p.revents & POLLIN)) {
        // Hung up or in error: nothing will come, so wait out the time instead of spinning.
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return got;
    }
    if (ready <= 0) return got;
    char buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) got.assign(buffer, static_cast<size_t>(n));
    return got;
}

// Writes all of bytes to a blocking descriptor, retrying interrupted writes.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

FilePort::FilePort(const std::string& path) {
    if (path.empty() || path == "-") {
        file_ = stdout;
    } else {
        file_ = std::fopen(path.c_str(), "wb");
        owned_ = true;
    }
}

FilePort::~FilePort() {
    if (owned_ && file_)
        std::fclose(file_);
    else if (file_)
        std::fflush(file_);
}

bool FilePort::write(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

std::string FilePort::read(int) {
    return {};
}

DevicePort::DevicePort(std::string path) : path_(std::move(path)) {
    open_device();
}

DevicePort::~DevicePort() {
    unplug();
}

bool DevicePort::open_device() {
    // Opened without waiting for the carrier, which the line ignores from then on.
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return false;
    if (isatty(fd_)) make_raw(fd_);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return true;
}

bool DevicePort::write(std::string_view bytes) {
    return fd_ >= 0 && write_all(fd_, bytes);
}

std::string DevicePort::read(int timeout_ms) {
    if (fd_ < 0 || !isatty(fd_)) {
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return {};
    }
    return read_fd(fd_, timeout_ms);
}

void DevicePort::unplug() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DevicePort::replug() {
    return open_device();
}

void DevicePort::drain() {
    if (fd_ >= 0 && isatty(fd_)) tcdrain(fd_);
}

PtyPort::PtyPort(std::string link) : link_(std::move(link)) {
    open_pty();
}

PtyPort::~PtyPort() {
    close_pty();
    if (!link_.empty()) ::unlink(link_.c_str());
}

bool PtyPort::open_pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) return false;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        close_pty();
        return false;
    }
    const char* name = ptsname(master_);
    slave_path_ = name ? name : "";
    slave_ = ::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave_ >= 0) make_raw(slave_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (!link_.empty()) {
        const std::string temporary = link_ + ".new";
        ::unlink(temporary.c_str());
        if (symlink(slave_path_.c_str(), temporary.c_str()) == 0)
            ::rename(temporary.c_str(), link_.c_str());
    }
    return true;
}

void PtyPort::close_pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    slave_ = master_ = -1;
}

void PtyPort::drop_stale_input() {
    int pending = 0;
    if (slave_ >= 0 && ioctl(slave_, FIONREAD, &pending) == 0 && pending > kStaleInput)
        tcflush(slave_, TCIFLUSH);
}

bool PtyPort::write(std::string_view bytes) {
    if (master_ < 0) return true;  // unplugged: the bytes go nowhere
    if (!burst_) drop_stale_input();
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // The line is full; wait a moment for the reader, as a UART would keep sending.
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 200) <= 0) return true;  // nobody reads: the rest is lost
            continue;
        }
        if (n <= 0) return true;  // the other side is gone; the receiver keeps sending
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string PtyPort::read(int timeout_ms) {
    if (master_ < 0) {
        if (timeout_ms > 0) usleep(static_cast<useconds_t>(timeout_ms) * 1000);
        return {};
    }
    return read_fd(master_, timeout_ms);
}

// The bytes written to the master that the program has not read yet. Asking with poll() first
// moves what is still in the kernel's flip buffer into the line's queue, where FIONREAD counts
// it; without that, bytes written a moment ago would look taken.
int PtyPort::unread() const {
    if (slave_ < 0) return 0;
    pollfd p{slave_, POLLIN, 0};
    poll(&p, 1, 0);
    int pending = 0;
    return ioctl(slave_, FIONREAD, &pending) == 0 ? pending : 0;
}

void PtyPort::drain() {
    // Closing the master hangs the line up and throws away what the program has not read yet,
    // so wait while it is taking what is left; a line nobody reads is given up soon.
    using Clock = std::chrono::steady_clock;
    int left = unread();
    for (auto progress = Clock::now(); left > 0 && Clock::now() - progress < kIdleReader;) {
        usleep(10 * 1000);
        const int now_left = unread();
        if (now_left < left) progress = Clock::now();
        left = now_left;
    }
}

void PtyPort::unplug() {
    close_pty();
}

bool PtyPort::replug() {
    return open_pty();
}

}  // namespace orbiline::sim
