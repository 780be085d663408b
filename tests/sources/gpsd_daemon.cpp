/*
 * Runs a gpsd process and plays the receiver it listens to. Sentences go from a queue into the
 * master of a pseudo-terminal, and gpsd reads them from the slave. The feed must exist first,
 * since the daemon is given its device path; port and path are kept, so a stopped daemon can be
 * started again on both.
 */
#include "sources/gpsd_daemon.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

extern char** environ;

namespace orbiline::testing {

NmeaFeed::NmeaFeed() {
    // Raw mode passes the bytes on unchanged, with no echo and no translation of CR or LF.
    termios raw{};
    ::cfmakeraw(&raw);
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Set only once the terminal is open, so an empty device() tells the caller that opening
    // failed.
    device_ = name;
}

NmeaFeed::~NmeaFeed() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

bool NmeaFeed::send_line(std::string_view line) {
    constexpr std::size_t kMaxQueued = 64 * 1024;
    queued_.append(line);
    queued_ += "\r\n";
    // Cuts by bytes and not by lines, so the oldest sentence left may have lost its beginning.
    if (queued_.size() > kMaxQueued) queued_.erase(0, queued_.size() - kMaxQueued);
    return flush();
}

bool NmeaFeed::flush() {
    while (!queued_.empty()) {
        const ssize_t n = ::write(master_, queued_.data(), queued_.size());
        // A full terminal and a real error end the loop alike; what was not written stays queued.
        if (n <= 0) return false;
        queued_.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

GpsdDaemon::GpsdDaemon(std::string port, std::string device)
    : port_(std::move(port)), device_(std::move(device)) {}

GpsdDaemon::~GpsdDaemon() {
    stop();
}

bool GpsdDaemon::start() {
    std::string program = "/usr/sbin/gpsd";
    if (!std::filesystem::exists(program)) program = "gpsd";
    std::vector<std::string> args = {program, "-N", "-n", "-b", "-S", port_, device_};
    // These pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int failed =
        ::posix_spawnp(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the value of pid_ is unspecified; -1 keeps stop() from signalling some
    // other process.
    if (failed != 0) pid_ = -1;
    return pid_ > 0;
}

void GpsdDaemon::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Waiting reaps the child and makes sure that it has ended before start() can use the port
    // again.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was left at 0, so bind lets the system choose one and getsockname reads it back.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return std::to_string(ntohs(address.sin_port));
}

}  // namespace orbiline::testing
