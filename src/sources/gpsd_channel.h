// gpsd behind channel 1: the daemon's lines as a receiver's, each ended by CR LF, through the
// channel operations the reception step uses. Waiting for a line calls the wait hook every
// 15 ms, so keys and the window stay alive; its give_up ends the wait (F10 at any time). The input never
// ends: a daemon that is not there or goes away is waited for, and tried again every second.
// Nothing is ever written to gpsd beyond libgps's watch request. The lines are gpsd's as sent;
// what they are is for the reception step to decide. Holding a line allocates nothing.
#pragma once
#include <functional>
#include <memory>

#include "platform/file_channel.h"
#include "sources/gpsd_connection.h"

namespace orbiline {

// on_link hears each change of the link (waiting, connecting, connected), from inside the reads;
// it notes the change for the waiting mark, which the reception step draws.
std::unique_ptr<ChannelImpl> open_gpsd_channel(GpsdAddress address,
                                               std::function<void(GpsdLink)> on_link = {});

}  // namespace orbiline
