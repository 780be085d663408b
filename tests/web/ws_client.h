// A WebSocket viewer for the tests (Boost.Beast), as the page is one: frames applied to a plane
// of its own, keys sent as the page sends them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orbiline::testing {

class WsViewer {
  public:
    // Connects to 127.0.0.1:port/ws, with the key when not empty, from the page's own origin
    // unless origin says another ("" for none). Throws when the upgrade is refused.
    explicit WsViewer(int port, const std::string& key = "",
                      std::optional<std::string> origin = std::nullopt);
    ~WsViewer();

    // Reads the next message within timeout_ms: a frame is applied, the hello kept. False at
    // the timeout or the end; close_code() then says how it ended.
    bool read(int timeout_ms = 10000);
    void send(const std::string& text);
    // Closes with the closing handshake: every message sent before has been taken.
    void close();

    const std::string& hello() const { return hello_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t bytes() const { return bytes_; }
    int last_rows() const { return last_rows_; }
    int close_code() const { return close_code_; }
    const std::string& close_reason() const { return close_reason_; }
    const std::array<std::uint8_t, 16000>& plane() const { return plane_; }
    // The plane as one byte a pixel (1 lit), as Browser::canvas gives it.
    std::string pixels() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string hello_;
    std::uint64_t frames_ = 0, bytes_ = 0;
    int last_rows_ = 0;
    int close_code_ = 0;
    std::string close_reason_;
    std::array<std::uint8_t, 16000> plane_{};
};

// Many viewers that read every frame, on one thread of their own (as the program's own network
// thread serves them all): connected in the constructor, the hello taken; ended by the
// destructor.
class ViewerCrowd {
  public:
    ViewerCrowd(int port, int viewers);
    ~ViewerCrowd();
    // The fewest frames any of them has had.
    std::uint64_t fewest_frames() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiline::testing
