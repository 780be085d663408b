/*
 * Gives tests whole-file reads, line splitting and two scope guards. A scratch directory is made
 * empty in its constructor and deleted in its destructor. The file size guard keeps the old limit
 * and signal handler and puts both back when it goes, so it must not outlive the part of the test
 * that needs it.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace orbiline::testing {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // "a\r\n" gives "a", and a blank line stays as an empty entry.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

ScratchDirectory::ScratchDirectory(const std::string& prefix) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes that run side by side out of one another's directories.
    std::string name = prefix + "-" + std::to_string(::getpid());
    if (test) name += std::string("-") + test->test_suite_name() + "-" + test->name();
    // Parameterised tests have names such as "Points/Cases", and a slash there would make nested
    // directories, of which the destructor would remove just the innermost.
    for (char& c : name)
        if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    // A killed run may have left a directory under the same name, since process ids come round
    // again.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // The overload with an error code does not throw on a file system error, which would end the
    // process from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_limit_);
    rlimit limit = old_limit_;
    // The hard limit stays as it was, so the destructor can raise the soft one again without
    // privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    // The handler returns after the limit does, so SIGXFSZ stays ignored as long as the small
    // limit holds.
    std::signal(SIGXFSZ, old_handler_);
}

}  // namespace orbiline::testing
