/*
 * Two kinds of WebSocket client on Boost.Beast, both connecting and shaking hands synchronously in
 * their constructors. WsViewer works on the caller's thread: a read starts one asynchronous
 * operation, drives the io_context until it ends or times out, then keeps a text message as the
 * hello or copies a binary frame into the plane. ViewerCrowd queues a read for each connection
 * before it starts its thread, and from then on the completion handlers keep reading and counting
 * there. The frame counters are atomic because they are the state that the two threads share.
 */
#include "ws_client.h"

#include <utility>
// (<utility> first: Boost 1.74's Asio uses std::exchange without including it)
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

namespace orbiline::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct WsViewer::Impl {
    // Declared before the stream so that it is destroyed after it; the socket refers to this
    // context.
    net::io_context ioc;
    websocket::stream<beast::tcp_stream> ws{ioc};
    beast::flat_buffer buffer;

    // Runs one operation to its end or the timeout; false at the timeout.
    bool run(int timeout_ms) {
        // An io_context that has run out of work stays stopped, and would return at once without
        // this restart.
        ioc.restart();
        ioc.run_for(std::chrono::milliseconds(timeout_ms));
        if (ioc.stopped()) return true;
        // The cancelled operation still has to complete: the second run() calls its handler with
        // an error. Returning earlier would leave a handler holding references to locals of
        // read().
        beast::get_lowest_layer(ws).cancel();
        ioc.restart();
        ioc.run();
        return false;
    }
};

WsViewer::WsViewer(int port, const std::string& key, std::optional<std::string> origin)
    : impl_(std::make_unique<Impl>()) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::string from = origin.value_or("http://" + host);
    auto& ws = impl_->ws;
    beast::get_lowest_layer(ws).connect(
        tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    // Set before the handshake, which calls it while building the upgrade request.
    ws.set_option(websocket::stream_base::decorator([from](websocket::request_type& request) {
        if (!from.empty()) request.set(beast::http::field::origin, from);
    }));
    // The largest frame, all 200 rows, is 16 + 80 * 200 = 16016 bytes, well within this limit.
    ws.read_message_max(64 * 1024);
    ws.handshake(host, key.empty() ? "/ws" : "/ws?key=" + key);
    ws.binary(false);
}

WsViewer::~WsViewer() = default;

bool WsViewer::read(int timeout_ms) {
    beast::error_code error;
    bool done = false;
    // async_read appends to the buffer, so an earlier message left there would come before the new
    // one.
    impl_->buffer.clear();
    impl_->ws.async_read(impl_->buffer, [&](beast::error_code ec, std::size_t) {
        error = ec;
        done = true;
    });
    impl_->run(timeout_ms);
    // A timeout arrives here too, as the error of the cancelled read; the close code is then 0
    // unless a close frame was received.
    if (!done || error) {
        close_code_ = impl_->ws.reason().code;
        close_reason_ = std::string(impl_->ws.reason().reason.c_str());
        return false;
    }
    const auto data = impl_->buffer.cdata();
    const auto* bytes = static_cast<const std::uint8_t*>(data.data());
    bytes_ += data.size();
    if (impl_->ws.got_text()) {
        hello_.assign(reinterpret_cast<const char*>(bytes), data.size());
        return true;
    }
    // A frame is 'F', the first row, the number of rows, the rest of a 16-byte header, then 80
    // bytes a row. First row 10 with 2 rows needs 176 bytes and fills plane bytes 800 to 959.
    if (data.size() < 16 || bytes[0] != 'F') throw std::runtime_error("not a frame");
    const int first = bytes[1], rows = bytes[2];
    if (first + rows > 200 || data.size() != 16u + 80u * rows)
        throw std::runtime_error("a frame of the wrong size");
    std::memcpy(plane_.data() + first * 80, bytes + 16, 80u * rows);
    last_rows_ = rows;
    ++frames_;
    return true;
}

void WsViewer::send(const std::string& text) {
    impl_->ws.text(true);
    impl_->ws.write(net::buffer(text));
}

void WsViewer::close() {
    beast::error_code ec;
    impl_->ws.close(websocket::close_code::normal, ec);
}

// The highest bit of a byte is its leftmost pixel: x = 10, y = 1 reads byte 81 shifted right by 5.
std::string WsViewer::pixels() const {
    std::string out(640 * 200, '\0');
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            out[static_cast<std::size_t>(y * 640 + x)] = static_cast<char>(
                (plane_[static_cast<std::size_t>(y * 80 + x / 8)] >> (7 - x % 8)) & 1);
    return out;
}

struct ViewerCrowd::Impl {
    struct One {
        explicit One(net::io_context& ioc) : ws(ioc) {}
        websocket::stream<beast::tcp_stream> ws;
        beast::flat_buffer buffer;
        std::atomic<std::uint64_t> frames{0};
    };
    net::io_context ioc;
    // Held by pointer because pending handlers keep a reference to their One, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<One>> viewers;
    std::thread thread;

    // Each completed read starts the next, so one is pending per viewer; an error ends the chain
    // and that viewer's count stands still.
    void read(One& v) {
        v.ws.async_read(v.buffer, [this, &v](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (!v.ws.got_text()) ++v.frames;
            v.buffer.clear();
            read(v);
        });
    }
};

ViewerCrowd::ViewerCrowd(int port, int viewers) : impl_(std::make_unique<Impl>()) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    for (int i = 0; i < viewers; ++i) {
        auto v = std::make_unique<Impl::One>(impl_->ioc);
        beast::get_lowest_layer(v->ws).connect(
            tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
        v->ws.set_option(websocket::stream_base::decorator([host](websocket::request_type& r) {
            r.set(beast::http::field::origin, "http://" + host);
        }));
        v->ws.read_message_max(64 * 1024);
        v->ws.handshake(host, "/ws");
        impl_->read(*v);
        impl_->viewers.push_back(std::move(v));
    }
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
}

// After the join no handler can be running, so the viewers can be destroyed.
ViewerCrowd::~ViewerCrowd() {
    impl_->ioc.stop();
    impl_->thread.join();
}

// With no viewers this gives the largest 64-bit value.
std::uint64_t ViewerCrowd::fewest_frames() const {
    std::uint64_t fewest = ~std::uint64_t{0};
    for (const auto& v : impl_->viewers) fewest = std::min<std::uint64_t>(fewest, v->frames);
    return fewest;
}

}  // namespace orbiline::testing
