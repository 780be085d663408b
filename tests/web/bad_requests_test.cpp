// Bad requests against the server while a viewer watches a replay: each is refused, and the
// viewer's frames go on as before.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "support/files.h"
#include "web_fixture.h"
#include "ws_client.h"

namespace orbiline::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A TCP connection to the server from a loopback address of the test's choice.
class Connection {
  public:
    Connection(int port, const char* from = "127.0.0.1") {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<std::uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    }
    ~Connection() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool send(const std::string& bytes) {
        // The server may have closed already; without MSG_NOSIGNAL the write would then raise
        // SIGPIPE and end the test process. With it, send just returns false.
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What the server sends until it closes, or within timeout_ms.
    std::string response(int timeout_ms = 10000) {
        std::string text;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
        // The first pass runs whatever the deadline, so a timeout of 0 still takes one look
        // without waiting.
        for (bool first = true; first || Clock::now() < deadline; first = false) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 100 ms lets the loop see its deadline even when nothing
            // arrives.
            if (::poll(&p, 1, timeout_ms == 0 ? 0 : 100) <= 0) continue;
            char block[4096];
            const ssize_t n = ::recv(fd_, block, sizeof block, 0);
            // 0 is an orderly close and -1 an error such as a reset; both count as closed.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            text.append(block, static_cast<std::size_t>(n));
        }
        return text;
    }
    // True once the server has closed (or reset) the connection; waits at most timeout_ms.
    bool closed_by_server(int timeout_ms) {
        // Reads and drops whatever has arrived, so a response wanted later must be fetched before
        // this is called.
        response(timeout_ms);
        return closed_;
    }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

std::string status_of(const std::string& response) {
    // Without a line end find returns npos and the whole text is returned; an empty response gives
    // an empty status.
    return response.substr(0, response.find("\r\n"));
}

std::string get(const std::string& target) {
    // Asking for the close lets response() end with the answer instead of running to its timeout.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

class BadRequests : public ::testing::Test {
  protected:
    BadRequests()
        : dir_("web-bad"),
          served_(
              [&] {
                  // Runs while the arguments for served_ are being made, so the log is in place
                  // before the program starts.
                  fs::copy_file(fs::path(ORBILINE_SOURCE_DIR) / "samples/drive.log",
                                dir_.path() / "drive.log");
                  return std::vector<std::string>{"--mode",  "0",       "--file",      "drive.log",
                                                  "--start", "259,112", "--plot-mode", "0",
                                                  "--scale", "2",       "--pace",      "300",
                                                  "--png",   "out.png"};
              }(),
              dir_.path().string(), (dir_.path() / "state").string()),
          key_(served_.url().substr(served_.url().find("key=") + 4)) {
        rlimit files{};
        ::getrlimit(RLIMIT_NOFILE, &files);
        // The flood needs a thousand descriptors in this process. The soft limit is raised to 4096
        // or to the hard limit if that is lower, and a higher one is kept: 1024 with a hard limit
        // of 2048 becomes 2048.
        files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
        ::setrlimit(RLIMIT_NOFILE, &files);
        watcher_ = std::make_unique<WsViewer>(served_.port());
        // Until it is joined, this thread alone reads from watcher_; the tests see its progress
        // through frames_.
        reader_ = std::thread([this] {
            while (!stop_ && watcher_->read(30000)) frames_ = watcher_->frames();
        });
    }
    ~BadRequests() override {
        // The flag must be set before the join, or the thread would read for as long as frames
        // come. The test body may have joined already, hence the check.
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }

    // The watcher still gets new frames: the display, the server and the watcher's connection
    // all go on.
    bool watcher_moves() {
        // Two frames beyond this count are asked for, since a single one might already have been
        // under way when the count was taken.
        const std::uint64_t seen = frames_;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline)
            if (frames_ > seen + 1)
                return true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));  // frames counted
        return false;
    }

    // Declared before served_, so the directory is removed only after served_ is gone.
    ScratchDirectory dir_;
    Served served_;
    std::string key_;
    std::unique_ptr<WsViewer> watcher_;
    // Atomic because the reader thread writes it while the test thread polls it.
    std::atomic<std::uint64_t> frames_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

TEST_F(BadRequests, EachIsRefusedAndTheWatcherGoesOn) {
    const int port = served_.port();
    struct Case {
        const char* name;
        std::function<bool()> refused;  // true when the server refused it
    };
    const Case cases[] = {
        {"path traversal",
         [&] {
             // The paths climb out plainly, percent-encoded, through a served name and with a
             // doubled slash, or add an encoded zero byte. A plain 404 is required of each, on a
             // connection of its own.
             for (const char* t : {"/../../../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd",
                                   "/page.js/../../etc/passwd", "//etc/passwd", "/etc/passwd",
                                   "/index.html", "/page.js%00", "/..%2fpage.js"}) {
                 Connection c(port);
                 c.send(get(t));
                 const std::string r = c.response();
                 if (status_of(r) != "HTTP/1.1 404 Not Found" || r.find("root:") != r.npos)
                     return false;
             }
             return true;
         }},
        {"1 MB header",
         [&] {
             Connection c(port);
             c.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Big: " + std::string(1 << 20, 'a') +
                    "\r\n\r\n");
             const std::string r = c.response();
             // An empty answer counts too: when a server closes with input still unread, TCP may
             // reset the connection and the 431 can be lost on the way.
             return r.empty() || status_of(r) == "HTTP/1.1 431 Request Header Fields Too Large";
         }},
        {"1 MB request line",
         [&] {
             Connection c(port);
             c.send("GET /" + std::string(1 << 20, 'a') + " HTTP/1.1\r\n\r\n");
             const std::string r = c.response();
             // Any answer but success will do here, including none.
             return r.find("200 OK") == std::string::npos;
         }},
        {"one byte a second",
         [&] {
             // The server gives a request 3 s to arrive; the whole of this one would take 40 s.
             Connection c(port);
             const std::string request = get("/fix");
             // Timed from before the first byte, so the check below fails if each new byte were to
             // extend the server's patience.
             const auto start = Clock::now();
             for (char ch : request) {
                 if (!c.send(std::string(1, ch))) break;
                 if (c.closed_by_server(1000)) break;  // the sender's pace: a byte a second
             }
             const auto took = Clock::now() - start;
             return c.closed_by_server(0) && took < std::chrono::seconds(8);
         }},
        {"a thousand connections",
         [&] {
             // Held by pointer because a Connection can be neither copied nor moved; the list
             // keeps them all open until the case returns.
             std::vector<std::unique_ptr<Connection>> flood;
             for (int i = 0; i < 1000; ++i) flood.push_back(std::make_unique<Connection>(port));
             // At most 80 from one address are kept: a new one from it is closed unread, one from
             // another address is served.
             // Connections are taken in turn: once the one after the flood is closed, so are
             // all of the flood's beyond the limit.
             Connection more(port);
             const bool more_refused = more.closed_by_server(5000);
             int open = 0;
             // A look without waiting suffices here, because the later connection has already been
             // dealt with.
             for (auto& c : flood) open += !c->closed_by_server(0);
             Connection other(port, "127.0.0.2");
             other.send(get("/fix"));
             const bool other_served = status_of(other.response()) == "HTTP/1.1 200 OK";
             // Checked while the flood is still open, when the server is under the most strain.
             if (!watcher_moves()) return false;
             EXPECT_EQ(open, 79);  // and the watcher
             EXPECT_TRUE(more_refused);
             EXPECT_TRUE(other_served);
             return open == 79 && more_refused && other_served;
         }},
        {"wrong key",
         [&] {
             WsViewer v(port, std::string(32, '0'));
             v.read();
             // The right key with one character added must fail as well, so a matching beginning
             // is not enough. Both viewers read first, since the close code comes with the
             // server's close; 1008 is WebSocket's policy violation.
             WsViewer w(port, key_ + "0");
             w.read();
             return v.close_code() == 1008 && w.close_code() == 1008;
         }},
        {"foreign origin",
         [&] {
             // The key is right in these attempts, so only the origin can be the reason. Refusal
             // shows as an exception from the constructor: no connection comes about at all.
             int refused = 0;
             for (const char* origin : {"http://evil.example", "", "null"}) try {
                     WsViewer v(port, key_, std::string(origin));
                 } catch (const std::exception&) {
                     ++refused;
                 }
             return refused == 3;
         }},
        {"garbage bytes",
         [&] {
             std::string junk;
             // A fixed formula gives the same bytes on every run: the first is 13, the second
             // (7919 + 13) & 0xFF = 252.
             for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919 + 13) & 0xFF);
             Connection c(port);
             c.send(junk);
             const std::string r = c.response();
             return r.empty() || status_of(r) == "HTTP/1.1 400 Bad Request";
         }},
        {"POST",
         [&] {
             Connection c(port);
             // The same path answers a GET, so it is the method that is refused.
             c.send("POST /fix HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
             return status_of(c.response()) == "HTTP/1.1 405 Method Not Allowed";
         }},
        {"a key message too long",
         [&] {
             // Connects with the key, so that the message is not dropped merely for coming from
             // someone who only watches.
             WsViewer v(port, key_);
             v.read();
             v.send("c" + std::string(100, 'a'));
             // Frames come on while the connection lasts: it ends well before a thousand.
             int frames = 0;
             while (frames < 1000 && v.read()) ++frames;
             return frames < 1000;
         }},
        {"viewer sixty-five",
         [&] {
             std::vector<std::unique_ptr<WsViewer>> many;
             for (int i = 0; i < 63; ++i) {  // the watcher is the first
                 many.push_back(std::make_unique<WsViewer>(port));
                 // Having received a frame shows that this viewer was admitted and counts towards
                 // the limit.
                 if (!many.back()->read()) return false;
             }
             WsViewer one_more(port);
             one_more.read();
             // With the watcher and the 63 above, 64 places are taken. The next viewer does get a
             // connection, but it is closed with 1013, WebSocket's try again later, and a reason
             // to display.
             return one_more.close_code() == 1013 &&
                    one_more.close_reason().find("too many viewers") != std::string::npos;
         }},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.refused()) << c.name;
        // Run after each case, so a server that stopped sending is reported under the request that
        // caused it.
        EXPECT_TRUE(watcher_moves()) << "after " << c.name;
    }

    // What the watcher has at the end of the replay is the program's own picture.
    stop_ = true;
    // From here on the test thread may use watcher_ itself.
    reader_.join();
    auto shows_end = [&] {
        const std::string p = watcher_->pixels();
        // The end mark is nine characters wide, read from row 2, column 62 of the watcher's
        // picture.
        return canvas_text({p.begin(), p.end()}, 2, 62, 9) == "[ E O F ]";
    };
    while (!shows_end()) ASSERT_TRUE(watcher_->read());
    // The watcher connected without a key, so a second viewer has to type the E that ends the
    // program.
    WsViewer keys(port, key_);
    keys.send("cE");
    ASSERT_EQ(served_.wait(), 0);
    // Taken from what the watcher has already received, so it does not matter that the server is
    // gone.
    const std::string seen = watcher_->pixels();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel vectors.
    EXPECT_TRUE(std::vector<std::uint8_t>(seen.begin(), seen.end()) ==
                png_pixels((dir_.path() / "out.png").string()));
}

}  // namespace
}  // namespace orbiline::testing
