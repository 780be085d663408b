// Where the simulator's output goes. A file (or standard output) takes everything at once; a
// serial device or a pseudo-terminal is written at the receiver's pace, read for commands, and
// can be unplugged (closed) and plugged in again. Devices and pseudo-terminals run raw at
// 9600 baud, 8 data bits, no parity, 1 stop bit.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace orbiline::sim {

class Port {
  public:
    virtual ~Port() = default;
    // False when the output is gone for good (a closed pipe, a write error).
    virtual bool write(std::string_view bytes) = 0;
    // Waits up to timeout_ms for input and returns what has arrived (possibly nothing).
    virtual std::string read(int timeout_ms) = 0;
    // True for a line to the program, written at the receiver's pace.
    virtual bool paced() const = 0;
    // Waits until what was written has been taken by the other side, while it is taking it.
    virtual void drain() {}
    // While on, writes go out even when the reader has fallen behind.
    virtual void set_burst(bool) {}
    virtual void unplug() {}
    // False when it cannot be opened again.
    virtual bool replug() { return true; }
};

class FilePort : public Port {
  public:
    // "-" or an empty path is standard output. Check ok() after construction.
    explicit FilePort(const std::string& path);
    ~FilePort() override;
    bool ok() const { return file_ != nullptr; }
    bool write(std::string_view bytes) override;
    std::string read(int timeout_ms) override;
    bool paced() const override { return false; }

  private:
    std::FILE* file_ = nullptr;
    bool owned_ = false;
};

class DevicePort : public Port {
  public:
    explicit DevicePort(std::string path);
    ~DevicePort() override;
    bool ok() const { return fd_ >= 0; }
    bool write(std::string_view bytes) override;
    std::string read(int timeout_ms) override;
    bool paced() const override { return true; }
    void unplug() override;
    bool replug() override;
    void drain() override;

  private:
    bool open_device();
    std::string path_;
    int fd_ = -1;
};

class PtyPort : public Port {
  public:
    // link: when not empty, a symbolic link to the slave that follows it across unplugging.
    explicit PtyPort(std::string link);
    ~PtyPort() override;
    bool ok() const { return master_ >= 0; }
    const std::string& slave_path() const { return slave_path_; }
    bool write(std::string_view bytes) override;
    std::string read(int timeout_ms) override;
    bool paced() const override { return true; }
    void unplug() override;
    bool replug() override;
    void set_burst(bool on) override { burst_ = on; }
    void drain() override;

  private:
    bool open_pty();
    void close_pty();
    void drop_stale_input();
    int unread() const;
    std::string link_;
    std::string slave_path_;
    int master_ = -1;
    int slave_ = -1;  // kept open so the line stays up between the program's opens
    bool burst_ = false;
};

}  // namespace orbiline::sim
