// Map triggers and mission scripts. Targets: a frame of 200 triggers of a
// map (timers, intervals, game times, object deaths and area-cleared checks,
// with spawn actions behind them) in at most 0.1 ms; parsing a mission script
// of 2,000 lines in at most 10 ms.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/world/TestWorldObject.h"
#include "world/MapAreas.h"
#include "world/MapScenario.h"
#include "world/ScriptManager.h"
#include "world/SpatialTree.h"
#include "world/TriggerElements.h"

namespace {

// Answers every area lookup, whatever the id, with the same 100 by 100 area centred at (500, 0,
// 500), and always reports it found, so no area-cleared condition fails for a missing area.
class CBenchAreas : public IMapAreas {
public:
    bool FindArea(uint32_t, MapAreaView* out) override {
        out->centre = {500, 0, 500};
        out->width = out->depth = 100;
        return true;
    }
};

// Builds one match with 100 test objects in a row 40 units apart and 200 triggers that cycle
// through five condition kinds by i % 5, 40 of each, each with a spawn action. Only the per-frame
// trigger update is timed.
void BM_Evaluate200Triggers(benchmark::State& state) {
    CBound<CErrorReport> errors;
    CBenchAreas areas;
    TestMatch match;
    CGameCommandManager& commands = match.commands;
    float clock = 0;
    commands.BeginSession(0, &clock, 0, 0, std::array<int32_t, 12>{});
    CWorldObjectManager& objects = match.map.objects;
    UseTestObjects(objects);
    // The same tree shape as the world benchmark's map: depth 5 over a 5120-unit square.
    match.map.tree.Build(5, 5120, 5120, -100, 160);
    for (int i = 0; i < 100; ++i) objects.RegisterObject(NewTestObject(objects, 40.0f * i, 500), -1, 1, 0);
    CMapScenario& scenario = match.map.scenario;
    scenario.SetAreas(&areas);
    for (int i = 0; i < 200; ++i) {
        auto& trigger = *scenario.Triggers().emplace_back(std::make_unique<CTrigger>());
        trigger.SetName("trigger " + std::to_string(i));
        switch (i % 5) {
            case 0: {
                auto timer = std::make_unique<CTimerCondition>();
                timer->firstDelay = 5, timer->interval = 60, timer->repeatCount = 3;
                trigger.AddCondition(std::move(timer));
                break;
            }
            case 1: {
                auto interval = std::make_unique<CIntervalCondition>();
                interval->interval = 30;
                trigger.AddCondition(std::move(interval));
                break;
            }
            case 2: {
                auto time = std::make_unique<CGameTimeCondition>();
                // At 1/60 per iteration the clock needs 6e10 iterations to reach 1e9, so this time
                // stays ahead of the clock for any run.
                time->gameTime = 1e9f;
                trigger.AddCondition(std::move(time));
                break;
            }
            case 3: {
                auto dead = std::make_unique<CObjectDeadCondition>();
                // Only i with i % 5 == 3 get here, so the ids are 103, 108, ... 198.
                dead->objectId = static_cast<uint32_t>(100 + i % 100);
                trigger.AddCondition(std::move(dead));
                break;
            }
            default: {
                auto cleared = std::make_unique<CAreaClearedCondition>();
                // The back-pointer stays valid because the list holds unique_ptrs, so a trigger
                // keeps its address when the list grows.
                cleared->owner = &trigger;
                cleared->firstDelay = 2, cleared->interval = 20;
                trigger.AddCondition(std::move(cleared));
            }
        }
        auto spawn = std::make_unique<CTriggerSpawnAction>();
        spawn->lordFlag = 0, spawn->count = 3, spawn->owner = 37;
        trigger.AddAction(std::move(spawn));
    }
    for (auto _ : state) {
        // The clock moves before the update so time-based conditions see time pass, by the same
        // 1/60 passed as the frame step.
        objects.gameClock += 1.0f / 60;
        scenario.UpdateTriggers(match.match, 1.0f / 60);
        // Records queued by fired actions are dropped each frame, so the queue does not grow
        // across iterations.
        commands.ClearQueue();
    }
    benchmark::DoNotOptimize(scenario.Triggers().size());
}
BENCHMARK(BM_Evaluate200Triggers)->Unit(benchmark::kMicrosecond);

// Counts each CRLF line: 2 header lines, 7 per mission start, 15 per event, 1 per closing brace.
// Each full mission adds 128, so after 15 the count is 1922; the 16th gets 5 events (1929, 1944,
// 1959, 1974, 1989, 2004) and ends at 2005 lines.
std::string ScriptOf2000Lines() {
    std::string text = "MAPFILE SAMPLE.ZEM\r\nHERO Knight\r\n";
    int lines = 2;
    for (int m = 0; lines < 2000; ++m) {
        text += "MISSION\r\n{\r\n\tSTART\r\n\t{\r\n\t\tRUN_TIMER 1\r\n\t\tDISPLAY_MSGBOX 1 \"Mission text\"\r\n\t}\r\n";
        lines += 7;
        // The 1990 bound stops events near the end so the last mission is still closed.
        for (int e = 0; e < 8 && lines < 1990; ++e) {
            text += "\tEVENT\r\n\t{\r\n\t\tRUN LOOP\r\n\t\tCONDITION\r\n\t\t{\r\n\t\t\tOP AND\r\n"
                    "\t\t\tCHECK_TIMER 1 30 IN\r\n\t\t\tCHECK_AREA Team2 Knight\r\n\t\t}\r\n\t\tEXECUTE\r\n\t\t{\r\n"
                    "\t\t\tMOVE_OBJECT Knight Team1 TRUE\r\n\t\t\tMESSAGE \"Hello there\"\r\n\t\t}\r\n\t}\r\n";
            lines += 15;
        }
        text += "}\r\n";
        ++lines;
    }
    return text;
}

// The text is built once outside the timed loop; each iteration parses it into a fresh script
// manager, so its construction and teardown are timed too. A failed parse skips the benchmark with
// the bound error report's text.
void BM_Parse2000LineScript(benchmark::State& state) {
    CBound<CErrorReport> errors;
    const std::string text = ScriptOf2000Lines();
    for (auto _ : state) {
        CBound<CScriptManager> scripts;
        if (!scripts.OpenText("TUTORIAL.DAT", text)) state.SkipWithError(errors.GetText());
        benchmark::DoNotOptimize(scripts.Missions().size());
    }
}
BENCHMARK(BM_Parse2000LineScript)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
