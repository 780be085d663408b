// Items of a text file such as the waypoint file, read from an open channel.
// Items are separated by commas or line ends (CR, with an LF right after it skipped; in a disk
// file an LF alone as well). Before an item, blanks (space, tab) are skipped, and on a channel
// where an LF alone ends no line, stray LFs too. A text item in double quotes runs to the next
// quote and may hold commas and line ends; after the quote blanks are skipped and a comma or a
// line end there is the separator, any other character begins the next item. An unquoted text
// item runs to a comma or line end and loses its trailing blanks. A number item ends at a blank,
// comma or line end and takes the nearest integer of its numeric value, held inside 16 bits.
// Character 0 is dropped everywhere; an item keeps at most Channel::kMaxLineLength characters.
// An item that finds the input ended raises 62; the items read before it keep their values.
#pragma once
#include <span>

#include "platform/channel.h"
#include "platform/file_channel.h"

namespace orbiline {

void read_items(ChannelImpl& source, const WaitHook& hook,
                std::span<const Channel::FieldKind> kinds, std::span<Channel::FieldItem> items);

}  // namespace orbiline
