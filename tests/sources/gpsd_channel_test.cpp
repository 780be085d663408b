// gpsd behind channel 1: its lines read as a receiver's, the hook kept running while the daemon
// is awaited, so that a key can end the wait at any time.
#include "sources/gpsd_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/channel.h"
#include "sources/tcp_peer.h"

namespace orbiline {
namespace {

using testing::TcpPeer;

constexpr char kTpv[] = "{\"class\":\"TPV\",\"mode\":1}";

TEST(GpsdChannel, LinesAsReceiverLines) {
    TcpPeer peer([](TcpPeer& self, int fd, int) {
        if (self.take_request(fd) < 0) return;
        testing::send_text(fd, std::string(kTpv) + "\r\n" + kTpv + "\r\n");
        self.hold();
    });
    std::vector<GpsdLink> heard;
    Channel channel;
    channel.open_device(1, open_gpsd_channel({"127.0.0.1", peer.port()},
                                             [&](GpsdLink link) { heard.push_back(link); }));
    std::string line;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(channel.at_end(1));
        channel.read_line(1, line);
        EXPECT_EQ(line, kTpv);
        EXPECT_EQ(channel.read_chars(1, 1), "\n");
    }
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), GpsdLink::connected);
}

// No daemon: the wait goes on, calling the hook, until the hook gives it up (as F10 does); the
// read comes back cut short, and so does the next one, which asks the hook again.
TEST(GpsdChannel, HookEndsTheWait) {
    TcpPeer peer([](TcpPeer&, int, int) {}, false);
    Channel channel;
    int calls = 0;
    channel.set_wait_hook(
        [&] { return ++calls % 100 == 0 ? WaitAnswer::give_up : WaitAnswer::wait_on; });
    channel.open_device(1, open_gpsd_channel({"127.0.0.1", peer.port()}));
    std::string line = "left over";
    EXPECT_EQ(channel.read_line(1, line), Channel::ReadResult::cut_short);
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(line, "");
    EXPECT_EQ(channel.input_state(1), Channel::InputState::cut_short);
    EXPECT_EQ(calls, 200);
}

}  // namespace
}  // namespace orbiline
