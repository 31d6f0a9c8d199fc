// Fuzz target: the trigger section of a map (triggers with every condition
// and action kind, the spawn groups, the lord scan) on arbitrary bytes, read
// into a test match and run in it; what was read writes back and reads again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FileStream.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/FuzzSupport.h"
#include "world/MapScenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::UseReports();
    fuzz::UseEmptyGameFolder();
    TestMatch test;
    // The triggers run in the match handed to them.
    CMapScenario& scenario = test.map.scenario;
    CFileStream s;
    s.OpenMemory(std::vector<uint8_t>(data, data + size), "FUZZ.ZEM");
    if (!scenario.ReadTriggers(s, test.match)) return 0;
    scenario.LinkTriggers(test.match);
    scenario.CheckTriggers(test.match);
    scenario.UpdateTriggers(test.match, 0.5f);
    CFileStream out;
    out.OpenMemoryWrite("FUZZ.ZEM");
    if (!scenario.WriteTriggers(out)) __builtin_trap();
    CMapScenario again;
    CFileStream in;
    in.OpenMemory(out.Bytes(), "FUZZ.ZEM");
    if (!again.ReadTriggers(in, test.match)) __builtin_trap();
    return 0;
}
