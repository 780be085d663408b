#include "sources/gpsd_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <thread>

#include "sources/gpsd_library.h"

namespace orbiline {

namespace {

constexpr std::size_t kMaxAddresses = 4;
constexpr int kKeepIdleS = 10, kKeepIntervalS = 5, kKeepCount = 3;

bool valid_port(std::string_view port) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    return error == std::errc{} && end == port.data() + port.size() && value > 0 && value <= 65535;
}

void sleep_ms(int ms) {
    if (ms > 0) ::poll(nullptr, 0, ms);
}

void keep_alive(int fd) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
}

// libgps writes its watch request with write(): a peer that has already gone would end the
// program with SIGPIPE. The signal is held for the call and a pending one taken away.
int stream_without_sigpipe(gps_data_t* session) {
    sigset_t pipe_only, before;
    sigemptyset(&pipe_only);
    sigaddset(&pipe_only, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_only, &before);
    const int status = gpsd_library().gps_stream(session, WATCH_ENABLE | WATCH_JSON, nullptr);
    const timespec no_wait{0, 0};
    while (sigtimedwait(&pipe_only, nullptr, &no_wait) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return status;
}

// The signal that cuts the opening thread's blocking connect short: its handler does nothing and
// is installed without SA_RESTART, so that connect() returns EINTR. Installed once.
constexpr int kInterruptSignal = SIGALRM;

void ignore_interrupt(int) {}

void install_interrupt() {
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = ignore_interrupt;
        sigemptyset(&action.sa_mask);
        return sigaction(kInterruptSignal, &action, nullptr) == 0;
    }();
    (void)installed;
}

// The opening thread takes no stop signal (they are the main thread's) and no SIGPIPE.
void keep_signals_off_this_thread() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

}  // namespace

std::optional<GpsdAddress> parse_gpsd_address(std::string_view text) {
    GpsdAddress address;
    std::string_view host = text, port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
        if (!rest.empty()) port = rest.substr(1);
        if (rest == ":") return std::nullopt;
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const auto colon = text.find(':');
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) return std::nullopt;
    }
    if (!port.empty() && !valid_port(port)) return std::nullopt;
    if (!host.empty()) address.host = std::string(host);
    if (!port.empty()) address.port = std::string(port);
    return address;
}

// gps_open running in its thread; done (and the event counted) once it has returned.
struct GpsdConnection::Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    int status = -1;
    int event = -1;  // eventfd, readable once done
    ~Opening() {
        if (event >= 0) ::close(event);
    }
};

struct GpsdConnection::Resolved {
    std::array<sockaddr_storage, kMaxAddresses> addresses{};
    std::array<socklen_t, kMaxAddresses> lengths{};
    std::size_t count = 0, next = 0;
};

GpsdConnection::GpsdConnection(GpsdAddress address)
    : address_(std::move(address)),
      resolved_(std::make_unique<Resolved>()),
      session_(std::make_unique<gps_data_t>()),
      message_(std::make_unique<char[]>(GpsdDecoder::kMaxLineChars + 1)) {}

GpsdConnection::~GpsdConnection() {
    if (finish_opening()) session_open_ = true;
    close_probe();
    if (session_open_) gpsd_library().gps_close(session_.get());
}

std::optional<std::string_view> GpsdConnection::next_line(std::int64_t now_ms, int wait_ms) {
    switch (link_) {
        case GpsdLink::connected:
            return read_line(now_ms, wait_ms);
        case GpsdLink::connecting:
            if (opening_)
                check_opening(now_ms, wait_ms);
            else
                check_probe(now_ms, wait_ms);
            return std::nullopt;
        case GpsdLink::waiting:
            break;
    }
    if (now_ms < next_attempt_ms_) {
        sleep_ms(static_cast<int>(std::min<std::int64_t>(wait_ms, next_attempt_ms_ - now_ms)));
        return std::nullopt;
    }
    start_attempt(now_ms);
    if (link_ == GpsdLink::connecting) check_probe(now_ms, wait_ms);
    return std::nullopt;
}

void GpsdConnection::start_attempt(std::int64_t now_ms) {
    attempt_started_ms_ = now_ms;
    next_attempt_ms_ = now_ms + kRetryMs;
    Resolved& resolved = *resolved_;
    resolved.count = resolved.next = 0;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address_.host.c_str(), address_.port.c_str(), &hints, &found) != 0) return;
    for (const addrinfo* a = found; a != nullptr && resolved.count < kMaxAddresses;
         a = a->ai_next) {
        if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
        std::memcpy(&resolved.addresses[resolved.count], a->ai_addr, a->ai_addrlen);
        resolved.lengths[resolved.count++] = a->ai_addrlen;
    }
    ::freeaddrinfo(found);
    probe_next_address();
}

// Starts a connect that does not block to the next address found; waiting when none is left.
void GpsdConnection::probe_next_address() {
    Resolved& resolved = *resolved_;
    link_ = GpsdLink::waiting;
    while (resolved.next < resolved.count) {
        const auto& address = resolved.addresses[resolved.next];
        const socklen_t length = resolved.lengths[resolved.next++];
        probe_fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (probe_fd_ < 0) continue;
        if (::connect(probe_fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 ||
            errno == EINPROGRESS) {
            link_ = GpsdLink::connecting;
            return;
        }
        close_probe();
    }
}

void GpsdConnection::check_probe(std::int64_t now_ms, int wait_ms) {
    const std::int64_t left_ms = attempt_started_ms_ + kConnectTimeoutMs - now_ms;
    pollfd probe{probe_fd_, POLLOUT, 0};
    const int ready =
        ::poll(&probe, 1, static_cast<int>(std::clamp<std::int64_t>(left_ms, 0, wait_ms)));
    if (ready == 0) {
        if (left_ms <= wait_ms) {
            close_probe();
            link_ = GpsdLink::waiting;
        }
        return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || ::getsockopt(probe_fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = 1;
    close_probe();
    if (error != 0) {
        probe_next_address();
        return;
    }
    open_session();
}

void GpsdConnection::close_probe() {
    if (probe_fd_ >= 0) ::close(probe_fd_);
    probe_fd_ = -1;
}

// The daemon's port answered: libgps connects again and opens its session, in its own thread.
void GpsdConnection::open_session() {
    link_ = GpsdLink::waiting;
    install_interrupt();
    auto opening = std::make_unique<Opening>();
    opening->event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (opening->event < 0) return;
    *session_ = gps_data_t{};
    Opening* o = opening.get();
    const GpsdLibrary& library = gpsd_library();  // loaded here: a missing library ends the run
    opening->thread = std::thread([this, o, &library] {
        keep_signals_off_this_thread();
        o->status = library.gps_open(address_.host.c_str(), address_.port.c_str(), session_.get());
        o->done = true;
        const std::uint64_t one = 1;
        if (::write(o->event, &one, sizeof one) < 0) {
            // the waiting side also reads done
        }
    });
    opening_ = std::move(opening);
    link_ = GpsdLink::connecting;
}

// Waits at most wait_ms for libgps to have connected; past the connect time it is cut short.
void GpsdConnection::check_opening(std::int64_t now_ms, int wait_ms) {
    const std::int64_t left_ms = attempt_started_ms_ + kConnectTimeoutMs - now_ms;
    if (!opening_->done) {
        pollfd event{opening_->event, POLLIN, 0};
        ::poll(&event, 1, static_cast<int>(std::clamp<std::int64_t>(left_ms, 0, wait_ms)));
        if (!opening_->done && left_ms > wait_ms) return;
    }
    link_ = GpsdLink::waiting;
    if (finish_opening()) start_stream();
}

// Ends the opening thread: interrupted until libgps gives up, then joined. True when libgps
// opened its session (which the caller then owns).
bool GpsdConnection::finish_opening() {
    if (!opening_) return false;
    Opening& o = *opening_;
    while (!o.done) {
        pthread_kill(o.thread.native_handle(), kInterruptSignal);
        pollfd event{o.event, POLLIN, 0};
        ::poll(&event, 1, 10);
    }
    o.thread.join();
    const bool opened = o.status == 0;
    opening_.reset();
    return opened;
}

void GpsdConnection::start_stream() {
    session_open_ = true;
    if (stream_without_sigpipe(session_.get()) != 0) {
        gpsd_library().gps_close(session_.get());
        session_open_ = false;
        return;
    }
    keep_alive(session_->gps_fd);
    link_ = GpsdLink::connected;
}

std::optional<std::string_view> GpsdConnection::read_line(std::int64_t now_ms, int wait_ms) {
    const int first =
        gpsd_library().gps_read(session_.get(), message_.get(), GpsdDecoder::kMaxLineChars + 1);
    if (first != 0) return take_read(first, now_ms);
    // No whole line buffered. gps_waiting() would say "waiting" as long as part of a line is
    // held, so the socket itself is asked.
    pollfd socket{session_->gps_fd, POLLIN, 0};
    if (::poll(&socket, 1, wait_ms) <= 0) return std::nullopt;
    return take_read(
        gpsd_library().gps_read(session_.get(), message_.get(), GpsdDecoder::kMaxLineChars + 1),
        now_ms);
}

std::optional<std::string_view> GpsdConnection::take_read(int status, std::int64_t now_ms) {
    if (status < 0) {
        drop(now_ms);
        return std::nullopt;
    }
    if (status == 0) return std::nullopt;
    std::string_view line(message_.get());
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

void GpsdConnection::drop(std::int64_t now_ms) {
    gpsd_library().gps_close(session_.get());
    session_open_ = false;
    link_ = GpsdLink::waiting;
    next_attempt_ms_ = now_ms + kRetryMs;
}

}  // namespace orbiline
