// Framing on a socket pair: what a receive gives for each way a peer can send,
// stall or close, and what a send puts on the wire.
#include <fcntl.h>

#include <chrono>
#include <thread>
#include <vector>

#include "net/Framing.h"
#include "net/NetErrors.h"
#include "tests/net/NetFixture.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/fixtures/TestTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills n bytes with i*7+1, wrapped to a byte, so every length has its own known content and a
// shifted or lost byte fails the comparison; for example, Payload(3) is {1, 8, 15}.
Bytes Payload(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
    return b;
}

// Takes a by value so it can append b and return the joined copy without touching the caller's
// vector.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Loops because a stream send may take only part of the buffer. MSG_NOSIGNAL keeps a send to a
// closed peer from raising SIGPIPE. A zero or failed send fails the test at once instead of
// spinning, though the ASSERT returns only from this helper.
void WriteAll(int fd, const Bytes& b) {
    size_t done = 0;
    while (done < b.size()) {
        ssize_t n = ::send(fd, b.data() + done, b.size() - done, MSG_NOSIGNAL);
        ASSERT_GT(n, 0);
        done += static_cast<size_t>(n);
    }
}

class FramingTest : public NetTest {
protected:
    // Each test starts on a fresh connected pair: near is the end the framing calls use, and peer
    // is the end the test writes to, reads from or closes.
    void SetUp() override {
        NetTest::SetUp();
        MakePair();
    }
};

// Each case writes its pieces from peer, may close peer, then makes one RecvFrame with a 200 ms
// limit. A kept packet gives its payload length (300, 2, 8). The dropped id gives the 4 header and
// 8 payload bytes it consumed. The header-only packet gives 4.
TEST_F(FramingTest, ReceiveTable) {
    const Bytes body = Payload(300);
    const Bytes whole = CFakeGameServer::PacketBytes(1015, body);
    struct Case {
        const char* name;
        std::vector<Bytes> pieces;  // written 30 ms apart
        bool closeAfter;
        // Either a byte count or FRAME_CLOSED or FRAME_TIMEOUT.
        int expected;
        // 0 with length 0 means the packet must come back cleared, even though the receive starts
        // with id 77.
        uint16_t id;
        size_t length;
    } cases[] = {
        {"empty payload", {CFakeGameServer::HeaderBytes(1015, 0)}, false, 4, 1015, 0},
        {"nothing waiting", {}, false, 0, 0, 0},
        {"payload in three pieces",
         {Bytes(whole.begin(), whole.begin() + 10), Bytes(whole.begin() + 10, whole.begin() + 200),
          Bytes(whole.begin() + 200, whole.end())},
         false,
         300,
         1015,
         300},
        {"close between packets", {}, true, FRAME_CLOSED, 0, 0},
        {"close inside the header", {Bytes(whole.begin(), whole.begin() + 2)}, true, FRAME_CLOSED, 0, 0},
        {"close inside the payload", {Bytes(whole.begin(), whole.begin() + 104)}, true, FRAME_CLOSED, 0, 0},
        {"stalled payload", {Bytes(whole.begin(), whole.begin() + 104)}, false, FRAME_TIMEOUT, 0, 0},
        {"header over 2,044 bytes", {CFakeGameServer::HeaderBytes(1015, 2045)}, false, FRAME_CLOSED, 0, 0},
        {"undefined id dropped: the bytes it took", {CFakeGameServer::PacketBytes(1999, Payload(8))}, false, 4 + 8, 0, 0},
        {"fixed size short kept: a bare result code", {CFakeGameServer::PacketBytes(3000, Payload(2))}, false, 2, 3000, 2},
        {"fixed size exact", {CFakeGameServer::PacketBytes(3000, Payload(8))}, false, 8, 3000, 8},
    };
    // TearDown and MakePair give each case its own pair, so bytes or a close left by one case
    // never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        MakePair();
        std::thread writer([&] {
            for (size_t i = 0; i < c.pieces.size(); ++i) {
                if (i) std::this_thread::sleep_for(std::chrono::milliseconds(30));
                WriteAll(peer, c.pieces[i]);
            }
            if (c.closeAfter) ClosePeer();
        });
        // Skipped when nothing is sent and nothing is closed, since near would never turn readable
        // and the loop would never end.
        if (!c.pieces.empty() || c.closeAfter) {
            // Let the first piece (or the close) arrive before looking.
            while (platform::SocketWaitFor(near, platform::SOCKET_READABLE, 10) == 0) {
            }
        }
        // Joining before the receive means every piece and any close are already queued at near,
        // so the 30 ms gaps only split the data into separate writes.
        writer.join();
        NetPacket packet;
        // The preset 77 shows that RecvFrame writes id on every outcome, including nothing
        // waiting, a close, a time-out and a drop.
        packet.id = 77;
        EXPECT_EQ(RecvFrame(near, packet, 200), c.expected);
        EXPECT_EQ(packet.id, c.id);
        EXPECT_EQ(packet.length, c.length);
        // Only the three-piece case has length 300, so only it compares the payload byte for byte.
        if (c.length == body.size()) {
            EXPECT_TRUE(std::equal(body.begin(), body.end(), packet.payload.begin()));
        }
    }
}

TEST_F(FramingTest, ThreePiecesArriveWhileWaiting) {
    // The pieces come while the receive is already waiting for the payload.
    const Bytes whole = CFakeGameServer::PacketBytes(1017, Payload(500));
    // The first 6 bytes go out before the receive starts, so it finds a header and must wait. The
    // rest lands about 40 and 80 ms later, inside the 2000 ms limit.
    WriteAll(peer, Bytes(whole.begin(), whole.begin() + 6));
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        WriteAll(peer, Bytes(whole.begin() + 6, whole.begin() + 300));
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        WriteAll(peer, Bytes(whole.begin() + 300, whole.end()));
    });
    NetPacket packet;
    EXPECT_EQ(RecvFrame(near, packet, 2000), 500);
    writer.join();
    EXPECT_EQ(packet.id, 1017);
    EXPECT_EQ(Bytes(packet.payload.begin(), packet.payload.begin() + 500), Payload(500));
}

// The undefined id 1999 must consume exactly its header and 8 payload bytes. The second receive
// must then start at 3001's header and return its 2-byte payload.
TEST_F(FramingTest, DroppedPacketKeepsTheStreamInStep) {
    WriteAll(peer, Concat(CFakeGameServer::PacketBytes(1999, Payload(8)), CFakeGameServer::PacketBytes(3001, {1, 0})));
    NetPacket packet;
    EXPECT_EQ(RecvFrame(near, packet, 200), 4 + 8) << "the bytes it took";
    EXPECT_EQ(packet.id, 0);
    EXPECT_EQ(RecvFrame(near, packet, 200), 2);
    EXPECT_EQ(packet.id, 3001);
}

TEST_F(FramingTest, StalledPayloadGivesUpAtItsTimeout) {
    // The header announces 100 payload bytes and none follow, so the receive can only end through
    // its 150 ms limit.
    WriteAll(peer, Bytes(CFakeGameServer::HeaderBytes(1015, 100)));
    NetPacket packet;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(RecvFrame(near, packet, 150), FRAME_TIMEOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Bounded by the time-out (with room for a slow machine), never an endless wait.
    EXPECT_LT(waited, test_time::Bound(std::chrono::milliseconds(1500)));
}

TEST_F(FramingTest, FullPayloadPutsTheWholePacketOnTheWire) {
    const Bytes body = Payload(kMaxPayload);
    ASSERT_EQ(SendFrame(kMaxPayload, body.data(), near, 1015, 1000), 0);
    // The buffer is 16 bytes larger than a full packet, so any extra byte on the wire shows up as
    // a larger n rather than being cut off.
    Bytes got(kMaxPacketSize + 16);
    size_t n = 0;
    // Reading stops once 100 ms pass with nothing readable, or when recv returns 0 or an error.
    while (platform::SocketWaitFor(peer, platform::SOCKET_READABLE, 100) == 1) {
        ssize_t r = ::recv(peer, got.data() + n, got.size() - n, 0);
        if (r <= 0) break;
        n += static_cast<size_t>(r);
    }
    // The whole kMaxPacketSize must arrive for a kMaxPayload body, and its bytes must equal the
    // fake server's encoding of the same packet.
    ASSERT_EQ(n, static_cast<size_t>(kMaxPacketSize));
    got.resize(n);
    EXPECT_EQ(got, CFakeGameServer::PacketBytes(1015, body));
}

TEST_F(FramingTest, OversizedSendIsRefusedAndNothingIsSent) {
    const Bytes body = Payload(kMaxPayload + 1);
    // The payload is one byte over kMaxPayload. The zero-wait check that follows confirms no
    // partial packet reached peer.
    EXPECT_EQ(SendFrame(kMaxPayload + 1, body.data(), near, 1015, 1000), -1);
    EXPECT_EQ(platform::SocketWaitFor(peer, platform::SOCKET_READABLE, 0), 0);
    // Reports from the socket's own error. It expects the normal network message, whose text must
    // carry "error 10040".
    ReportNetError(kNetErrorFromSocket);
    EXPECT_EQ(report.GetCode(), static_cast<uint32_t>(MSG_ERROR_NETWORK_NORMAL));
    EXPECT_NE(report.Text().find("error 10040"), std::string::npos) << report.Text();
}

// Fills the near end's send buffer so the next send can only go in part.
void FillSendBuffer(int fd) {
    // Sends 4096-byte chunks until a non-blocking send refuses, then 1-byte sends fill the last
    // gap, so not even one more byte fits. MSG_DONTWAIT keeps either loop from blocking.
    const Bytes junk(4096, 0xAB);
    while (::send(fd, junk.data(), junk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
    while (::send(fd, junk.data(), 1, MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
}

TEST_F(FramingTest, FullSendBufferIsWaitedOutWithinTheTimeout) {
    FillSendBuffer(near);
    Bytes got;
    // The reader starts draining after 50 ms, so SendFrame first meets a full buffer and has to
    // wait inside its 3000 ms limit. The reader stops after 500 ms with nothing readable.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        uint8_t buf[8192];
        for (;;) {
            if (platform::SocketWaitFor(peer, platform::SOCKET_READABLE, 500) != 1) break;
            ssize_t r = ::recv(peer, buf, sizeof(buf), 0);
            if (r <= 0) break;
            got.insert(got.end(), buf, buf + r);
        }
    });
    const Bytes body = Payload(kMaxPayload);
    EXPECT_EQ(SendFrame(kMaxPayload, body.data(), near, 1015, 3000), 0);
    reader.join();
    const Bytes packet = CFakeGameServer::PacketBytes(1015, body);
    ASSERT_GE(got.size(), packet.size());
    // got begins with FillSendBuffer's junk, so only its last packet.size() bytes are compared
    // with the packet.
    EXPECT_EQ(Bytes(got.end() - static_cast<long>(packet.size()), got.end()), packet);
}

TEST_F(FramingTest, SendThatCannotStartTimesOut) {
    FillSendBuffer(near);
    const Bytes body = Payload(100);
    // Nobody drains the full buffer, so within 100 ms no byte can go, and the result is -2 rather
    // than the -1 of a refused or failed send.
    EXPECT_EQ(SendFrame(100, body.data(), near, 1015, 100), -2);
}

TEST_F(FramingTest, SendToAClosedPeerFailsWithoutASignal) {
    // A send to the closed peer would raise SIGPIPE without MSG_NOSIGNAL, and its default action
    // would end the whole test run. The test passing therefore shows that no signal was raised.
    ClosePeer();
    const Bytes body = Payload(10);
    EXPECT_EQ(SendFrame(10, body.data(), near, 1017, 1000), -1);
    ReportNetError(kNetErrorFromSocket);
    EXPECT_EQ(report.GetCode(), static_cast<uint32_t>(MSG_ERROR_NETWORK_DISCONNECT));
}

}  // namespace
