// Files for tests: a scratch directory of their own, removed afterwards, and whole-file reads.
#pragma once
#include <sys/resource.h>

#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orbiline::testing {

// The whole content of a file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

// The lines of a text, each without its line end (LF or CR LF).
std::vector<std::string> lines_of(const std::string& text);

// A fresh directory named after the running test, removed when the object goes.
class ScratchDirectory {
  public:
    explicit ScratchDirectory(const std::string& prefix);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// While it lives, no file of this process grows beyond bytes: a write past them fails (EFBIG)
// instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
};

}  // namespace orbiline::testing
