#include "xvfb_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace orbiline::testing {

namespace {

std::string find_on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        dirs = colon == std::string_view::npos ? "" : dirs.substr(colon + 1);
    }
    return {};
}

// Reads the display number Xvfb writes to the pipe once it accepts clients.
std::string read_display_number(int fd) {
    std::string number;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0) return {};
        char c;
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return number;
        number += c;
    }
}

class XvfbServer {
  public:
    ~XvfbServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

    bool start(std::string* why) {
        if (started_) return ok_;
        started_ = true;
        const std::string xvfb = find_on_path("Xvfb");
        if (xvfb.empty()) {
            *why = "Xvfb is not installed";
            return false;
        }
        ok_ = launch(xvfb, why);
        return ok_;
    }

  private:
    bool launch(const std::string& xvfb, std::string* why) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            *why = "no pipe for Xvfb";
            return false;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execl(xvfb.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
                    "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        const std::string number = pid_ > 0 ? read_display_number(fds[0]) : "";
        ::close(fds[0]);
        if (number.empty()) {
            *why = "Xvfb did not start";
            return false;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        return true;
    }

    bool started_ = false;
    bool ok_ = false;
    pid_t pid_ = -1;
};

}  // namespace

bool start_test_display(std::string* why) {
    static XvfbServer server;  // one server for the whole test program, stopped at exit
    static std::string reason;
    const bool ok = server.start(&reason);
    if (!ok) *why = reason;
    return ok;
}

}  // namespace orbiline::testing
