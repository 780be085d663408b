// Hostile peers for the gpsd connection: a TCP listener on a free loopback port whose every
// accepted connection is handed to a behaviour of the test's choosing, in a thread of its own.
#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbiline::testing {

class TcpPeer {
  public:
    // Gets the peer, the connection's socket and its number (0 for the first); the socket is
    // closed after.
    using Behaviour = std::function<void(TcpPeer& peer, int fd, int index)>;

    // Binds a free port on 127.0.0.1; listens at once unless told to wait for listen().
    explicit TcpPeer(Behaviour behaviour, bool listening = true);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    void listen();
    std::string port() const { return std::to_string(port_); }
    int accepted() const { return accepted_; }
    // Wakes behaviours blocked in hold(): the peer or the test goes on.
    void release() { released_ = true; }
    // Blocks until release() or the end of the test.
    void hold() const;
    // Reads the client's request: the number of this session (0 for the first) when it is a
    // watch request, -1 when the client sent nothing and went (the link's trial connect).
    int take_request(int fd);
    int sessions() const { return sessions_; }

  private:
    void serve();

    Behaviour behaviour_;
    int listen_fd_ = -1;
    int port_ = 0;
    std::atomic<int> accepted_{0}, sessions_{0};
    std::atomic<bool> released_{false}, stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

// Sends all of text; false when the peer has gone.
bool send_text(int fd, const std::string& text);

}  // namespace orbiline::testing
