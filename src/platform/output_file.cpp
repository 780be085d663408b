#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/file_channel.h"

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

// Gives the unnamed file fd the name path in one step: linked under a free name beside it, then
// renamed over it. False with errno set when it could not be done (path is as it was).
bool name_file(int fd, const std::string& path) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    for (int n = 0; n < 100; ++n) {
        const std::string spare =
            path + ".orbiline-" + std::to_string(::getpid()) + "-" + std::to_string(n);
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, spare.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(spare.c_str(), path.c_str()) == 0) return true;
        const int err = errno;
        ::unlink(spare.c_str());  // the name this call made a moment ago, never the user's
        errno = err;
        return false;
    }
    errno = EEXIST;
    return false;
}

// The file a name stands for once its links are followed; empty when the name is a link into
// nowhere (which is then opened through, as before).
std::string final_name(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return path;
    if (!S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// The regular file begun in an unnamed file of the same directory and put in place; -2 when no
// unnamed file can be made there (a file system without them, a directory not writable).
int replace_regular(const std::string& path, const std::function<void(int fd)>& begin) {
    const std::string name = final_name(path);
    if (name.empty()) return -2;
    const std::filesystem::path directory = std::filesystem::path(name).parent_path();
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -2;
    try {
        begin(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::fdatasync(fd) == 0 && name_file(fd, name)) return fd;
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

}  // namespace

int open_user_output(const std::string& path, const std::function<void(int fd)>& begin) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (!exists || S_ISREG(st.st_mode)) {
        const int fd = replace_regular(path, begin);
        if (fd != -2) return fd;
    }
    // Non-blocking only while opening: a pipe without a reader is an error, not a hang.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    try {
        begin(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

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
