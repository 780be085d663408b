// The directory listing: the directory's path on the first row; then its entries sorted by name
// in 18-character cells (name padded to 8, dot and extension padded to 4, "<DIR> " or six
// blanks), as many to a row as fit in 80 columns; a name too long for a cell is shown whole over
// as many cells as it needs; then "<number> Bytes free" for the space free to the user.
// Characters a screen cannot show are replaced by '?'. A directory with no entry lists the path
// and the free space only. ChannelError 70 or 57 when it cannot be read.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/screen.h"

namespace orbiline {

// The rows of the listing of dir, without line ends and trailing blanks.
std::vector<std::string> directory_listing(const std::filesystem::path& dir);

}  // namespace orbiline
