// The sample game folder's replay, recorded by the folder maker's headless
// match, chosen in the login screen's replay list and played by the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/PlayScreenMaker.h"
#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "platform/Clock.h"
#include "platform/File.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/ReplayControlWindow.h"
#include "screens/lobby/LoginWindow.h"
#include "screens/lobby/ReplayListWindow.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/screens/lobby/LobbyFixture.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleReplay.h"
#include "ui/UiButton.h"
#include "ui/UiListBox.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

class SampleReplay : public LobbyFixture {
protected:
    // Recorded once, before any client exists: the headless match points the
    // process-wide services at its own world while it runs.
    static void SetUpTestSuite() {
        TempFolder folder;
        if (MakeSampleGameFolder(folder.path()) && WriteSampleReplay(folder.path(), &s_end))
            platform::ReadWholeFile(folder.Path(kSampleReplay), s_replay);
    }
    void SetUp() override {
        // The game folder holds the sample replay, as the folder maker program ships it.
        if (!s_replay.empty()) {
            ASSERT_TRUE(platform::WriteWholeFile(tmp.Path(kSampleReplay), s_replay.data(), s_replay.size()));
        }
        LobbyFixture::SetUp();
        // Frames as long as the recorded match's: the clock moves only between frames.
        s_clock = 0;
        platform::SetClockSource(&FrameClock);
    }
    void TearDown() override {
        SetLoadingScreenMaker(nullptr);
        SetPlayScreenMaker(nullptr);
        LobbyFixture::TearDown();
    }
    static uint32_t FrameClock() { return s_clock.load(); }
    bool RunFrames(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            s_clock += kSampleReplayFrameMs;
            app->RenderStep();
        }
        return done();
    }
    // Chooses the replay in the login screen's list and runs until its match
    // shows; null on the way there (with a test failure).
    CPlayScreen* PlayFromTheList(const std::vector<uint8_t>& replay) {
        CLoginScreen* screen = nullptr;
        EXPECT_TRUE(RunFrames([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }, 3000));
        if (!screen) return nullptr;
        EXPECT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        SetLoadingScreenMaker(&NewLoadingScreen);
        SetPlayScreenMaker(&NewPlayScreen);
        // Copied into the replay folder as the README says, and once more under
        // the game folder's own name, which the list leaves out.
        for (const char* name : {kSampleReplayCopy, kSampleReplay})
            EXPECT_TRUE(platform::WriteWholeFile(app->ReplayFolder() + "\\" + name, replay.data(), replay.size()));
        auto* replayButton = dynamic_cast<CUiButton*>(screen->Window()->FindChild(NameHash("ID_BUTTON_REPLAY")));
        if (!replayButton) return nullptr;
        screen->Window()->OnLButtonClick(replayButton);
        RunFrames([] { return false; }, 1);
        CReplayListWindow& list = *screen->ReplayWindow();
        EXPECT_EQ(list.List()->ItemCount(), 1u);
        if (list.List()->ItemCount() == 0) return nullptr;
        EXPECT_EQ(list.List()->ItemAt(0).text, kSampleReplayCopy);
        list.List()->SetSelected(0);
        // A double click starts it, with the map's data check.
        list.OnLButtonDoubleClick(list.List());
        CPlayScreen* play = nullptr;
        EXPECT_TRUE(RunFrames([&] { return (play = CurrentAs<CPlayScreen>()) != nullptr; }, 20000))
            << ErrorReport().Text();
        EXPECT_EQ(app->MessageBox().Visible(), false) << app->MessageBox().Text();
        return play;
    }

    static inline std::vector<uint8_t> s_replay;
    static inline SampleReplayEnd s_end;
    // Read by the loading screen's thread too.
    static inline std::atomic<uint32_t> s_clock{0};
};

TEST_F(SampleReplay, TheClientPlaysTheRecordedMatchFromTheReplayListToItsEnd) {
    ASSERT_FALSE(s_replay.empty()) << "the sample replay was not recorded";
    CPlayScreen* play = PlayFromTheList(s_replay);
    ASSERT_NE(play, nullptr);
    CGameCommandManager& commands = *g_pGameCommandManager;
    const size_t records = commands.Recorded().size();
    ASSERT_GT(records, std::size(kSampleReplayOrders)) << "the orders and what they set off";
    ASSERT_NE(play->ReplayControl(), nullptr) << "a playback shows its control window";
    // Each hero reaches every point it was sent to: none stalls on the way.
    std::vector<float> closest(std::size(kSampleReplayOrders), 1e9f);
    auto track = [&] {
        for (size_t i = 0; i < closest.size(); ++i) {
            const SampleReplayOrder& o = kSampleReplayOrders[i];
            if (CWorldObject* hero = g_pWorldObjectManager->GetObjectById(o.slot))
                closest[i] = std::min(closest[i], std::hypot(hero->position.x - o.x, hero->position.z - o.z));
        }
    };
    ASSERT_TRUE(RunFrames(
        [&] {
            track();
            return play->ReplayControl()->Gauge() && commands.PlaybackIndex() >= 0 &&
                   static_cast<size_t>(commands.PlaybackIndex()) == records &&
                   g_pWorldObjectManager->gameClock >= kSampleReplayLength;
        },
        20000));
    for (size_t i = 0; i < closest.size(); ++i) EXPECT_LT(closest[i], 0.5f) << "order " << i << " stalled short";

    // The recorded heroes, made by the loading screen, end where the recorded match left them.
    CWorldObjectManager& world = *g_pWorldObjectManager;
    EXPECT_EQ(world.gameMode, 3);
    for (int slot = 0; slot < 2; ++slot) {
        CWorldObject* o = world.GetObjectById(slot);
        ASSERT_TRUE(o && o->IsUnit()) << "slot " << slot;
        auto* hero = static_cast<CUnit*>(o);
        EXPECT_EQ(hero->owner, slot);
        EXPECT_EQ(hero->record->id, NameHash(kSampleReplayHeroes[slot]));
        const platform::Vec3 end = s_end.heroes[slot];
        EXPECT_LT(std::hypot(hero->position.x - end.x, hero->position.z - end.z), 0.5f)
            << "slot " << slot << " at " << hero->position.x << " " << hero->position.z << ", recorded at " << end.x
            << " " << end.z;
    }
}

TEST_F(SampleReplay, AHeroMadeFromABonusPastAnyRealOneKeepsItsLife) {
    ASSERT_FALSE(s_replay.empty()) << "the sample replay was not recorded";
    // The bonus levels follow the map name, version, map check, match length and hero ids.
    std::vector<uint8_t> replay = s_replay;
    uint32_t nameLength = 0;
    std::memcpy(&nameLength, replay.data(), 4);
    const size_t bonusAt = 4 + nameLength + 4 + 4 + 16 + 4 + 12 * 4;
    ASSERT_LT(bonusAt + 4, replay.size());
    const uint32_t huge = 0x7FFFFFFF;
    std::memcpy(replay.data() + bonusAt, &huge, 4);
    ASSERT_NE(PlayFromTheList(replay), nullptr);
    auto* hero = dynamic_cast<CUnit*>(g_pWorldObjectManager->GetObjectById(0));
    ASSERT_NE(hero, nullptr);
    const float maxHp = hero->GetStat(5);
    EXPECT_TRUE(std::isfinite(maxHp));
    EXPECT_GT(maxHp, 0.0f);
    EXPECT_LT(maxHp, 1.0e7f);
    EXPECT_GT(hero->hitPoints, 0.0f);
    EXPECT_TRUE(hero->alive);
}

}  // namespace
