// The live link to a gpsd daemon, local or on another host, through libgps in watch mode with
// JSON. It never gives up and never throws: while the daemon is not there (not started, gone,
// restarting) the link is waiting and tries again every second, and goes on by itself once the
// daemon answers. Each call waits at most the time it is given, so the caller's check points
// keep running. Before libgps connects, the daemon's port is tried without blocking, so that a
// host that does not answer holds nobody up (the name lookup itself is the system's: a numeric
// address or a name the resolver knows returns at once). libgps's own connect blocks (a daemon
// whose queue is full would hold it for minutes): it runs in a thread of its own, while the
// caller's check points go on; past the connect time, or when the link is dropped (F10, a stop
// signal), a signal that does nothing cuts it short. Anything the peer sends is only
// passed on as lines: a line longer than libgps holds, or a peer that closes, ends the
// connection and the link waits again. Dead peers are found by TCP keep-alive.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sources/gpsd.h"

struct gps_data_t;

namespace orbiline {

struct GpsdAddress {
    std::string host = "localhost";
    std::string port = "2947";
};

// "HOST[:PORT]", "[IPV6]:PORT" or an empty text (localhost:2947); nullopt when malformed.
std::optional<GpsdAddress> parse_gpsd_address(std::string_view text);

enum class GpsdLink : std::uint8_t { waiting, connecting, connected };

class GpsdConnection {
  public:
    static constexpr int kRetryMs = 1000;
    static constexpr int kConnectTimeoutMs = 5000;

    explicit GpsdConnection(GpsdAddress address);
    ~GpsdConnection();
    GpsdConnection(const GpsdConnection&) = delete;
    GpsdConnection& operator=(const GpsdConnection&) = delete;

    // One step at monotonic time now_ms: connects when due, or reads. Returns one line as gpsd
    // sent it, without its CR LF, valid until the next call; nullopt when none came within
    // wait_ms.
    std::optional<std::string_view> next_line(std::int64_t now_ms, int wait_ms);

    GpsdLink link() const { return link_; }
    const GpsdAddress& address() const { return address_; }

  private:
    struct Resolved;
    void start_attempt(std::int64_t now_ms);
    void probe_next_address();
    void check_probe(std::int64_t now_ms, int wait_ms);
    void close_probe();
    void open_session();
    void check_opening(std::int64_t now_ms, int wait_ms);
    bool finish_opening();
    void start_stream();
    std::optional<std::string_view> read_line(std::int64_t now_ms, int wait_ms);
    std::optional<std::string_view> take_read(int status, std::int64_t now_ms);
    void drop(std::int64_t now_ms);

    GpsdAddress address_;
    GpsdLink link_ = GpsdLink::waiting;
    std::int64_t next_attempt_ms_ = 0;
    std::int64_t attempt_started_ms_ = 0;
    std::unique_ptr<Resolved> resolved_;
    int probe_fd_ = -1;
    std::unique_ptr<gps_data_t> session_;
    bool session_open_ = false;
    std::unique_ptr<char[]> message_;  // gps_read copies each line here
    struct Opening;
    std::unique_ptr<Opening> opening_;  // libgps connecting in its thread
};

}  // namespace orbiline
