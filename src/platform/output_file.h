// Files the program writes: whole at once (the picture and text of the screen, screenshots), or
// begun and then grown (the GPX track, open_user_output). A file the user names is written
// through whatever the name stands for: a regular file is replaced, a device, a pipe or the file
// behind a link is written into. A file the program names
// itself is created new, never through a link. Neither kind is ever removed, also after a
// failed write; a failure comes back as a message. same_file tells whether two names stand for
// one file, so that an output never destroys an input or another output.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace orbiline {

// Writes bytes to the file the user named; false with *error filled when they did not all
// reach it (for a regular file: reach the disk).
bool write_user_file(const std::string& path, std::string_view bytes, std::string* error);

// Opens the file the user named for writing a file that grows (the GPX track), after begin(fd)
// has written its first bytes: a regular file, or a name that does not exist, is replaced at once
// (a rename) by a file that already holds them, so that a kill at any moment leaves the file as it
// was or the new one begun; a link is followed to its file, which is replaced. A device or a
// pipe is opened without blocking (a pipe no one reads fails with ENXIO) and written through.
// Returns the descriptor, blocking; or -1 with errno set, with nothing changed. An exception
// from begin leaves everything as it was.
int open_user_output(const std::string& path, const std::function<void(int fd)>& begin);

// Creates path as a new file (mode 0644 less the umask) holding bytes. Returns 0, or the errno
// that stopped it: EEXIST when the name is taken.
int write_new_file(const std::string& path, std::string_view bytes);

// True when a and b stand for the same file: the same device and inode (through links, "./" and
// hard links), or, for names that do not exist yet, the same place. A character device (such
// as /dev/null) takes any number of writers and is never the same file as anything.
bool same_file(const std::string& a, const std::string& b);

}  // namespace orbiline
