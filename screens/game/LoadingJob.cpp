// The loading screen's job on the loader thread: the map's digest, the HUD
// textures, the water, the map, the twelve heroes with their starting items
// and the water effects, with the exact progress the screens show:
//   0 digest, 0.2 panel textures, 1 water frames, 2 markers; the map from 2
//   to 82 + (12 - h) (h positions with a hero); heroes from 84 + (12 - h),
//   one point each, to 96 (the match's world: BuildMatch); 100 loaded.
#include <chrono>
#include <thread>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "match/MatchBuild.h"
#include "net/ClientSession.h"
#include "net/NetClient.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayResources.h"
#include "ui/ScreenHost.h"
#include "world/GameDataRegistry.h"
#include "world/NamedArea.h"
#include "world/PlayerHeroes.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

void CLoadingScreen::SetProgress(float value) {
    m_progress.store(value, std::memory_order_release);
    OnProgress(value);
}

int CLoadingScreen::Fail() {
    SetPhase(PHASE_FAILED);
    return 0;
}

int CLoadingScreen::AskMainThread(Request request) {
    m_answer.store(-1, std::memory_order_release);
    m_request.store(request, std::memory_order_release);
    for (;;) {
        const int answer = m_answer.load(std::memory_order_acquire);
        if (answer >= 0) return answer;
        if (m_stop.load(std::memory_order_acquire)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CLoadingScreen::WaitForPlayers() {
    const CWorldObjectManager& world = m_match.World();
    for (;;) {
        bool all = true;
        for (int p = 0; p < kPlayerSlots && all; ++p) {
            const size_t i = static_cast<size_t>(p);
            all = !world.slotOccupied[i] || m_gone[i].load(std::memory_order_acquire) ||
                  m_received[i].load(std::memory_order_acquire);
        }
        if (all) return 1;
        if (m_stop.load(std::memory_order_acquire)) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int CLoadingScreen::RunLoadingJob() {
    CZEMMap* map = &m_match.Map();
    CClientSession& session = m_match.Session();
    CGameCommandManager& commands = m_match.Commands();
    CWorldObjectManager& world = m_match.World();
    const std::string mapFile = session.mapFile;
    SetProgress(0.0f);
    uint8_t digest[16];
    if (!g_pResourceManager->FileIndex().ComputeFileDigest(mapFile.c_str(), digest, true)) {
        ErrorReport().SetError(ERR_DATA, GetMessageText(MSG_ERROR_WRONG_DATA_FILE), mapFile.c_str());
        return Fail();
    }
    SetProgress(0.2f);
    if (!g_pPlayResources->HoldPanelTextures()) return Fail();
    SetProgress(1.0f);
    if (!map->CreateWater(kWaterFrames, kWaterPeriod, "WATER%02d.DDS")) return Fail();
    map->markerTextures = {g_pPlayResources->textures[CPlayResources::TEX_SELECT_OBJECT],
                           g_pPlayResources->textures[CPlayResources::TEX_SHADOW]};
    SetProgress(2.0f);
    if (m_gameMode != GameMode::Replay) commands.ClearRecording();
    if (m_network && session.net && session.net->IsConnected()) {
        if (!AskMainThread(REQUEST_HEADER)) return Fail();
        if (!WaitForPlayers()) return 0;
    }
    for (int p = 0; p < kPlayerSlots; ++p) world.slotGone[static_cast<size_t>(p)] = PlayerGone(p);

    int heroes = 0;
    for (const CPlayerSlot& slot : session.slots) heroes += slot.heroId != 0 ? 1 : 0;
    const float missing = static_cast<float>(kPlayerSlots - heroes);
    // The map writes the gauge's own value, so the bar moves while it loads.
    if (!map->LoadMap(mapFile.c_str(), 0, &m_progress, 80.0f + missing)) return Fail();
    SetProgress(82.0f + missing);
    SetProgress(84.0f + missing);
    MatchSetup setup;
    setup.gameMode = m_gameMode;
    setup.network = m_network;
    setup.heroMade = [this] { SetProgress(JobProgress() + 1.0f); };
    if (!LoadWaterEffects(*map) || !BuildMatch(setup, m_match)) return Fail();
    SetProgress(96.0f);
    IScreenHost& host = Host();
    if (m_gameMode == GameMode::Tutorial && (!host.StartMissionScript())) return Fail();
    SetProgress(100.0f);

    if (m_network) {
        if (!AskMainThread(REQUEST_FULL_PROGRESS)) return 0;
        if (session.net && session.net->IsConnected() && !AskMainThread(REQUEST_LOADING_DONE)) return 0;
    } else {
        SetPhase(m_gameMode == GameMode::SinglePlay || m_gameMode == GameMode::Tutorial ? PHASE_LOADED : PHASE_START);
    }
    m_jobDone.store(true, std::memory_order_release);
    return 1;
}

int CLoadingScreen::LoadWaterEffects(CZEMMap& map) {
    map.ReleaseWaterEffects();
    map.markerTextures = {g_pPlayResources->textures[CPlayResources::TEX_SELECT_OBJECT],
                          g_pPlayResources->textures[CPlayResources::TEX_SHADOW]};
    // The footmark effect and the water sound come with the match (BuildMatch).
    return 1;
}
