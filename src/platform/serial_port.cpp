#include "platform/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "platform/serial_marks.h"

namespace orbiline {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHookInterval = std::chrono::milliseconds(15);
constexpr auto kLostReadDelay = std::chrono::milliseconds(75);
constexpr int kReopenIntervalMs = 500;
constexpr char kEndMark = 26;

std::optional<speed_t> speed_for(int baud) {
    switch (baud) {
        case 75:
            return B75;
        case 110:
            return B110;
        case 150:
            return B150;
        case 300:
            return B300;
        case 600:
            return B600;
        case 1200:
            return B1200;
        case 1800:
            return B1800;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        case 460800:
            return B460800;
        default:
            return std::nullopt;
    }
}

tcflag_t frame_flags(const SerialOptions& o) {
    static constexpr std::array<tcflag_t, 4> kSizes = {CS5, CS6, CS7, CS8};
    tcflag_t flags = CLOCAL | CREAD | kSizes[static_cast<std::size_t>(o.data_bits - 5)];
    if (o.stop_bits == 2) flags |= CSTOPB;
    if (o.parity != 'N') flags |= PARENB;
    if (o.parity == 'O' || o.parity == 'M') flags |= PARODD;
    if (o.parity == 'S' || o.parity == 'M') flags |= CMSPAR;
    return flags;
}

// Raw line with error marking; returns false (errno set) when fd is no terminal of ours.
bool configure(int fd, const SerialOptions& o) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | IMAXBEL);
    t.c_iflag |= INPCK | PARMRK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= frame_flags(o);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    speed_t speed = speed_for(o.baud).value_or(B9600);
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

// Takes the device for this program alone: no other opener (TIOCEXCL) and no other program that
// locks its serial devices (flock). Returns false with errno EBUSY when another has it.
bool take_exclusively(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) errno = EBUSY;
        return errno != EBUSY;  // a file system without locks does not stop us
    }
    ::ioctl(fd, TIOCEXCL);
    return true;
}

// Returns the descriptor, or -1 with the errno that stopped it.
int open_device(const std::string& device, const SerialOptions& o, int& err) {
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    if (!take_exclusively(fd)) {
        err = errno;
        ::close(fd);
        return -1;
    }
    if (!configure(fd, o)) {
        err = errno == ENOTTY || errno == EINVAL ? ENODEV : errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

// What tells one serial device from another that later takes its name. A USB adapter is known by
// its names under /dev/serial/by-id (maker, product, serial number), another device with a
// place in sysfs by that place; a pseudo-terminal has neither and never comes back once hung up,
// so a name given through a link stands for a new device only when the link was made anew.
struct DeviceIdentity {
    std::string hardware;  // by-id names, or the sysfs device path; empty for none
    bool link = false;     // the name was given through a link
    ino_t link_inode = 0;
    std::string link_target;

    static DeviceIdentity of(const std::string& path) {
        DeviceIdentity id;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode))
            id.hardware = hardware_of(st.st_rdev);
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
            std::error_code ec;
            id.link = true;
            id.link_inode = lst.st_ino;
            id.link_target = std::filesystem::read_symlink(path, ec).string();
        }
        return id;
    }

    // Whether a device now found under the name is the one that went away.
    bool same_device(const DeviceIdentity& now) const {
        if (!hardware.empty()) return now.hardware == hardware;
        return now.hardware.empty() && now.link &&
               (now.link_inode != link_inode || now.link_target != link_target);
    }

  private:
    static std::string hardware_of(dev_t rdev) {
        namespace fs = std::filesystem;
        std::error_code ec;
        std::string names;
        for (fs::directory_iterator it("/dev/serial/by-id", ec), end; !ec && it != end;
             it.increment(ec)) {
            struct stat st {};
            if (::stat(it->path().c_str(), &st) == 0 && st.st_rdev == rdev)
                names += it->path().filename().string() + " ";
        }
        if (!names.empty()) return names;
        const std::string sysfs = "/sys/dev/char/" + std::to_string(major(rdev)) + ":" +
                                  std::to_string(minor(rdev)) + "/device";
        const fs::path place = fs::canonical(sysfs, ec);
        return ec ? std::string() : place.string();
    }
};

class SerialPort final : public ChannelImpl {
  public:
    SerialPort(std::string_view port, const std::string& device, const SerialOptions& options,
               int fd)
        : port_(port),
          device_(device),
          options_(options),
          fd_(fd),
          ring_(static_cast<std::size_t>(options.receive_buffer)) {
        if (::pipe2(wake_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(fd_);
            throw ChannelError(57, "pipe");
        }
        reset_overrun_count();
        identity_ = DeviceIdentity::of(device_);
        try {
            reader_ = std::thread([this] { run(); });
        } catch (const std::system_error& e) {
            close_descriptors();
            throw ChannelError(57, e.what());
        }
    }
    ~SerialPort() override { close(); }

    bool readable() const override { return true; }
    bool writable() const override { return true; }
    std::string_view port() const override { return port_; }
    bool line_end_takes_lf() const override { return false; }

    void begin_read(const WaitHook&) override {
        std::unique_lock lock(mutex_);
        raise_line_error();
    }
    // A chunk never reaches past a place where characters were lost; a read that comes to such
    // a place raises 69 there.
    std::string_view peek(const WaitHook& hook) override {
        std::unique_lock lock(mutex_);
        if (!wait_for_data(lock, hook)) return {};
        std::size_t n = std::min(count_, ring_.size() - head_);
        if (!gaps_.empty()) {
            const std::uint64_t before_gap = gaps_.front() - taken_;
            if (before_gap == 0) {
                gaps_.pop_front();
                throw ChannelError(69);
            }
            n = static_cast<std::size_t>(std::min<std::uint64_t>(n, before_gap));
        }
        return {ring_.data() + head_, n};
    }
    void consume(std::size_t count) override {
        std::lock_guard lock(mutex_);
        head_ = (head_ + count) % ring_.size();
        count_ -= count;
        taken_ += count;
    }
    bool at_end(const WaitHook& hook) override {
        std::unique_lock lock(mutex_);
        return wait_for_data(lock, hook) && count_ == 0;
    }

    void write(std::string_view text, bool end_line) override {
        staged_.clear();
        for (char c : text) stage(c);
        if (end_line) {
            stage('\r');
            stage('\n');
        }
        send_staged();
    }

    void close() override {
        if (closed_) return;
        closed_ = true;
        if (options_.text_mode) {
            staged_.assign(1, kEndMark);
            try {
                send_staged();
            } catch (const ChannelError&) {
                // a device that has gone cannot take the mark; closing goes on
            }
        }
        char stop = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_[1], &stop, 1);
        if (reader_.joinable()) reader_.join();
        close_descriptors();
    }

  private:
    // ---- the program's side
    void raise_line_error() {
        if (line_error_) {
            line_error_ = false;
            throw ChannelError(57);
        }
    }
    void raise_pending() {
        if (!gaps_.empty() && gaps_.front() == taken_) {
            gaps_.pop_front();
            throw ChannelError(69);
        }
        raise_line_error();
    }

    // Returns with a character buffered or the end mark seen; calls the hook while it waits.
    // false when the hook gave the wait up.
    bool wait_for_data(std::unique_lock<std::mutex>& lock, const WaitHook& hook) {
        std::optional<Clock::time_point> lost_since;
        while (count_ == 0 && !mark_seen_) {
            raise_pending();
            if (!lost_) {
                lost_since.reset();
            } else if (!lost_since) {
                lost_since = Clock::now();
            } else if (Clock::now() - *lost_since >= kLostReadDelay) {
                throw ChannelError(57, device_ + ": device gone");
            }
            cv_.wait_for(lock, kHookInterval);
            lock.unlock();
            const bool give_up = hook && hook() == WaitAnswer::give_up;
            lock.lock();
            if (give_up) return false;
        }
        return true;
    }

    void stage(char c) {
        const bool dropped = options_.text_mode && c == '\n' && last_sent_cr_;
        last_sent_cr_ = c == '\r';
        if (!dropped) staged_.push_back(c);
    }

    void send_staged() {
        std::lock_guard lock(fd_mutex_);
        if (fd_ < 0) throw ChannelError(57, device_ + ": device gone");
        if (int err = write_fully(fd_, staged_))
            throw ChannelError(57, device_ + ": " + std::generic_category().message(err));
    }

    void close_descriptors() {
        if (fd_ >= 0) ::ioctl(fd_, TIOCNXCL);  // others may open the line again
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        for (int& w : wake_) {
            if (w >= 0) ::close(w);
            w = -1;
        }
    }

    // ---- the reader thread
    void run() {
        for (;;) {
            if (fd_ < 0) {
                if (wait_for_stop(kReopenIntervalMs)) return;
                reopen();
                continue;
            }
            std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}}};
            int n = ::poll(fds.data(), fds.size(), -1);
            if (n < 0 && errno != EINTR) lose_device();
            if (n <= 0) continue;
            if (fds[1].revents != 0) return;
            if (fds[0].revents & POLLIN) {
                receive();
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                lose_device();
            }
        }
    }

    bool wait_for_stop(int timeout_ms) {
        pollfd pfd{wake_[0], POLLIN, 0};
        return ::poll(&pfd, 1, timeout_ms) > 0;
    }

    void receive() {
        std::array<unsigned char, 512> raw;
        ssize_t n = ::read(fd_, raw.data(), raw.size());
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0) return lose_device();
        std::array<char, raw.size() + 1> decoded;  // a mark byte held over from the last read
        bool line_error = false;
        std::size_t k =
            decoder_.decode(raw.data(), static_cast<std::size_t>(n), decoded.data(), line_error);
        if (hardware_overrun()) line_error = true;
        store(std::string_view(decoded.data(), k), line_error);
    }

    void store(std::string_view chars, bool line_error) {
        {
            std::lock_guard lock(mutex_);
            if (line_error) line_error_ = true;
            for (char c : chars) store_one(c);
        }
        cv_.notify_all();
    }

    void store_one(char c) {
        if (mark_seen_) return;  // the input has ended; what follows is not kept
        if (options_.text_mode && c == kEndMark) {
            mark_seen_ = true;
        } else if (count_ == ring_.size()) {
            const std::uint64_t at = taken_ + count_;  // where the lost characters were
            if (gaps_.empty() || gaps_.back() != at) gaps_.push_back(at);
        } else {
            ring_[(head_ + count_) % ring_.size()] = c;
            ++count_;
        }
    }

    void lose_device() {
        {
            std::lock_guard lock(fd_mutex_);
            ::close(fd_);
            fd_ = -1;
        }
        {
            std::lock_guard lock(mutex_);
            lost_ = true;
        }
        cv_.notify_all();
    }

    // Opens the device under the name again, unless what has the name now is another device.
    void reopen() {
        const DeviceIdentity now = DeviceIdentity::of(device_);
        if (!identity_.same_device(now)) return;
        int err = 0;
        int fd = open_device(device_, options_, err);
        if (fd < 0) return;
        identity_ = now;
        {
            std::lock_guard lock(fd_mutex_);
            fd_ = fd;
        }
        decoder_.reset();
        reset_overrun_count();
        {
            std::lock_guard lock(mutex_);
            lost_ = false;
        }
        cv_.notify_all();
    }

    // Overruns are not marked in the data; the driver counts them (not every device can).
    bool hardware_overrun() {
        if (!counts_overruns_) return false;
        serial_icounter_struct counts{};
        if (::ioctl(fd_, TIOCGICOUNT, &counts) != 0) {
            counts_overruns_ = false;
            return false;
        }
        const long total = static_cast<long>(counts.overrun) + counts.buf_overrun;
        const bool more = total != overruns_;
        overruns_ = total;
        return more;
    }
    void reset_overrun_count() {
        counts_overruns_ = true;
        hardware_overrun();
    }

    const std::string port_;
    const std::string device_;
    const SerialOptions options_;
    // fd_ changes only on the reader thread, under fd_mutex_; writes use it under the same lock.
    int fd_;
    std::mutex fd_mutex_;
    std::array<int, 2> wake_{-1, -1};
    std::thread reader_;

    std::mutex mutex_;  // guards the buffer and the flags below
    std::condition_variable cv_;
    std::vector<char> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    std::uint64_t taken_ = 0;         // characters consumed since the port opened
    std::deque<std::uint64_t> gaps_;  // where characters were lost, counted as taken_ is
    bool line_error_ = false;
    bool lost_ = false;
    bool mark_seen_ = false;

    // reader thread only
    DeviceIdentity identity_;
    MarkDecoder decoder_;
    bool counts_overruns_ = true;
    long overruns_ = 0;

    // program thread only
    bool last_sent_cr_ = false;
    bool closed_ = false;
    std::string staged_;
};

}  // namespace

// Serial devices belong to the group dialout: a user outside it may not open them.
constexpr const char* kDialoutHint =
    "; serial ports need the group dialout: sudo adduser $USER dialout, then log in again";

std::unique_ptr<ChannelImpl> open_serial_port(std::string_view port_name, const std::string& device,
                                              const SerialOptions& options) {
    if (!speed_for(options.baud)) throw ChannelError(64, "serial speed");
    int err = 0;
    int fd = open_device(device, options, err);
    if (fd < 0)
        throw ChannelError(open_error_number(err, OpenPurpose::Port),
                           device + ": " + std::generic_category().message(err) +
                               (err == EACCES || err == EPERM ? kDialoutHint : ""));
    return std::make_unique<SerialPort>(port_name, device, options, fd);
}

}  // namespace orbiline
