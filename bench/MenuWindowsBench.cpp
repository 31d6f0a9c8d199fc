// The match's menu windows open over the HUD: the game menu, the options, the
// players' board of twelve players (rebuilt each frame, as after a reward)
// and a replay's control bar, all drawn with the HUD on the recording device.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "bench/HudMatch.h"
#include "screens/game/PlayerRankWindow.h"
#include "screens/game/PlayWindowHost.h"
#include "screens/game/ReplayControlWindow.h"

namespace {

// Twelve players, the three menu windows shown and a replay bar of its own.
struct MenuMatch : HudMatch {
    CResource* replayLayout = nullptr;
    CReplayControlWindow* replay = nullptr;

    MenuMatch()
        : HudMatch([](CMatch& match) {
              CWorldObjectManager& world = match.World();
              CClientSession& session = match.Session();
              for (int s = 0; s < 12; ++s) {
                  world.slotOccupied[s] = true;
                  world.ownerTeam[s] = s < 6 ? 0 : 1;
                  CPlayerSlot& slot = session.slots[static_cast<size_t>(s)];
                  slot.nickname = "player" + std::to_string(s);
                  slot.heroId = 1;
                  slot.heroKills = s;
              }
          }) {
        if (!screen) return;
        replay = new CReplayControlWindow(screen->Match(), &screen->Hud().WindowHost(), 600.0f);
        replayLayout = g_pResourceManager->GetResource(CPlayHud::kReplayControlLayout, RES_LAYOUT, replay, 1);
        if (!replayLayout) replay = nullptr;
        for (int w : {CPlayHud::WINDOW_MENU, CPlayHud::WINDOW_OPTIONS, CPlayHud::WINDOW_RANKING})
            screen->Hud().ToggleWindow(w, 1);
    }
    ~MenuMatch() {
        if (replayLayout) g_pResourceManager->ReleaseResource(replayLayout);
    }
};

void BM_MenuWindowsWithHudRender(benchmark::State& state) {
    MenuMatch match;
    if (!match.screen || !match.screen->Hud().RankBoard() || !match.replay) {
        state.SkipWithError("the menu windows did not load");
        return;
    }
    for (auto _ : state) {
        match.screen->Hud().RefreshRankBoard();
        match.replay->RefreshTexts();
        match.ui.RenderWindows();
        match.device.ClearLog();
    }
}
BENCHMARK(BM_MenuWindowsWithHudRender)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
