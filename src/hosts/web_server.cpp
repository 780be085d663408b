/*
 * Serves the page, the fix, a picture of the screen and live frames from one network thread. A
 * connection starts as an HttpSession; a WebSocket upgrade moves its stream and its Ticket into a
 * Viewer. The program's thread only posts a job through frame_ready(), and the job runs on the
 * network thread, so counts, viewers and the current frame need no lock. Sessions and viewers are
 * owned by the handlers of their pending operations and vanish when none is left. listen() has to
 * succeed before start_thread() is called.
 */
#include "hosts/web_server.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>
// (<utility> first: Boost 1.74's Asio uses std::exchange without including it)
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "platform/png.h"
#include "hosts/web_page.h"
#include "hosts/web_protocol.h"

namespace orbiline {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Inline scripts and styles are blocked by this as well, so the page must load both as files of
// its own.
constexpr std::string_view kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// Ample for the longest key name, Backspace, with 9 bytes. A longer message fails the read, and
// that ends the viewer.
constexpr std::size_t kKeyMessageMax = 64;
constexpr int kAcceptRetryMs = 100;
// On Linux a nice value belongs to a thread, so lowering by thread id leaves the program's other
// threads alone. It is capped at 19, the weakest: 0 becomes 10, but 12 becomes 19.
constexpr int kNiceBelow = 10;  // the network thread's nice value above the program's

// Close codes a page reads as the reason it was turned away.
constexpr std::uint16_t kCloseFull = 1013;      // try again later
constexpr std::uint16_t kCloseWrongKey = 1008;  // policy violation

std::string_view view(beast::string_view text) {
    return {text.data(), text.size()};
}

std::string_view path_of(std::string_view target) {
    return target.substr(0, target.find('?'));
}

// The value of key=... in the target's query; empty when there is none.
std::string_view key_in(std::string_view target) {
    // For "/ws?a=1&key=xy" the item "a=1" is passed over and "xy" returned. The first key= wins,
    // percent escapes are not decoded, and the result points into the target, which must outlive
    // it.
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return {};
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        if (item.starts_with("key=")) return item.substr(4);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// The host part of a Host header: "name", "name:port", "[v6]:port".
std::string_view host_name(std::string_view host) {
    // The closing bracket's index less one is the length between the brackets: in "[v6]:port" it
    // is at 3, so two characters are taken from index 1. This has to come first, since an IPv6
    // address contains colons itself.
    if (host.starts_with('[')) return host.substr(1, host.find(']') - 1);
    return host.substr(0, host.find(':'));
}

// A page served on a loopback address is asked for by a loopback name: another name (one that a
// foreign site has made point at this machine) is no page of this machine's.
bool loopback_name(std::string_view host) {
    // Anything but localhost must parse as a numeric loopback address. A missing Host header gives
    // an empty name, which does not parse and is turned down.
    const std::string_view name = host_name(host);
    if (name == "localhost") return true;
    beast::error_code ec;
    const auto address = net::ip::make_address(std::string(name), ec);
    return !ec && address.is_loopback();
}

// Seven characters and the terminator fill the array exactly; the mask keeps the number to six
// digits. 0x33FF66 gives "#33ff66".
std::string colour_text(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
    return text;
}

}  // namespace

class Viewer;

class WebServer::Impl {
  public:
    Impl(const WebServerOptions& options, WebShared& shared) : options_(options), shared_(shared) {}
    // The thread is joined before any member goes, because a handler still running may use them
    // all. Handlers that never ran are destroyed with the context.
    ~Impl() {
        ioc_.stop();
        if (thread_.joinable()) thread_.join();
    }

    bool listen(std::string* why);
    void start_thread();
    // Called from the program's thread. While a job is queued further calls add none, so a burst
    // of frames costs one delivery.
    void frame_ready() {
        if (!notify_pending_.exchange(true))
            net::post(ioc_, [this] {
                // Cleared before delivering, so that a frame put during deliver_frame() queues a
                // new job. Cleared afterwards, that frame could go unannounced.
                notify_pending_ = false;
                deliver_frame();
            });
    }
    unsigned short port() const { return port_; }

    // Network thread only, from here on.
    const WebServerOptions& options() const { return options_; }
    const WebLimits& limits() const { return options_.limits; }
    bool loopback_only() const { return loopback_only_; }
    WebShared& shared() { return shared_; }
    // The newest frame, taken from the shared record.
    const WebFrame& current() {
        // One buffer serves the viewers and /screen.png alike; the reference shows this frame only
        // until the next call.
        shared_.get_frame(current_);
        return current_;
    }
    void release(const net::ip::address& address) {
        --connections_;
        // Entries at zero are erased, or the map would grow with each address that ever connected.
        if (--per_address_[address] == 0) per_address_.erase(address);
    }
    bool add_viewer(Viewer* v) {
        if (static_cast<int>(viewers_.size()) >= limits().viewers) return false;
        viewers_.insert(v);
        return true;
    }
    void remove_viewer(Viewer* v) { viewers_.erase(v); }

  private:
    void accept(tcp::acceptor& acceptor);
    void take(tcp::acceptor& acceptor, tcp::socket socket);
    void deliver_frame();

    WebServerOptions options_;
    WebShared& shared_;
    unsigned short port_ = 0;
    bool loopback_only_ = false;  // listening on a loopback address
    std::atomic<bool> notify_pending_{false};
    // Destroyed after the context, whose handlers own the sessions that use them.
    std::map<net::ip::address, int> per_address_;
    int connections_ = 0;
    std::set<Viewer*> viewers_;
    WebFrame current_;
    // The hint of one matches the single thread that runs it. The acceptors and timers refer to
    // the context, so they are declared after it and destroyed before it.
    net::io_context ioc_{1};
    std::vector<std::unique_ptr<tcp::acceptor>> acceptors_;
    std::vector<std::unique_ptr<net::steady_timer>> retry_timers_;
    std::thread thread_;
};

// A connection's place in the counts, given back when the connection goes.
class Ticket {
  public:
    Ticket(WebServer::Impl& server, net::ip::address address)
        : server_(&server), address_(std::move(address)) {}
    Ticket(Ticket&& other) noexcept : server_(other.server_), address_(other.address_) {
        // The emptied ticket gives nothing back, so a place moved from an HttpSession to its
        // Viewer is counted once and returned once.
        other.server_ = nullptr;
    }
    Ticket& operator=(Ticket&&) = delete;
    ~Ticket() {
        if (server_) server_->release(address_);
    }

  private:
    WebServer::Impl* server_;
    net::ip::address address_;
};

// One page's WebSocket: frames out, keys in.
class Viewer : public std::enable_shared_from_this<Viewer> {
  public:
    Viewer(WebServer::Impl& server, beast::tcp_stream stream, Ticket ticket, bool keys,
           std::uint16_t refusal, std::string reason)
        : server_(server),
          ws_(std::move(stream)),
          ticket_(std::move(ticket)),
          keys_(keys),
          refusal_(refusal),
          reason_(std::move(reason)),
          pace_(ws_.get_executor()) {}
    ~Viewer() {
        if (registered_) server_.remove_viewer(this);
    }

    void start(http::request<http::empty_body> request) {
        // The deadline left by the HTTP session would otherwise cut the stream off after
        // request_ms; the WebSocket layer keeps its own timeouts, set below.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::milliseconds(server_.limits().request_ms);
        timeout.idle_timeout = std::chrono::milliseconds(server_.limits().viewer_silence_ms);
        // Pings keep a page that sends no keys connected as long as its browser answers; one that
        // has vanished is dropped for its silence.
        timeout.keep_alive_pings = true;
        ws_.set_option(timeout);
        ws_.read_message_max(kKeyMessageMax);
        ws_.async_accept(
            request, [self = shared_from_this()](beast::error_code ec) { self->on_accept(ec); });
    }

    // A new frame is there.
    void frame_ready() {
        // A WebSocket stream allows one write at a time, and out_ must not change until it ends.
        // Nothing is queued: a slow page misses the frames in between and gets the newest one
        // next.
        if (closed_ || writing_) return;  // the write's end looks again
        const auto now = Clock::now();
        // With a spacing of 40 ms and a frame sent at 0, a new one at 10 arms the timer and
        // another at 25 finds it armed. At 40 a single message carries the newest.
        if (now < next_send_) {
            if (timer_armed_) return;
            timer_armed_ = true;
            pace_.expires_at(next_send_);
            pace_.async_wait([self = shared_from_this()](beast::error_code ec) {
                self->timer_armed_ = false;
                if (!ec) self->frame_ready();
            });
            return;
        }
        send_frame(now);
    }

  private:
    void on_accept(beast::error_code ec) {
        if (ec) return;
        // A viewer refused for its key never takes a viewer's place.
        if (refusal_ == 0 && !server_.add_viewer(this)) {
            refusal_ = kCloseFull;
            reason_ =
                "too many viewers (" + std::to_string(server_.limits().viewers) + " watch already)";
        }
        // Turned away only after the handshake, because a page's script can read a close code and
        // reason but not the HTTP status of a failed upgrade.
        if (refusal_ != 0) {
            closed_ = true;
            ws_.async_close(
                websocket::close_reason(static_cast<websocket::close_code>(refusal_), reason_),
                [self = shared_from_this()](beast::error_code) {});
            return;
        }
        registered_ = true;
        hello_ = std::string("{\"keys\":") + (keys_ ? "true" : "false") + ",\"colour\":\"" +
                 colour_text(server_.options().lit_rgb) + "\"}";
        // The greeting sets writing_, so no frame can overtake it; the end of its write runs
        // frame_ready(), which sends the frame already there. It is kept in a member because the
        // buffer must last until then.
        write_text(hello_);
        read();
    }

    void write_text(const std::string& text) {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(
            net::buffer(text),
            [self = shared_from_this()](beast::error_code e, std::size_t) { self->on_write(e); });
    }

    void send_frame(Clock::time_point now) {
        const WebFrame& frame = server_.current();
        // The check on the number also ends the chain from on_write() back to here: without it the
        // same frame would be sent again and again.
        if (frame.number == 0 || frame.number == sent_number_) return;
        const std::size_t n = encode_web_frame(sent_any_ ? sent_.data() : nullptr, frame, out_);
        // Recorded before the write ends, since messages arrive in order and a failed write ends
        // the viewer. The next difference is taken against this plane, so frames skipped meanwhile
        // are covered.
        sent_ = frame.plane;
        sent_number_ = frame.number;
        sent_any_ = true;
        next_send_ = now + std::chrono::milliseconds(server_.limits().frame_spacing_ms);
        writing_ = true;
        ws_.binary(true);
        ws_.async_write(
            net::buffer(out_.data(), n),
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_write(ec); });
    }

    void on_write(beast::error_code ec) {
        writing_ = false;
        if (ec) {
            stop();
            return;
        }
        frame_ready();
    }

    // One read is pending for as long as the viewer lives. It keeps the object alive, and it is
    // also what makes Beast handle pings and close messages.
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->on_read(ec);
        });
    }

    void on_read(beast::error_code ec) {
        if (ec) {
            stop();
            return;
        }
        // Messages of a page without the right to keys are still read, then dropped.
        if (keys_ && ws_.got_text()) {
            const auto data = in_.cdata();
            Key key;
            if (web_key_of({static_cast<const char*>(data.data()), data.size()}, key))
                server_.shared().put_key(key);
        }
        // The buffer must be emptied, or the next message would be appended to this one and match
        // no key.
        in_.consume(in_.size());
        read();
    }

    // Cancelling the timer and closing the socket make the pending handlers finish with an error
    // and let go of the viewer. A failed read and a failed write may both get here; the second
    // call finds nothing left to end.
    void stop() {
        closed_ = true;
        pace_.cancel();
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().close(ignored);
    }

    WebServer::Impl& server_;
    websocket::stream<beast::tcp_stream> ws_;
    Ticket ticket_;
    bool keys_;
    std::uint16_t refusal_;
    std::string reason_;
    net::steady_timer pace_;
    beast::flat_buffer in_{kKeyMessageMax * 2};
    std::string hello_;
    WebFrameBytes out_{};
    std::array<std::uint8_t, kBytesPerRow * kScreenHeight> sent_{};
    std::uint64_t sent_number_ = 0;
    bool sent_any_ = false;
    bool registered_ = false;
    bool writing_ = false;
    bool timer_armed_ = false;
    bool closed_ = false;
    Clock::time_point next_send_{};
};

// One HTTP connection: requests for the page's files, /fix and /screen.png, or the upgrade of
// the page's WebSocket, which then becomes a Viewer.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(WebServer::Impl& server, tcp::socket socket, Ticket ticket)
        : server_(server),
          stream_(std::move(socket)),
          ticket_(std::move(ticket)),
          buffer_(static_cast<std::size_t>(server.limits().header_bytes) * 2) {}

    void read() {
        // A parser is good for one message, so each request gets a new one. Bytes already read of
        // a following request stay in buffer_. The deadline also covers the idle time between
        // requests on a kept connection.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits().header_bytes));
        stream_.expires_after(std::chrono::milliseconds(server_.limits().request_ms));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_read(ec); });
    }

  private:
    void on_read(beast::error_code ec) {
        // The peer has finished or gone quiet, so the connection is closed without an answer.
        if (ec == http::error::end_of_stream || ec == beast::error::timeout ||
            ec == net::error::operation_aborted)
            return close();
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return refuse(http::status::request_header_fields_too_large,
                          "request header too large");
        if (ec) return refuse(http::status::bad_request, "bad request");
        handle(parser_->release());
    }

    void handle(http::request<http::empty_body> request) {
        // Checked before anything else, so it covers the WebSocket upgrade too. When the server
        // listens on another address, any name is accepted.
        if (server_.loopback_only() && !loopback_name(view(request[http::field::host])))
            return refuse(http::status::forbidden, "not a name of this machine's loopback");
        if (websocket::is_upgrade(request)) return upgrade(std::move(request));
        if (request.method() != http::verb::get)
            return refuse(http::status::method_not_allowed, "only GET is served");
        const std::string_view path = path_of(view(request.target()));
        if (path == "/fix")
            return respond(http::status::ok, "application/json",
                           web_fix_json(server_.shared().get_fix()), request.keep_alive());
        if (path == "/screen.png") return send_png(request.keep_alive());
        for (const WebPageFile& file : web_page_files())
            if (path == file.path)
                return respond(http::status::ok, file.type, std::string(file.body),
                               request.keep_alive());
        respond(http::status::not_found, "text/plain", "not found\n", request.keep_alive());
    }

    void send_png(bool keep_alive) {
        const WebFrame& frame = server_.current();
        std::string error;
        std::string png = png_bytes_of_plane(frame.plane.data(), &error);
        if (png.empty()) return refuse(http::status::internal_server_error, error);
        respond(http::status::ok, "image/png", std::move(png), keep_alive);
    }

    // The page's own origin only: a page elsewhere cannot open it in a visitor's browser.
    bool same_origin(const http::request<http::empty_body>& request) const {
        const auto origin = request.find(http::field::origin);
        const auto host = request.find(http::field::host);
        return origin != request.end() && host != request.end() &&
               origin->value() == "http://" + std::string(host->value());
    }

    void upgrade(http::request<http::empty_body> request) {
        if (path_of(view(request.target())) != "/ws")
            return refuse(http::status::not_found, "not found");
        if (!same_origin(request))
            return refuse(http::status::forbidden, "not the page's own origin");
        const std::string_view key = key_in(view(request.target()));
        const std::string& wanted = server_.options().key;
        // Without a key a page may watch, with keys only if keys_for_all is set. A wrong key is
        // refused instead of being treated as none, so that the user learns of it.
        const bool right_key = !key.empty() && same_secret(key, wanted);
        std::uint16_t refusal = 0;
        std::string reason;
        if (!key.empty() && !right_key) {
            refusal = kCloseWrongKey;
            reason = "wrong key";
        }
        const bool keys = right_key || server_.options().keys_for_all;
        // The stream and the ticket are moved out, so this session must not touch them again. It
        // starts no further operation and goes when the current handler returns.
        std::make_shared<Viewer>(server_, std::move(stream_), std::move(ticket_), keys, refusal,
                                 std::move(reason))
            ->start(std::move(request));
    }

    void respond(http::status status, std::string_view type, std::string body, bool keep_alive) {
        // Shared with the completion handler, because async_write only refers to the message and
        // needs it until the last byte is out.
        auto response = std::make_shared<http::response<http::string_body>>(status, 11);
        response->set(http::field::server, "orbiline");
        response->set(http::field::content_type, std::string(type));
        response->set(http::field::cache_control, "no-store");
        response->set("Content-Security-Policy", std::string(kPolicy));
        response->set("X-Content-Type-Options", "nosniff");
        response->set("Referrer-Policy", "no-referrer");
        response->set("X-Frame-Options", "DENY");
        // Scripts of any site may read the JSON answers, and only those.
        if (type == "application/json") response->set("Access-Control-Allow-Origin", "*");
        response->keep_alive(keep_alive);
        response->body() = std::move(body);
        // Derives Content-Length from the body, so it has to follow the body's assignment.
        response->prepare_payload();
        stream_.expires_after(std::chrono::milliseconds(server_.limits().request_ms));
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
                              if (ec || !response->keep_alive()) return self->close();
                              self->read();
                          });
    }

    void refuse(http::status status, std::string text) {
        // The connection is not kept: after a request that failed to parse, the start of the next
        // one is unknown.
        respond(status, "text/plain", std::move(text) + "\n", false);
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    WebServer::Impl& server_;
    beast::tcp_stream stream_;
    Ticket ticket_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::empty_body>> parser_;
};

bool WebServer::Impl::listen(std::string* why) {
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(options_.address, ec);
    if (ec) {
        *why = "not an address: " + options_.address;
        return false;
    }
    auto acceptor = std::make_unique<tcp::acceptor>(ioc_);
    const tcp::endpoint endpoint(address, options_.port);
    acceptor->open(endpoint.protocol(), ec);
    if (!ec) acceptor->set_option(net::socket_base::reuse_address(true), ec);
    // Lets a listener on the IPv6 wildcard address take IPv4 connections too; take() turns their
    // mapped addresses back.
    if (!ec && address.is_v6()) acceptor->set_option(net::ip::v6_only(false), ec);
    if (!ec) acceptor->bind(endpoint, ec);
    if (!ec) acceptor->listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        *why = "cannot listen on " + options_.address + " port " + std::to_string(options_.port) +
               ": " + ec.message();
        return false;
    }
    // Read back from the socket, since for a configured port of 0 the system picks one.
    port_ = acceptor->local_endpoint().port();
    loopback_only_ = address.is_loopback();
    acceptors_.push_back(std::move(acceptor));
    retry_timers_.push_back(std::make_unique<net::steady_timer>(ioc_));
    return true;
}

void WebServer::Impl::start_thread() {
    // The accepts come before the thread because run() returns at once when it has no work.
    for (auto& acceptor : acceptors_) accept(*acceptor);
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "orbiline-web");
        // Below the display: on a busy machine the viewers get fewer frames, the display and
        // the recorders keep their pace.
        const int nice = ::getpriority(PRIO_PROCESS, 0);
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), std::min(nice + kNiceBelow, 19));
        // An exception from a handler leaves run(), which is then entered again, so one failing
        // connection does not end the service. A normal return, as after stop(), ends the thread.
        for (;;) {
            try {
                ioc_.run();
                return;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "orbiline: web server: %s\n", e.what());
            }
        }
    });
}

// Out of file descriptors the acceptor tries again a little later, instead of spinning.
void WebServer::Impl::accept(tcp::acceptor& acceptor) {
    acceptor.async_accept([this, &acceptor](beast::error_code ec, tcp::socket socket) {
        // The acceptor was closed or the context is going, so no new accept is started.
        if (ec == net::error::operation_aborted) return;
        if (!ec) {
            take(acceptor, std::move(socket));
            return accept(acceptor);
        }
        net::steady_timer& timer = *retry_timers_.front();
        timer.expires_after(std::chrono::milliseconds(kAcceptRetryMs));
        timer.async_wait([this, &acceptor](beast::error_code e) {
            if (!e) accept(acceptor);
        });
    });
}

// A connection beyond the limits is closed at once, before anything of it is read.
void WebServer::Impl::take(tcp::acceptor&, tcp::socket socket) {
    beast::error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) return;
    net::ip::address address = peer.address();
    // An IPv4 peer on an IPv6 socket is counted under its IPv4 address, so it has one count
    // however it is reported.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
    if (connections_ >= limits().connections ||
        per_address_[address] >= limits().connections_per_address) {
        // Looking the address up in the test may have created an entry of zero, which is taken out
        // again.
        if (per_address_[address] == 0) per_address_.erase(address);
        socket.close(ec);
        return;
    }
    ++connections_;
    ++per_address_[address];
    // Small messages such as a cursor move go out at once instead of being held back to fill a
    // packet.
    socket.set_option(tcp::no_delay(true), ec);
    Ticket ticket(*this, address);
    std::make_shared<HttpSession>(*this, std::move(socket), std::move(ticket))->read();
}

void WebServer::Impl::deliver_frame() {
    // Plain pointers suffice: a viewer removes itself in its destructor, on this thread, and Asio
    // does not run completion handlers inside the call that starts an operation, so the set stays
    // unchanged during the loop.
    for (Viewer* v : viewers_) v->frame_ready();
}

std::unique_ptr<WebServer> WebServer::start(const WebServerOptions& options, WebShared& shared,
                                            std::string* why) {
    auto impl = std::make_unique<Impl>(options, shared);
    // Done on the caller's thread, so that a failure is reported through why before any thread
    // exists.
    if (!impl->listen(why)) return nullptr;
    impl->start_thread();
    return std::unique_ptr<WebServer>(new WebServer(std::move(impl)));
}

WebServer::WebServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as its unique_ptr needs for deletion.
WebServer::~WebServer() = default;

void WebServer::frame_ready() {
    impl_->frame_ready();
}

unsigned short WebServer::port() const {
    return impl_->port();
}

}  // namespace orbiline
