// Two clients on the fake game server's relay: the frames one client packs
// come back to both, and both re-create the same records in the same order.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "commands/GameCommandManager.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "tests/net/NetFixture.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/fixtures/TestTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Polls a client until it has received count command frames (bounded).
std::vector<Bytes> ReceiveFrames(CNetClient& client, size_t count) {
    // Polls until count command frames are collected, the 60-second deadline passes or a receive
    // fails; packets of any other id are skipped, so the caller's size asserts report any
    // shortfall instead of the test hanging.
    std::vector<Bytes> frames;
    const auto deadline = test_time::Deadline(std::chrono::seconds(60));
    NetPacket packet;
    while (frames.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!client.RecvPacket(packet)) break;
        // An id of 0 is treated as nothing having arrived yet, so the thread yields and polls
        // again rather than counting it.
        if (packet.id == 0) {
            std::this_thread::yield();
            continue;
        }
        // Only the first length bytes of the payload are copied, so the stored frame holds exactly
        // what the sender packed.
        if (packet.id == PK_GAME_COMMANDS) frames.emplace_back(packet.payload.begin(), packet.payload.begin() + packet.length);
    }
    return frames;
}

// Feeds every frame to the manager first and then drains it, copying each record's bytes before
// ReleaseDispatched hands the record back, so the result lists records in the order the manager
// dispatches them.
std::vector<Bytes> Unpacked(CGameCommandManager& m, const std::vector<Bytes>& frames) {
    for (const Bytes& f : frames) m.UnpackFrame(f.data(), f.size());
    std::vector<Bytes> records;
    while (CGameCommand* r = m.NextCommand()) {
        records.emplace_back(r->Bytes(), r->Bytes() + r->Size());
        m.ReleaseDispatched(r);
    }
    return records;
}

class RelayTest : public NetTest {};

}  // namespace

TEST_F(RelayTest, BothClientsRunTheSameRecordsInTheSameOrder) {
    CFakeGameServer server;
    // The relay is set up with 2, matching the two clients that connect next; the sender then gets
    // its own frames back as well as the other client.
    server.Relay(2);
    CNetClient a, b;
    ASSERT_EQ(a.Connect(server.Host(), server.Port()), 1) << report.Text();
    ASSERT_EQ(b.Connect(server.Host(), server.Port()), 1) << report.Text();

    // Client A (slot 2) makes 300 records of mixed types: more than one frame holds.
    CGameCommandManager managerA;
    // The test uses 42.5 as the time that Seal stamps into each frame, and the check on B's frame
    // headers expects exactly this value.
    float clockA = 42.5f;
    std::array<int32_t, 12> teams{};
    managerA.BeginSession(1, &clockA, 0, 0, teams);
    std::vector<Bytes> made;
    // Record types cycle with i % 3, giving 100 player events, 100 game events and 100 unit
    // orders; the kinds vary with i % 12 and i % 11.
    for (int i = 0; i < 300; ++i) {
        CGameCommand* r = i % 3 == 0 ? managerA.Build(PlayerEventView{.kind = uint8_t(i % 12), .slot = 2}, 1)
                          : i % 3 == 1
                              ? managerA.Build(GameEventView{.kind = uint8_t(i % 11), .value1 = i, .value2 = -i}, 1)
                              : managerA.Build(UnitOrderView{.kind = OrderKind::Move,
                                                             .subKind = 1,
                                                             .extraId = -1,
                                                             .unitId = i,
                                                             .targetId = -1,
                                                             .point = {float(i), 0, float(-i)},
                                                             .hitPoints = float(i)},
                                               1);
        ASSERT_NE(r, nullptr);
        // made keeps the bytes in build order, which is the order both clients must reproduce.
        made.emplace_back(r->Bytes(), r->Bytes() + r->Size());
    }
    // An index of at least 1 shows that frame 0 filled up and building went on into frame 1.
    ASSERT_GE(managerA.CurrentFrameIndex(), 1) << "the records spill into a second frame";
    // With 1 as Build's second argument the records are packed into frames rather than queued
    // locally, so nothing runs on A until its frames come back through the relay.
    EXPECT_TRUE(managerA.Queue().empty());
    const int frames = managerA.CurrentFrameIndex() + 1;
    for (int f = 0; f < frames; ++f) {
        CommandFrame& frame = managerA.Frame(f);
        // Seal writes sender slot 2 and the clock into the frame header; the loop over B's frames
        // below reads them back from byte 1 and from the first 8 bytes.
        frame.Seal(2, clockA);
        ASSERT_EQ(a.SendPacket(PK_GAME_COMMANDS, frame.Data(), frame.Used()), 1) << report.Text();
    }
    // The frames are reset after sending, so A's later unpacking works only from the copies the
    // relay echoed back.
    managerA.ResetFrames();

    const std::vector<Bytes> framesA = ReceiveFrames(a, size_t(frames));
    const std::vector<Bytes> framesB = ReceiveFrames(b, size_t(frames));
    ASSERT_EQ(framesA.size(), size_t(frames));
    ASSERT_EQ(framesB.size(), size_t(frames));
    for (const Bytes& f : framesB) {
        EXPECT_EQ(f[1], 2) << "the sender's slot";
        CommandFrame header;
        // Only the 8 header bytes are copied into a fresh frame so that its Time accessor can read
        // the stamped clock.
        std::memcpy(header.Data(), f.data(), 8);
        EXPECT_EQ(header.Time(), 42.5f);
    }

    CGameCommandManager managerB;
    // B's clock starts at 0; the check that follows expects B's records to match A's byte for byte
    // anyway.
    float clockB = 0;
    managerB.BeginSession(1, &clockB, 0, 0, teams);
    const std::vector<Bytes> runA = Unpacked(managerA, framesA);
    const std::vector<Bytes> runB = Unpacked(managerB, framesB);
    EXPECT_EQ(runA.size(), 300u);
    // A unpacks its own echoed frames, and its 300 records must equal the built records byte for
    // byte and in order; B's must match the same list.
    EXPECT_EQ(runA, made);
    EXPECT_EQ(runB, made);

    a.Disconnect();
    b.Disconnect();
    // The server must go idle after both disconnects and must have recorded no failures.
    EXPECT_TRUE(server.WaitIdle());
    EXPECT_TRUE(server.Failures().empty());
}
