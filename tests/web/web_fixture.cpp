/*
 * Runs programs as child processes over three pipes and builds the web tests' tools on that.
 * Served starts the program and reads its standard error until the address appears, so once
 * constructed it can be connected to. Browser exchanges one line of JSON each way with a Python
 * script for every command. Both rest on Child, whose read_line keeps unfinished text between
 * calls and whose wait collects the exit status once and remembers it. The free functions turn
 * canvas or PNG pixels into comparable forms and make a plain HTTP request.
 */
#include "web_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "canvas/screen.h"
#include "support/grey_png.h"
#include "support/run_binary.h"

namespace orbiline::testing {

namespace {

// Deadlines use the steady clock, so a change of the system time neither shortens nor stretches
// them.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each character adds six bits, and a byte is written once eight are waiting. "TWE=" gives 'M'
// with four bits left, then 'a' with two left, which are dropped.
std::string decode_base64(const std::string& text) {
    static const std::string kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        const auto at = kAlphabet.find(c);
        // Padding and line breaks are outside the alphabet and are skipped.
        if (at == std::string::npos) continue;
        value = value << 6 | static_cast<int>(at);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already written remain in value above the ones still due; the mask cuts them
            // off.
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::string& cwd, const std::map<std::string, std::string>& env) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of other children. If one inherited the writing
    // end of in, close_input would not bring this child the end of its input.
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        // A failed chdir ends as status 126 and a failed exec as 127, which wait reports like any
        // exit status. _exit leaves the parent's buffers and exit handlers alone.
        if (::chdir(cwd.c_str()) != 0) ::_exit(126);
        // An empty value removes the variable instead of setting it to nothing.
        for (const auto& [name, value] : env)
            value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // execv takes a null-terminated array and does not search PATH; the casts are there for
        // its old signature, as it does not change the strings.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends are closed in the parent by now; with out[1] still open here, reading out_
    // would not reach its end.
    in_ = in[1], out_ = out[0], err_ = err[0];
}

Child::~Child() {
    // wait(0) looks once. A child already collected must not be signalled, since its pid may
    // belong to another process; a running one is killed and then waited for, so no zombie stays.
    if (wait(0) < 0) {
        ::kill(pid_, SIGKILL);
        wait(10000);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) ::close(fd);
}

void Child::write(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // A pipe may take only part of the text, so the rest is offered again.
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n <= 0) throw std::runtime_error("the child's input is closed");
        done += static_cast<std::size_t>(n);
    }
}

void Child::close_input() {
    if (in_ >= 0) ::close(in_);
    // -1 stops the destructor from closing a number that may have been given to another file
    // since.
    in_ = -1;
}

bool Child::read_line(bool out, std::string& line, int timeout_ms) {
    std::string& buffer = out ? out_buffer_ : err_buffer_;
    const int fd = out ? out_ : err_;
    const std::int64_t deadline = now_ms() + timeout_ms;
    for (;;) {
        // The buffer is searched before the clock is looked at: one read can bring several lines,
        // and the later ones are returned without polling, even with a timeout of 0.
        const auto end = buffer.find('\n');
        if (end != std::string::npos) {
            line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return true;
        }
        const std::int64_t left = deadline - now_ms();
        // On false, line keeps its old value and an unfinished line stays in the buffer.
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupting signal leads back to the deadline check, which decides.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char block[4096];
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n <= 0) return false;
        buffer.append(block, static_cast<std::size_t>(n));
    }
}

int Child::wait(int timeout_ms) {
    // A child can be collected only once, so later calls answer from the stored status. After a
    // timeout it is still -1 and wait may be called again.
    if (status_ >= 0) return status_;
    const std::int64_t deadline = now_ms() + timeout_ms;
    int status = 0;
    for (;;) {
        rusage usage{};
        // wait4 also returns the resource use of this one child; on Linux ru_maxrss is in
        // kilobytes.
        if (::wait4(pid_, &status, WNOHANG, &usage) == pid_) {
            peak_kb_ = usage.ru_maxrss;
            cpu_s_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            break;
        }
        if (now_ms() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no event for a child's end
    }
    // A child killed by SIGKILL, signal 9, gives 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

Served::Served(const std::vector<std::string>& args, const std::string& cwd,
               const std::string& state_dir, const std::string& serve)
    : child_(built_program("orbiline"),
             [&] {
                 // The list is built inside the initialiser because child_ is started there,
                 // before the constructor's body runs.
                 std::vector<std::string> all{"--headless"};
                 all.insert(all.end(), args.begin(), args.end());
                 all.insert(all.end(), {"--serve", serve});
                 return all;
             }(),
             cwd, {{"XDG_STATE_HOME", state_dir}}) {
    std::string line;
    // The 30 seconds count for each line, not for the whole start; lines without the mark are
    // skipped.
    while (child_.read_line(false, line, 30000)) {
        const std::string mark = "orbiline: serving ";
        if (line.rfind(mark, 0) != 0) continue;
        url_ = line.substr(mark.size());
        // The last colon is the one before the port, provided nothing after it contains another;
        // stoi stops at the slash.
        const auto colon = url_.rfind(':');
        port_ = std::stoi(url_.substr(colon + 1));
        return;
    }
    throw std::runtime_error("the program printed no address: " + line);
}

std::string Served::base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

Browser::Browser()
    : child_("/usr/bin/python3", {std::string(ORBILINE_SOURCE_DIR) + "/tests/web/browser.py"},
             ".") {
    std::string line;
    // The script's first line, whatever it says, is taken as the sign that it is ready for
    // commands.
    if (!child_.read_line(true, line, 60000)) {
        std::string err, all;
        while (child_.read_line(false, err, 100)) all += err + "\n";
        throw std::runtime_error("headless Chromium did not start: " + all);
    }
}

Browser::~Browser() {
    // The end of its input is what tells the script to finish. If it has not done so in 20
    // seconds, the destructor of child_ kills it.
    child_.close_input();
    child_.wait(20000);
}

nlohmann::json Browser::call(const nlohmann::json& command) {
    // dump() without an indent escapes line breaks inside strings, so a command stays on one line.
    child_.write(command.dump() + "\n");
    std::string line;
    if (!child_.read_line(true, line, 120000))
        throw std::runtime_error("the browser gave no answer to " + command.dump());
    nlohmann::json answer = nlohmann::json::parse(line);
    if (answer.contains("error"))
        throw std::runtime_error("browser: " + answer["error"].get<std::string>());
    return answer;
}

bool Browser::wait(const std::string& js, int timeout_s) {
    // The script does the waiting, so timeout_s has to stay below the 120 seconds that call allows
    // for an answer.
    return call({{"op", "wait"}, {"js", js}, {"timeout", timeout_s}})["ok"].get<bool>();
}

std::vector<std::uint8_t> Browser::canvas(std::uint32_t* lit_rgb) {
    const nlohmann::json answer = call({{"op", "canvas"}});
    const std::string bits = decode_base64(answer["bits"].get<std::string>());
    // Red, green and blue are packed as 0xRRGGBB: 255, 176, 0 gives 0xFFB000. When lit is not an
    // array, *lit_rgb is left as it was.
    if (lit_rgb && answer["lit"].is_array())
        *lit_rgb = answer["lit"][0].get<std::uint32_t>() << 16 |
                   answer["lit"][1].get<std::uint32_t>() << 8 |
                   answer["lit"][2].get<std::uint32_t>();
    return {bits.begin(), bits.end()};
}

std::string canvas_text(const std::vector<std::uint8_t>& pixels, int row, int col, int length) {
    Screen screen;
    // Only the eight pixel lines of the wanted row are copied to the blank screen: row 2 is y 8 to
    // 15. Pixels beyond the end of a short or empty vector count as dark.
    for (int y = (row - 1) * 8; y < row * 8 && y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (static_cast<std::size_t>(y * kScreenWidth + x) < pixels.size() &&
                pixels[static_cast<std::size_t>(y * kScreenWidth + x)])
                screen.set_point(x, y);
    return screen.read_text(row, col, length);
}

std::vector<std::uint8_t> png_pixels(const std::string& path) {
    std::vector<std::uint8_t> pixels;
    // Rows are joined from the top and any grey above 0 becomes 1, the layout that canvas_text
    // expects.
    for (const auto& row : read_grey_png(path))
        for (unsigned char v : row) pixels.push_back(v ? 1 : 0);
    return pixels;
}

std::string http_get(int port, const std::string& path, std::string* body) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
        // "Connection: close" has the server end the connection after its answer, and that end is
        // what stops the read loop below.
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a SIGPIPE
        // that would end the test program.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char block[4096];
            for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;)
                response.append(block, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const auto head_end = response.find("\r\n\r\n");
    // The body starts after the four characters of the blank line. If the connection fails, both
    // the body and the returned status line are empty.
    if (body) *body = head_end == std::string::npos ? "" : response.substr(head_end + 4);
    return response.substr(0, response.find("\r\n"));
}

}  // namespace orbiline::testing
