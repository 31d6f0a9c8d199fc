// Practice matches one after another from the local test server's lobby, as
// a player plays them: the practice room's start, hero select, the loading
// and play screens, the match's end and the practice room again; and what
// the client keeps between two of them, counted.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>

#include "engine/core/ErrorReport.h"
#include "engine/effects/EffectManager.h"
#include "engine/resource/ResourceCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSoundManager.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/HeroSelectWindow.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "screens/lobby/WaitRoomWindow.h"
#include "world/WorldObjectManager.h"

// The resources each cache holds and the references on them, the panel
// textures the loading pins, the effect manager's live instances and the
// sound manager's sounds. Plain counts, so that a reference or an object
// kept once more a match shows.
struct KeptBetweenMatches {
    std::array<size_t, RES_TYPE_COUNT> cached{};
    std::array<int64_t, RES_TYPE_COUNT> references{};
    size_t pinnedPanels = 0;
    uint32_t liveEffects = 0;
    size_t sounds = 0;

    static KeptBetweenMatches Now() {
        KeptBetweenMatches k;
        for (int32_t type = 0; type < RES_TYPE_COUNT; ++type) {
            const CResourceCache* cache = g_pResourceManager->Cache(type);
            if (!cache) continue;
            k.cached[static_cast<size_t>(type)] = cache->Count();
            cache->ForEach([&](CResource& r) {
                k.references[static_cast<size_t>(type)] += r.RefCount();
                return true;
            });
        }
        k.pinnedPanels = g_pPlayResources->PinnedCount();
        k.liveEffects = g_pEffectManager->LiveCount();
        k.sounds = g_pSoundManager->SoundCount();
        return k;
    }
    bool operator==(const KeptBetweenMatches&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeptBetweenMatches& k) {
    for (size_t type = 0; type < k.cached.size(); ++type)
        out << "type " << type << ": " << k.cached[type] << " cached, " << k.references[type] << " references; ";
    return out << k.pinnedPanels << " pinned panels, " << k.liveEffects << " live effects, " << k.sounds << " sounds";
}

// Client: a lobby fixture in the practice room's lobby, whose matches start
// on the space key (MatchOnSpace).
template <typename Client>
class PracticeMatches : public Client {
protected:
    // The practice room once it takes input.
    CWaitRoomScreen* PracticeRoom() {
        CWaitRoomScreen* room = nullptr;
        this->RunUntil([&] {
            room = this->template CurrentAs<CWaitRoomScreen>();
            return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM && this->app->Ui().CursorIndex() == 0;
        });
        return room && room->Phase() == CWaitRoomScreen::PHASE_ROOM ? room : nullptr;
    }
    // One match from the practice room back to it; the player's side wins
    // after the frames of play.
    void PlayPracticeMatch(int frames) {
        CWaitRoomScreen* room = PracticeRoom();
        ASSERT_NE(room, nullptr) << ErrorReport().Text();
        room->Window()->PressCommand(CWaitRoomWindow::CMD_START);
        CHeroSelectScreen* hero = this->UntilHeroPicking();
        ASSERT_NE(hero, nullptr) << ErrorReport().Text();
        hero->Window()->PressCommand(CHeroSelectWindow::FLAG_OK);
        CPlayScreen* play = this->PlayOnSpace();
        ASSERT_NE(play, nullptr);
        this->Frames(frames);
        ASSERT_GT(this->app->Match().World().gameClock, 0.0f);
        this->app->Match().SetGameOver(this->app->Match().World().localTeam, 1);
        ASSERT_NE(PracticeRoom(), nullptr) << "the match's end leads back to the practice room: "
                                           << ErrorReport().Text();
    }
};
