#include "platform/file_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "base/errors.h"

namespace orbiline {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kEndMark = 26;
constexpr int kWriteWaitMs = 5000;
constexpr int kReadSliceMs = 15;
constexpr int kReadTries = 4;
constexpr int kReadPauseMs = 250;

std::string host_message(int err, const std::string& path) {
    return path + ": " + std::error_code(err, std::generic_category()).message();
}

[[noreturn]] void raise_open_error(int err, OpenPurpose purpose, const std::string& path) {
    throw ChannelError(open_error_number(err, purpose), host_message(err, path));
}

void make_blocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

bool wait_writable(int fd, int& waited_ms) {
    constexpr int kSliceMs = 20;
    pollfd pfd{fd, POLLOUT, 0};
    while (waited_ms < kWriteWaitMs) {
        int n = ::poll(&pfd, 1, kSliceMs);
        if (n > 0) return (pfd.revents & POLLOUT) != 0;
        if (n < 0 && errno != EINTR) return false;
        waited_ms += kSliceMs;
    }
    return false;
}

int write_loop(int fd, std::string_view data) {
    int waited_ms = 0;
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n == 0) return EIO;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        if (!wait_writable(fd, waited_ms)) return ETIMEDOUT;
    }
    return 0;
}

bool gives_up(const WaitHook& hook) {
    return hook && hook() == WaitAnswer::give_up;
}

// Waits until fd has something to read (or has ended), calling the hook between short slices;
// false when the hook gave the wait up.
bool wait_readable(int fd, const WaitHook& hook) {
    pollfd pfd{fd, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&pfd, 1, kReadSliceMs);
        if (n > 0 || (n < 0 && errno != EINTR)) return true;
        if (gives_up(hook)) return false;
    }
}

// Waits about ms, calling the hook now and then; false when the hook gave the wait up.
bool pause_with_hook(int ms, const WaitHook& hook) {
    for (int waited = 0; waited < ms; waited += kReadSliceMs) {
        ::poll(nullptr, 0, kReadSliceMs);
        if (gives_up(hook)) return false;
    }
    return true;
}

class DiskInput final : public ChannelImpl {
  public:
    DiskInput(int fd, bool may_wait) : fd_(fd), may_wait_(may_wait), block_(new char[kBlockSize]) {}
    ~DiskInput() override { close(); }

    bool readable() const override { return true; }
    bool writable() const override { return false; }

    std::string_view peek(const WaitHook& hook) override {
        if (pos_ == len_ && !finished_) fill(hook);
        return {block_.get() + pos_, len_ - pos_};
    }
    void consume(std::size_t count) override { pos_ += count; }

    void write(std::string_view, bool) override {}
    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    // A read that fails is tried again a few times after a pause (a drive may recover); then the
    // failure is lasting.
    // A wait given up leaves the block empty and the input not ended.
    void fill(const WaitHook& hook) {
        ssize_t n = read_block(hook);
        for (int tries = 1; n == kFailed && tries < kReadTries; ++tries) {
            if (!pause_with_hook(kReadPauseMs, hook)) return;
            n = read_block(hook);
        }
        if (n == kGaveUp) return;
        if (n < 0) throw ChannelError::lasting(57, host_message(errno, "read"));
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
        finished_ = n == 0;
        const void* mark = std::memchr(block_.get(), kEndMark, len_);
        if (mark == nullptr) return;
        len_ = static_cast<std::size_t>(static_cast<const char*>(mark) - block_.get());
        finished_ = true;
    }

    // A pipe or terminal is waited for with the hook going, so that keys are served meanwhile.
    // The bytes read, kFailed (errno says why) or kGaveUp.
    ssize_t read_block(const WaitHook& hook) {
        if (may_wait_ && !wait_readable(fd_, hook)) return kGaveUp;
        ssize_t n;
        do n = ::read(fd_, block_.get(), kBlockSize);
        while (n < 0 && errno == EINTR);
        return n;
    }

    static constexpr ssize_t kFailed = -1;
    static constexpr ssize_t kGaveUp = -2;

    int fd_;
    bool may_wait_;  // not a regular file: a read may have to wait
    std::unique_ptr<char[]> block_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    bool finished_ = false;
};

class DiskOutput final : public ChannelImpl {
  public:
    DiskOutput(int fd, bool regular) : fd_(fd), regular_(regular) {}
    ~DiskOutput() override {
        if (fd_ >= 0) ::close(fd_);
    }

    bool readable() const override { return false; }
    bool writable() const override { return true; }

    std::string_view peek(const WaitHook&) override { return {}; }
    void consume(std::size_t) override {}

    void write(std::string_view text, bool end_line) override {
        std::string_view out = text;
        if (end_line) {
            staged_.assign(text);  // one write per line: a line never reaches the disk halved
            staged_ += "\r\n";
            out = staged_;
        }
        if (int err = write_fully(fd_, out)) {
            take_back_partial_write();
            throw ChannelError(write_error_number(err), host_message(err, "write"));
        }
        written_ += out.size();
    }

    void close() override {
        if (fd_ < 0) return;
        int fd = fd_;
        fd_ = -1;
        int err = 0;
        if (regular_ && ::fdatasync(fd) != 0) err = errno;
        if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
        if (err != 0) throw ChannelError(write_error_number(err), host_message(err, "close"));
    }

  private:
    // A write that failed half-way (a full disk takes what fits) leaves part of its text in the
    // file: the file is cut back to what the writes before it made, so that it never ends in a
    // partial line. The file was new or emptied when it was opened, so that is all it holds.
    void take_back_partial_write() {
        if (!regular_) return;
        const auto end = static_cast<off_t>(written_);
        if (::ftruncate(fd_, end) == 0) ::lseek(fd_, end, SEEK_SET);
    }

    int fd_;
    bool regular_;
    std::uint64_t written_ = 0;  // bytes of the writes that went through whole
    std::string staged_;         // keeps its storage from line to line
};

// The output channel on a descriptor just opened for path (fd < 0: raises the open's error).
std::unique_ptr<ChannelImpl> disk_output_on(int fd, const std::string& path) {
    if (fd < 0) raise_open_error(errno, OpenPurpose::Write, path);
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    make_blocking(fd);
    return std::make_unique<DiskOutput>(fd, regular);
}

}  // namespace

void check_file_name(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) throw ChannelError(64);
}

int open_error_number(int err, OpenPurpose purpose) {
    const bool port = purpose == OpenPurpose::Port;
    switch (err) {
        case ENOENT:
            return port ? 68 : purpose == OpenPurpose::Read ? 53 : 76;
        case ENOTDIR:
            return port ? 68 : 76;
        case EACCES:
        case EPERM:
        case EROFS:
            return 70;
        case ENXIO:
        case ENODEV:
        case EISDIR:
            return port ? 68 : 75;
        case ELOOP:
        case ETXTBSY:
            return 75;
        case EBUSY:
            return port ? 55 : 75;
        case ENAMETOOLONG:
            return 64;
        case ENOSPC:
        case EDQUOT:
            return 61;
        case EEXIST:
            return 58;
        default:
            return 57;
    }
}

int write_error_number(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 61;
        case EACCES:
        case EPERM:
            return 70;
        default:
            return 57;
    }
}

namespace {

// Runs write (which returns 0 or an errno) with SIGPIPE held: a reader that went away gives
// EPIPE, not the end of the program, and the signal it raised is taken away.
template <class Write>
int without_sigpipe(Write write) {
    sigset_t pipe_only, previous, pending;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &previous);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    const int err = write();
    if (err == EPIPE && !was_pending) {
        timespec no_wait{};
        sigtimedwait(&pipe_only, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return err;
}

}  // namespace

int write_fully(int fd, std::string_view data) {
    return without_sigpipe([&] { return write_loop(fd, data); });
}

int write_available(int fd, std::string_view data, std::size_t& written) {
    written = 0;
    return without_sigpipe([&] {
        for (;;) {
            const ssize_t n = ::write(fd, data.data(), data.size());
            if (n >= 0) {
                written = static_cast<std::size_t>(n);
                return 0;
            }
            if (errno != EINTR) return errno == EWOULDBLOCK ? EAGAIN : errno;
        }
    });
}

std::unique_ptr<ChannelImpl> open_disk_input(const std::string& path) {
    check_file_name(path);
    // Non-blocking only while opening, so that a named pipe without a writer cannot hang here.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) raise_open_error(errno, OpenPurpose::Read, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        raise_open_error(EISDIR, OpenPurpose::Read, path);
    }
    make_blocking(fd);
    return std::make_unique<DiskInput>(fd, !S_ISREG(st.st_mode));
}

std::unique_ptr<ChannelImpl> open_disk_output(const std::string& path) {
    check_file_name(path);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    0666);
    return disk_output_on(fd, path);
}

std::unique_ptr<ChannelImpl> create_disk_output(const std::string& path) {
    check_file_name(path);
    int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    return disk_output_on(fd, path);
}

}  // namespace orbiline
