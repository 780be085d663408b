// The display served to web pages beside another host (the window, or the headless runner): a
// Host made of the two. The other host keeps its screen, sound and clock; the pages' keys join
// its keys in the one queue the program reads. At the program's check points the canvas is
// handed to the server's thread (copied when it changed, at most once per copy spacing, and at
// once before every wait), and fix updates hand over the fix for GET /fix. The host is
// interactive: a page may answer a prompt, so one waits for it as a window would.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/host.h"
#include "hosts/web_server.h"
#include "hosts/web_shared.h"

namespace orbiline {

class WebHost : public Host {
  public:
    static constexpr std::int64_t kCopySpacingNs = 8'000'000;
    static constexpr int kCheckPointsPerService = 16;
    static constexpr int kWaitSliceMs = 10;

    // Starts the server; nullptr with *why filled when it cannot listen.
    static std::unique_ptr<WebHost> start(std::unique_ptr<Host> inner,
                                          const WebServerOptions& options, std::string* why);
    ~WebHost() override;

    void present(const Screen& screen) override;
    bool poll_key(Key& key) override;
    void wait(int timeout_ms) override;
    void beep() override { inner_->beep(); }
    ClockReading clock() override { return inner_->clock(); }
    std::int64_t monotonic_ms() override { return inner_->monotonic_ms(); }
    bool interactive() const override { return true; }
    bool keys_pending() const override { return inner_->keys_pending(); }
    int check_points_per_service() const override;
    // Every fix of a source in the units of the world; a receiver sentence once per copy
    // spacing, so GET /fix is at most that much of a fast replay of them behind.
    bool wants_fix(bool needs_conversion) const override;
    void show_fix(const FixReport& fix, bool wgs84) override;

    unsigned short port() const { return server_->port(); }
    Host& inner() { return *inner_; }

  private:
    WebHost(std::unique_ptr<Host> inner, std::unique_ptr<WebShared> shared);
    void publish(const Screen& screen);

    std::unique_ptr<Host> inner_;
    bool inner_silent_;
    std::unique_ptr<WebShared> shared_;
    std::unique_ptr<WebServer> server_;  // ended before the shared record goes
    const Screen* last_screen_ = nullptr;
    std::uint64_t published_generation_ = ~std::uint64_t{0};
    bool published_cursor_ = false;
    bool stamp_pending_ = false;  // a fix update the pages have no frame of yet
    int published_row_ = 0, published_col_ = 0;
    std::int64_t next_copy_ns_ = 0;
    std::int64_t change_seen_ns_ = 0;  // when a change not handed over was first seen; 0: none
    mutable std::int64_t next_fix_ns_ = 0;
};

}  // namespace orbiline
