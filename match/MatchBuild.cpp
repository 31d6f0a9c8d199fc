#include "match/MatchBuild.h"

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "world/GameDataRegistry.h"
#include "world/MapAreaSet.h"
#include "world/MapScenario.h"
#include "world/PlayerHeroes.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

constexpr uint32_t kHeroFlagBit = 0x2;

int BuildHero(const MatchSetup& setup, CMatch& match, int position) {
    const size_t i = static_cast<size_t>(position);
    CZEMMap& map = match.Map();
    CClientSession& session = match.Session();
    CGameCommandManager& commands = match.Commands();
    CPlayerSlot& slot = session.slots[i];
    CWorldObjectManager& world = map.objects;
    // A map without this position's start area plays without the hero.
    if (!map.areas.TeamArea(position)) return 1;
    CGameDataRecord* record = FindGameRecord(CAT_UNIT, slot.heroId);
    if (!record) {
        ErrorReport().SetError(ERR_DATA, GetMessageText(MSG_ERROR_NOT_FOUND_PLAYER_DATA), position + 1);
        return 0;
    }
    slot.heroFlag = (record->flags & kHeroFlagBit) ? 1 : 0;
    PlayerHeroSpec hero;
    hero.record = record;
    hero.position = position;
    hero.bonusLevel = slot.bonusLevel;
    if (setup.gameMode == GameMode::Replay)
        hero.name = commands.playerNames[i];
    else if (setup.network)
        hero.name = std::string(session.room.MemberNickname(position));
    else
        hero.name = world.online && setup.gameMode != GameMode::Online ? session.nickname : record->name;
    slot.nickname = hero.name;
    if (!CreatePlayerHero(map, hero, nullptr)) return 0;
    commands.heroIds[i] = slot.heroId;
    commands.bonusLevels[i] = static_cast<uint32_t>(slot.bonusLevel);
    for (CGameDataRecord* item : map.baseItems)
        if (item) slot.AddItem(world, item, 0, 0);
    return 1;
}

// The world's footprints and footsteps: the map's footmark effect and water
// sound, which the map holds until it is unloaded.
constexpr const char* kFootmarkEffect = "EFF_COM_FOOTMARK-WATER.DRE";
constexpr const char* kWaterSound = "WATERMARK.OGG";

int LoadFootprints(CZEMMap& map) {
    if (!map.footmarkEffect) map.footmarkEffect = g_pResourceManager->GetResource(kFootmarkEffect, RES_EFFECT, nullptr, 1);
    if (!map.footmarkEffect) return 0;
    // With the sound off the world plays without it; the report keeps "Sound load fail".
    if (!map.waterSound) map.waterSound = g_pResourceManager->GetResource(kWaterSound, RES_SOUND_EFFECT, nullptr, 1);
    map.objects.footprintEffect = map.footmarkEffect;
    map.objects.footstepSound = map.waterSound && map.waterSound->Type() == RES_SOUND_EFFECT
                                    ? static_cast<CSoundEffect*>(map.waterSound)
                                    : nullptr;
    return 1;
}

}  // namespace

int BuildMatch(const MatchSetup& setup, CMatch& match) {
    CClientSession& session = match.Session();
    CGameCommandManager& commands = match.Commands();
    for (int p = 0; p < kPlayerSlots; ++p) {
        const size_t i = static_cast<size_t>(p);
        commands.heroIds[i] = 0;
        commands.bonusLevels[i] = 0;
        CPlayerSlot& slot = session.slots[i];
        slot.Reset();
        if (slot.heroId == 0) {
            // An observer keeps the room's nickname.
            if (slot.observer != 0 && setup.network) slot.nickname = std::string(session.room.MemberNickname(p));
            continue;
        }
        if (!BuildHero(setup, match, p)) return 0;
        if (setup.heroMade) setup.heroMade();
    }
    // The lords: a playback runs by the recording's time, whatever the map
    // says now; any other match records its own. They appear where their
    // markers stand, for the markers' owners.
    CMapScenario& scenario = match.Map().scenario;
    if (setup.gameMode == GameMode::Replay)
        scenario.Lords().lordTime = static_cast<float>(session.replayScenarioValue);
    else
        commands.SetScenarioValue(static_cast<uint32_t>(scenario.Lords().lordTime));
    scenario.TrackLords(match);
    if (!match.World().LinkPlayerRecords()) return 0;
    if (!g_pGameDataRegistry->LinkCombinations()) return 0;
    FillShopFromMap(match.Map(), match.Shop());
    // The map's ambient event: chance of rain, chance of snow, and how often it may change.
    const float* weather = match.Map().ambientEvent;
    match.Weather().Init(weather[0], weather[1], weather[2]);
    return LoadFootprints(match.Map());
}
