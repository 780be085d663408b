// The live gpsd link against hostile peers: servers that say nothing, cut a line, send a line
// of a megabyte or broken JSON, close at once, are not there yet, or do not answer at all.
// Nothing may crash or throw, and the link waits or goes on.
#include "sources/gpsd_connection.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "sources/gpsd.h"
#include "sources/link_pump.h"
#include "sources/tcp_peer.h"

namespace orbiline {
namespace {

using testing::now_ms;
using testing::Pump;
using testing::TcpPeer;

constexpr char kVersion[] = "{\"class\":\"VERSION\",\"release\":\"3.25\",\"proto_major\":16}\r\n";
constexpr char kTpv[] =
    "{\"class\":\"TPV\",\"mode\":3,\"time\":\"2020-07-11T22:37:45.000Z\",\"lat\":38.1,"
    "\"lon\":-122.6}";

GpsdConnection connect_to(const TcpPeer& peer) {
    return GpsdConnection({"127.0.0.1", peer.port()});
}

// The time one step takes when nothing whole arrives: the link must wait, not spin.
std::int64_t idle_step_ms(GpsdConnection& link) {
    const std::int64_t start = now_ms();
    EXPECT_FALSE(link.next_line(start, 100).has_value());
    return now_ms() - start;
}

TEST(GpsdConnection, LinesAsSentWithoutLineEnds) {
    TcpPeer peer([](TcpPeer& self, int fd, int) {
        if (self.take_request(fd) < 0) return;
        testing::send_text(fd, std::string(kVersion) + kTpv + "\r\n" + kTpv + "\n");
        self.hold();
    });
    GpsdConnection link = connect_to(peer);
    EXPECT_EQ(link.link(), GpsdLink::waiting);
    Pump pump{link};
    ASSERT_TRUE(pump.until_lines(3));
    EXPECT_EQ(link.link(), GpsdLink::connected);
    EXPECT_EQ(pump.lines[0] + "\r\n", kVersion);
    EXPECT_EQ(pump.lines[1], kTpv);
    EXPECT_EQ(pump.lines[2], kTpv);
}

TEST(GpsdConnection, ServerThatSaysNothing) {
    TcpPeer peer([](TcpPeer& self, int fd, int) {
        if (self.take_request(fd) >= 0) self.hold();
    });
    GpsdConnection link = connect_to(peer);
    Pump pump{link};
    ASSERT_TRUE(pump.until([&] { return link.link() == GpsdLink::connected; }));
    EXPECT_GE(idle_step_ms(link), 90);
    EXPECT_EQ(link.link(), GpsdLink::connected);
    EXPECT_EQ(peer.sessions(), 1);
}

// A line cut in the middle is held until its end comes; meanwhile the link waits.
TEST(GpsdConnection, LineCutInTheMiddle) {
    const std::string tpv = kTpv;
    TcpPeer peer([&](TcpPeer& self, int fd, int) {
        if (self.take_request(fd) < 0) return;
        testing::send_text(fd, kVersion + tpv.substr(0, 30));
        self.hold();
        testing::send_text(fd, tpv.substr(30) + "\r\n");
    });
    GpsdConnection link = connect_to(peer);
    Pump pump{link};
    ASSERT_TRUE(pump.until_lines(1));
    EXPECT_GE(idle_step_ms(link), 90);
    peer.release();
    ASSERT_TRUE(pump.until_lines(2));
    EXPECT_EQ(pump.lines[1], tpv);
}

// A server that closes at once, or in the middle of a line: the link waits and tries again.
TEST(GpsdConnection, ServerThatClosesAtOnce) {
    TcpPeer peer([](TcpPeer&, int fd, int index) {
        if (index == 3) testing::send_text(fd, "{\"class\":\"TPV\",\"mo");
    });
    GpsdConnection link = connect_to(peer);
    Pump pump{link};
    ASSERT_TRUE(pump.until([&] { return peer.accepted() >= 6; }));
    EXPECT_TRUE(pump.lines.empty());
}

// More than libgps holds ends that connection; the next one goes on.
TEST(GpsdConnection, LineOfAMegabyte) {
    TcpPeer peer([](TcpPeer& self, int fd, int) {
        const int session = self.take_request(fd);
        if (session < 0) return;
        if (session == 0) {
            testing::send_text(fd, "{\"class\":\"TPV\",\"device\":\"" + std::string(1 << 20, 'x') +
                                       "\"}\r\n" + kTpv + "\r\n");
        } else {
            testing::send_text(fd, std::string(kTpv) + "\r\n");
        }
        self.hold();
    });
    GpsdConnection link = connect_to(peer);
    Pump pump{link};
    ASSERT_TRUE(pump.until_lines(1));
    EXPECT_EQ(pump.lines[0], kTpv);
    EXPECT_EQ(peer.sessions(), 2);
}

// Broken JSON and values out of range pass the link as lines; the decoder drops or refuses them.
TEST(GpsdConnection, BadLinesThenAGoodOne) {
    TcpPeer peer([](TcpPeer& self, int fd, int) {
        if (self.take_request(fd) < 0) return;
        testing::send_text(fd, std::string("{\"class\":\"TPV\",,,]]\r\nnot json at all\r\n") +
                                   std::string("\0\1\2\r\n", 5) +
                                   "{\"class\":\"TPV\",\"mode\":3,\"lat\":1000,\"lon\":1}\r\n" +
                                   kTpv + "\r\n");
        self.hold();
    });
    GpsdConnection link = connect_to(peer);
    GpsdDecoder decoder;
    Pump pump{link};
    ASSERT_TRUE(pump.until_lines(5));
    std::vector<bool> positions;
    for (const std::string& line : pump.lines) {
        FixReport fix;
        if (decoder.take_line(line, fix)) positions.push_back(fix.has_position);
    }
    EXPECT_EQ(positions, (std::vector<bool>{false, true}));
    EXPECT_EQ(link.link(), GpsdLink::connected);
}

// Not there at start: the link waits and tries again every second until the port listens.
TEST(GpsdConnection, DaemonNotThereAtStart) {
    TcpPeer peer(
        [](TcpPeer& self, int fd, int) {
            if (self.take_request(fd) < 0) return;
            testing::send_text(fd, kVersion);
            self.hold();
        },
        false);
    GpsdConnection link = connect_to(peer);
    Pump pump{link};
    const std::int64_t start = now_ms();
    ASSERT_TRUE(pump.until([&] { return now_ms() - start > 1500; }));
    EXPECT_EQ(link.link(), GpsdLink::waiting);
    peer.listen();
    ASSERT_TRUE(pump.until_lines(1));
    EXPECT_EQ(pump.lines[0] + "\r\n", kVersion);
}

// A host that does not answer (its queue full, SYNs dropped) holds no step up.
TEST(GpsdConnection, HostThatDoesNotAnswer) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(listener, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    GpsdConnection link({"127.0.0.1", std::to_string(ntohs(address.sin_port))});
    for (int i = 0; i < 50; ++i) {
        const std::int64_t start = now_ms();
        EXPECT_FALSE(link.next_line(start, 20).has_value());
        EXPECT_LT(now_ms() - start, 1000);
    }
    EXPECT_NE(link.link(), GpsdLink::connected);
    for (const int fd : fillers) ::close(fd);
    ::close(listener);
}

struct AddressCase {
    const char* name;
    const char* text;
    bool valid;
    const char* host;
    const char* port;
};

class GpsdAddressText : public ::testing::TestWithParam<AddressCase> {};

TEST_P(GpsdAddressText, Parses) {
    const AddressCase& c = GetParam();
    const auto address = parse_gpsd_address(c.text);
    ASSERT_EQ(address.has_value(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
}

const AddressCase kAddressCases[] = {
    {"Empty", "", true, "localhost", "2947"},
    {"Host", "otherhost", true, "otherhost", "2947"},
    {"HostPort", "otherhost:2948", true, "otherhost", "2948"},
    {"PortOnly", ":2948", true, "localhost", "2948"},
    {"Ipv6", "[::1]:2948", true, "::1", "2948"},
    {"Ipv6Bare", "fe80::1", true, "fe80::1", "2947"},
    {"PortEmpty", "host:", false, "", ""},
    {"PortZero", "host:0", false, "", ""},
    {"PortBig", "host:65536", false, "", ""},
    {"PortText", "host:gpsd", false, "", ""},
    {"Ipv6Open", "[::1", false, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, GpsdAddressText, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbiline
