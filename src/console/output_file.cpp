#include "console/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "console/file_channel.h"

namespace orbiline {

namespace {

std::string error_text(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// Writes bytes to fd and closes it; a regular file is synced first so that a full disk shows
// here. Returns 0 or the errno of the first failure.
int write_and_close(int fd, std::string_view bytes) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    int err = write_fully(fd, bytes);
    struct stat st {};
    if (err == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fdatasync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    return err;
}

// Where a name that does not exist yet would be made.
std::filesystem::path place_of(const std::string& path) {
    std::error_code ec;
    auto place = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    return ec ? std::filesystem::path(path).lexically_normal() : place;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    const bool a_is = ::stat(a.c_str(), &sa) == 0, b_is = ::stat(b.c_str(), &sb) == 0;
    if (a_is != b_is) return false;
    if (!a_is) return place_of(a) == place_of(b);
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !S_ISCHR(sa.st_mode);
}

bool write_user_file(const std::string& path, std::string_view bytes, std::string* error) {
    // Non-blocking only while opening: a pipe without a reader is an error, not a hang.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    const int err = fd < 0 ? errno : write_and_close(fd, bytes);
    if (err != 0 && error) *error = error_text(err);
    return err == 0;
}

int write_new_file(const std::string& path, std::string_view bytes) {
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    return fd < 0 ? errno : write_and_close(fd, bytes);
}

}  // namespace orbiline
