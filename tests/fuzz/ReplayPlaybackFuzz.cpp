// Fuzz target: a replay file played as the client plays one. The bytes go
// through the command manager's replay reader (header, then the whole file);
// the heroes are made from the stored ids and bonus levels by the client's
// match composition on the sample game folder, as the login screen and the
// loading screen set up a playback; the records then run through the match's
// playback link for a bounded stretch of match time. Each input gets a fresh harness (the
// folder is written once), so an input's outcome depends on its bytes alone.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/GameCommandManager.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/SampleGameFolder.h"
#include "tools/WorldHarness.h"

namespace {

// Longer than the sample replay's match; coarser steps than a frame keep an
// input fast while every record still comes due in order.
constexpr float kStep = 0.1f;
constexpr int kSteps = 400;

std::string& GameFolder() {
    static std::string folder;
    return folder;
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
    std::string mapName;
    if (!h.machine(0).commands->ReadReplayHeader(path.c_str(), &mapName)) return 0;
    if (!h.PlayBack(path)) return 0;
    for (int step = 0; step < kSteps; ++step) h.Step(kStep);
    return 0;
}
