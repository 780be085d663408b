// The web tests' tools: the program served on a free loopback port, headless Chromium driven
// through tests/web/browser.py, and the canvas as the page shows it.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace orbiline::testing {

// A child process whose standard input, output and error the test holds.
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
          const std::map<std::string, std::string>& env = {});
    ~Child();  // kills it if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void write(const std::string& text);
    // The next line of standard output (out) or standard error; false at the end or the timeout.
    bool read_line(bool out, std::string& line, int timeout_ms);
    void close_input();
    // The exit status (128 + signal when killed), once it ends; -1 at the timeout.
    int wait(int timeout_ms);
    pid_t pid() const { return pid_; }
    // Its largest resident size, once it has ended.
    long peak_resident_kb() const { return peak_kb_; }
    // The processor time it took, user and system, once it has ended.
    double cpu_seconds() const { return cpu_s_; }

  private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_buffer_, err_buffer_;
    int status_ = -1;
    long peak_kb_ = 0;
    double cpu_s_ = 0;
};

// orbiline --headless ARGS --serve 127.0.0.1:0, its key kept under state_dir.
class Served {
  public:
    Served(const std::vector<std::string>& args, const std::string& cwd,
           const std::string& state_dir, const std::string& serve = "127.0.0.1:0");
    const std::string& url() const { return url_; }  // with the key
    std::string base() const;                        // http://127.0.0.1:PORT
    int port() const { return port_; }
    Child& child() { return child_; }
    int wait(int timeout_ms = 30000) { return child_.wait(timeout_ms); }

  private:
    Child child_;
    std::string url_;
    int port_ = 0;
};

class Browser {
  public:
    Browser();
    ~Browser();
    nlohmann::json call(const nlohmann::json& command);
    void open(const std::string& url) { call({{"op", "open"}, {"url", url}}); }
    bool wait(const std::string& js, int timeout_s = 30);
    nlohmann::json eval(const std::string& js) {
        return call({{"op", "eval"}, {"js", js}})["value"];
    }
    void keys(const std::vector<std::string>& keys) { call({{"op", "keys"}, {"keys", keys}}); }
    // The canvas, one byte a pixel (1 lit), and the colour of its lit pixels.
    std::vector<std::uint8_t> canvas(std::uint32_t* lit_rgb = nullptr);

  private:
    Child child_;
};

// The text the canvas shows at a text cell range (rows and columns from 1), as Screen reads it.
std::string canvas_text(const std::vector<std::uint8_t>& pixels, int row, int col, int length);
// The pixels of a grey PNG file, one byte a pixel (1 lit); empty when it cannot be read.
std::vector<std::uint8_t> png_pixels(const std::string& path);
// GET path from 127.0.0.1:port: the status line and the body.
std::string http_get(int port, const std::string& path, std::string* body = nullptr);

}  // namespace orbiline::testing
