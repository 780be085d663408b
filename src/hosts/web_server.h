// The web server: the page, its frames and keys over WebSocket, GET /fix and GET /screen.png,
// on a thread of its own (Boost.Beast on Asio). It reads the program's canvas and fix only from
// the shared record (hosts/web_shared.h) and puts the pages' keys there; the program's thread
// only tells it that a new frame is there, which never waits.
//
// Each viewer gets a full screen when it connects, then only the rows that changed, at most
// one frame per frame spacing; a viewer still taking the last frame is sent the newest one once
// it has, so a slow viewer gets fewer frames and never more memory: every viewer has buffers of
// fixed size. Only the page's own few files are served; no part of a path reaches the files of
// the machine. A WebSocket is taken only from the page's own origin (its Origin header naming the
// Host it asked); keys only from a viewer whose address holds the key, or from every viewer with
// keys_for_all.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hosts/web_shared.h"

namespace orbiline {

struct WebLimits {
    int viewers = 64;                  // pages connected at once; the next is refused
    int connections = 256;             // connections at once, of any kind
    int connections_per_address = 80;  // from one client address
    int header_bytes = 8 * 1024;       // request line and header fields together
    int request_ms = 3000;             // a request arrives whole within this of its first chance
    int viewer_silence_ms = 20000;     // a page that answers no ping for this long is dropped
    int frame_spacing_ms = 33;         // at most 30 frames a second to each viewer
};

struct WebServerOptions {
    std::string address = "127.0.0.1";
    unsigned short port = 0;
    std::string key;            // the key in the page's address that lets a viewer press keys
    bool keys_for_all = false;  // every viewer presses keys
    std::uint32_t lit_rgb = 0xFFFFFF;
    WebLimits limits;
};

class WebServer {
  public:
    // Listens and starts the network thread; nullptr with *why filled when it cannot listen.
    static std::unique_ptr<WebServer> start(const WebServerOptions& options, WebShared& shared,
                                            std::string* why);
    ~WebServer();  // closes every connection and ends the thread
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // A new frame is in the shared record. Called by the program's thread; never waits.
    void frame_ready();
    unsigned short port() const;

    class Impl;

  private:
    explicit WebServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiline
