// A real gpsd for the tests: Debian's daemon on a free loopback port, reading a pseudo-terminal
// that the test feeds with NMEA lines of a capture, as a receiver would.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

namespace orbiline::testing {

// The receiver's side: the master of a pseudo-terminal; gpsd opens the slave by its path.
class NmeaFeed {
  public:
    NmeaFeed();
    ~NmeaFeed();
    NmeaFeed(const NmeaFeed&) = delete;
    NmeaFeed& operator=(const NmeaFeed&) = delete;
    const std::string& device() const { return device_; }
    // Queues the line and CR LF and sends what the terminal takes now; true when all is sent.
    // What finds the terminal full stays queued for flush(); past 64 KiB (nobody reading), the
    // oldest is dropped.
    bool send_line(std::string_view line);
    bool flush();

  private:
    int master_ = -1, slave_ = -1;
    std::string device_;
    std::string queued_;
};

class GpsdDaemon {
  public:
    GpsdDaemon(std::string port, std::string device);
    ~GpsdDaemon();
    GpsdDaemon(const GpsdDaemon&) = delete;
    GpsdDaemon& operator=(const GpsdDaemon&) = delete;
    // gpsd -N -n -b -S PORT DEVICE in the foreground; false when it cannot be started.
    bool start();
    void stop();
    const std::string& port() const { return port_; }

  private:
    std::string port_, device_;
    pid_t pid_ = -1;
};

// A loopback port that nothing listens on now.
std::string free_port();

}  // namespace orbiline::testing
