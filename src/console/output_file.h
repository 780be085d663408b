// Whole files the program writes at once: the picture and text of the screen, and screenshots.
// A file the user names is written through whatever the name stands for: a regular file is
// replaced, a device, a pipe or the file behind a link is written into. A file the program names
// itself is created new, never through a link. Neither kind is ever removed, also after a
// failed write; a failure comes back as a message.
#pragma once
#include <string>
#include <string_view>

namespace orbiline {

// Writes bytes to the file the user named; false with *error filled when they did not all
// reach it (for a regular file: reach the disk).
bool write_user_file(const std::string& path, std::string_view bytes, std::string* error);

// Creates path as a new file (mode 0644 less the umask) holding bytes. Returns 0, or the errno
// that stopped it: EEXIST when the name is taken.
int write_new_file(const std::string& path, std::string_view bytes);

}  // namespace orbiline
