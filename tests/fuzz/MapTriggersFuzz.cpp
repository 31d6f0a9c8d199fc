// Fuzz target: the trigger section of a map (triggers with every condition
// and action kind, the spawn groups, the lord scan) on arbitrary bytes; what
// was read writes back and reads again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "engine/resource/ResourceManager.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/MapScenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::UseReports();
    // The triggers' sounds are looked up as the client's are, in a game folder
    // of its own with nothing in it: none is found.
    static CResourceManager* resources = [] {
        const std::string folder = fuzz::Workspace() + "/TRIGGER-GAME";
        std::filesystem::create_directories(folder);
        return new CBound<CResourceManager>(folder);  // lives to the end, as the game's does
    }();
    (void)resources;
    TestMatch test;
    CMapScenario& scenario = test.map.scenario;
    CFileStream s;
    s.OpenMemory(std::vector<uint8_t>(data, data + size), "FUZZ.ZEM");
    if (!scenario.LoadTriggers(s)) return 0;
    scenario.LinkTriggers();
    scenario.CheckTriggers();
    scenario.UpdateTriggers(0.5f);
    CFileStream out;
    out.OpenMemoryWrite("FUZZ.ZEM");
    if (!scenario.LoadTriggers(out)) __builtin_trap();
    CMapScenario again;
    CFileStream in;
    in.OpenMemory(out.Bytes(), "FUZZ.ZEM");
    if (!again.LoadTriggers(in)) __builtin_trap();
    return 0;
}
