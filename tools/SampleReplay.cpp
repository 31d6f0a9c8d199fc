/*
 * Plays the scripted duel in a world harness over the written folder's data and records it as a
 * replay file. The two heroes are spawned and registered with the command manager of machine 0.
 * The loop then steps the world frame by frame and sends each scripted order once the clock
 * reaches its time. Afterwards the heroes' positions are copied out if asked, the sample map's
 * digest is taken and the command manager writes the replay.
 */
#include "tools/SampleReplay.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "tools/HeadlessGameData.h"
#include "tools/SampleMap.h"
#include "tools/WorldHarness.h"
#include "world/Unit.h"
#include "world/ZEMMap.h"

namespace {

// The frame's seconds as the client's frame timer makes them of its milliseconds.
const float kStep = static_cast<float>(kSampleReplayFrameMs) * 0.001f;

}  // namespace

int WriteSampleReplay(const std::string& folder, SampleReplayEnd* end) {
    std::string failure;
    {
        CWorldHarness h(1, 1, folder, CWorldHarness::World::AsLoaded);
        CGameCommandManager& commands = *h.machine(0).commands;
        int32_t heroes[2] = {-1, -1};
        // The loop stops at the first harness error; a hero that was never spawned keeps its -1,
        // which the check below turns into a failure.
        for (int32_t slot = 0; slot < 2 && h.ok(); ++slot) {
            heroes[slot] = h.SpawnHero(kSampleReplayHeroes[slot], slot);
            // The command manager keeps each slot's hero as the hash of its name and the player
            // name as the name itself, for the recording.
            commands.heroIds[static_cast<size_t>(slot)] = NameHash(kSampleReplayHeroes[slot]);
            commands.playerNames[static_cast<size_t>(slot)] = kSampleReplayHeroes[slot];
        }
        if (!h.ok() || heroes[0] < 0 || heroes[1] < 0) {
            failure = "the sample match cannot be set up: " + h.Error();
        } else {
            h.SpreadHeroes();
            size_t next = 0;
            // The loop ends on the first frame whose clock is not below kSampleReplayLength, and
            // world.matchLength records that clock as it stands.
            while (h.machine(0).clock < kSampleReplayLength) {
                // Each order goes out as the player's click sends it.
                for (; next < std::size(kSampleReplayOrders) && kSampleReplayOrders[next].time <= h.machine(0).clock;
                     ++next) {
                    // Next only moves forward, so the orders must be listed in rising time; both
                    // orders at 0.5 go out on the first frame whose clock has reached 0.5.
                    const SampleReplayOrder& o = kSampleReplayOrders[next];
                    // An order whose hero is gone is dropped, but next still moves past it.
                    if (CUnit* hero = h.Unit(0, heroes[o.slot]))
                        commands.Build(UnitOrderView{.kind = static_cast<OrderKind>(o.kind),
                                                     .subKind = static_cast<uint8_t>(o.subKind),
                                                     .extraId = -1,
                                                     .unitId = hero->id,
                                                     .targetId = -1,
                                                     .point = {o.x, 0, o.z},
                                                     .position = hero->position,
                                                     .hitPoints = hero->hitPoints},
                                       0);
                }
                h.Step(kStep);
            }
            if (end)
                for (int slot = 0; slot < 2; ++slot)
                    if (CUnit* hero = h.Unit(0, heroes[slot])) end->heroes[slot] = hero->position;
            ReplayWorldState world;
            world.matchLength = h.machine(0).clock;
            world.localSlot = 0;
            uint8_t digest[16] = {};
            const std::string path = folder + "/" + kSampleReplay;
            if (!h.Folder().manager->FileIndex().ComputeFileDigest(kSampleMap, digest, true))
                failure = std::string("no digest of ") + kSampleMap;
            else if (!commands.WriteReplay(path.c_str(), kSampleMap, h.machine(0).map->dataStamp, digest, world))
                failure = "cannot write " + path;
        }
    }
    // Failures are kept as text so that the report is chained here, after the harness's block has
    // ended and the harness is gone.
    if (failure.empty()) return 1;
    // What the harness reported stays first in the chain.
    ErrorReport().Chain("%s", failure.c_str());
    return 0;
}
