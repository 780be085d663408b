/*
 * Runs a loopback TCP server for tests, with one accepting thread and one thread per connection.
 * The accept loop hands each socket to the behaviour and closes it when that returns. Waits are
 * short polls, so the atomic flags are noticed soon after the destructor sets them.
 */
#include "sources/tcp_peer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

namespace orbiline::testing {

TcpPeer::TcpPeer(Behaviour behaviour, bool listening) : behaviour_(std::move(behaviour)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays 0, which makes bind() pick a free one; getsockname() then reads it back.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind");
    socklen_t length = sizeof address;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) listen();
}

// Call it once: assigning over a running std::thread ends the program.
void TcpPeer::listen() {
    ::listen(listen_fd_, 8);
    acceptor_ = std::thread([this] { serve(); });
}

void TcpPeer::serve() {
    while (!stopping_) {
        pollfd waiting{listen_fd_, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int index = accepted_++;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd, index] {
            behaviour_(*this, fd, index);
            ::close(fd);
        });
    }
}

TcpPeer::~TcpPeer() {
    stopping_ = true;
    released_ = true;
    // Joining the acceptor first means no thread can still add to connections_, so the loop needs
    // no lock.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& connection : connections_) connection.join();
    ::close(listen_fd_);
}

bool send_text(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send() may take only part of the text, hence the loop. MSG_NOSIGNAL turns a vanished
        // peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

int TcpPeer::take_request(int fd) {
    char buffer[512];
    pollfd waiting{fd, POLLIN, 0};
    while (::poll(&waiting, 1, 20) == 0) {
        if (stopping_) return -1;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0 || std::string_view(buffer, static_cast<std::size_t>(n)).find("?WATCH=") != 0)
        return -1;
    return sessions_++;
}

void TcpPeer::hold() const {
    while (!released_) ::poll(nullptr, 0, 10);
}

}  // namespace orbiline::testing
