// Fuzz target: the messages the play screen's poll handles itself (command
// frames, a player leaving, the host slot, the leave answer). The first byte
// picks the id, the rest is the payload; the frames' records then run
// through the dispatcher on an empty world. Nothing may be read past the
// bytes, and no slot outside 0..11 may be touched.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "net/NetPacket.h"
#include "tests/fuzz/FuzzSupport.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/PlayScreenRig.h"
#include "tests/ui/RecordingScreenHost.h"
#include "world/WorldObjectManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlayScreenRig::Bind();
    if (size < 1) return 0;
    static const uint16_t kIds[] = {1015, 1022, 1023, 1066, 3008};
    const NetPacket packet = fuzz::PacketFromInput(kIds, std::size(kIds), data, size);
    CRecordingScreenHost host;
    TestMatch test;
    CWorldObjectManager& world = test.map.objects;
    world.online = 1;
    world.gameMode = GameMode::Online;
    for (bool& occupied : world.slotOccupied) occupied = true;
    CGameCommandManager& commands = test.commands;
    std::array<int32_t, kPlayerSlots> teams{};
    commands.BeginSession(1, &world.gameClock, 0, 0, teams);
    {
        PlayContext context;
        context.match = &test.match;
        CPlayScreen screen(host, context);
        // As the packet pump hands the screen what it read.
        IPacketHandler& poll = screen;
        poll.OnPacket(packet);
        screen.Presenter().PlayTurn(0, 0);
    }
    return 0;
}
