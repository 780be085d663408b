// Items of a text file such as the waypoint file, read from an open channel.
// Items are separated by commas or line ends (CR, with an LF right after it skipped). Before an
// item, blanks (space, tab) and stray LFs are skipped. A text item in double quotes runs to the
// next quote and may hold commas and line ends; after the quote blanks are skipped and a comma or
// a line end there is the separator, any other character begins the next item. An unquoted text
// item runs to a comma or CR, drops LFs inside it and loses its trailing blanks. A number item
// ends at a blank, comma or CR and takes the nearest integer of its numeric value, held inside
// 16 bits. Character 0 is dropped everywhere. An item that finds the input ended raises 62; the
// items read before it keep their values.
#pragma once
#include <span>

#include "console/channel.h"
#include "console/file_channel.h"

namespace orbiline {

void read_items(ChannelImpl& source, const WaitHook& hook,
                std::span<const Channel::FieldKind> kinds, std::span<Channel::FieldItem> items);

}  // namespace orbiline
