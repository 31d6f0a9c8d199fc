// Fuzz target: a replay file played as the client plays one. The bytes go
// through the command manager's replay reader (header, then the whole file);
// the heroes are made from the stored ids and bonus levels by the client's
// match composition on the sample game folder, as the login screen and the
// loading screen set up a playback; the records then run through the match
// for a bounded stretch of match time. Each input gets a fresh harness (the
// folder is written once), so an input's outcome depends on its bytes alone.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "commands/GameCommandManager.h"
#include "commands/Replay.h"
#include "match/MatchBuild.h"
#include "net/ClientSession.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/SampleGameFolder.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Longer than the sample replay's match; coarser steps than a frame keep an
// input fast while every record still comes due in order.
constexpr float kStep = 0.1f;
constexpr int kSteps = 400;

std::string& GameFolder() {
    static std::string folder;
    return folder;
}

// The player records each position had when the match was recorded.
void AddRecordedPlayerRecords(CWorldObjectManager& world, const CClientSession& session) {
    world.ReleasePlayerRecords();
    for (int32_t position = 0; position < kReplaySlots; ++position)
        for (uint32_t id : session.replayRecordIds[static_cast<size_t>(position)])
            if (CGameDataRecord* record = FindGameRecord(CAT_ITEM, id)) world.AddPlayerRecord(position, record);
}

}  // namespace

// The sample folder is made before the first input, outside the hang guard.
// The harness binds the folder's texts for each input, so none are bound here.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = fuzz::Workspace() + "/game";
    if (MakeSampleGameFolder(folder)) GameFolder() = folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (GameFolder().empty()) __builtin_trap();
    const std::string path = fuzz::WriteInput("playback.srd", data, size);
    CWorldHarness h(1, 0, GameFolder(), CWorldHarness::World::AsLoaded);
    if (!h.ok()) __builtin_trap();
    CWorldHarness::Machine& m = h.machine(0);
    CGameCommandManager& commands = *m.commands;
    std::string mapName;
    if (!commands.ReadReplayHeader(path.c_str(), &mapName)) return 0;
    ReplayWorldState recorded;
    const uint8_t noBlock[16] = {};
    if (!commands.LoadReplay(0, path.c_str(), 0, noBlock, &recorded)) return 0;

    CClientSession& session = *m.session;
    CWorldObjectManager& world = m.map->objects;
    for (size_t i = 0; i < session.slots.size(); ++i) {
        session.slots[i].heroId = commands.heroIds[i];
        session.slots[i].bonusLevel = static_cast<int32_t>(commands.bonusLevels[i]);
        world.slotOccupied[i] = session.slots[i].heroId != 0;
        world.slotGone[i] = false;
    }
    session.replayMatchLength = recorded.matchLength;
    session.replayRecordIds = recorded.slotRecordIds;
    session.replayScenarioValue = recorded.scenarioValue;
    world.online = 0;
    world.gameMode = 3;
    world.SetLocalSlot(static_cast<int32_t>(std::min<uint32_t>(recorded.localSlot, kReplaySlots - 1)));
    AddRecordedPlayerRecords(world, session);

    MatchSetup setup;
    setup.gameMode = 3;
    if (!BuildMatch(setup, *m.match) || !m.match->Start()) return 0;
    for (int step = 0; step < kSteps; ++step) h.Step(kStep);
    return 0;
}
