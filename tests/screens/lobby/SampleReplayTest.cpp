// The sample game folder's replay, recorded by the folder maker's headless
// match, chosen in the login screen's replay list and played by the client.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/NameHash.h"
#include "platform/Clock.h"
#include "platform/File.h"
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
    static uint32_t FrameClock() { return s_clock.load(); }
    bool RunFrames(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            s_clock += kSampleReplayFrameMs;
            app->RenderStep();
        }
        return done();
    }
    // Chooses the replay in the login screen's list (by a double click, which
    // starts it with the map's data check); false on the way there (with a
    // test failure).
    bool ChooseFromTheList(const std::vector<uint8_t>& replay) {
        CLoginScreen* screen = nullptr;
        EXPECT_TRUE(RunFrames([&] { return (screen = CurrentAs<CLoginScreen>()) && screen->Shown(); }, 3000));
        if (!screen) return false;
        if (g_pGameDataRegistry->Records(CAT_UNIT).Records().empty()) {
            EXPECT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        }
        // Copied into the replay folder as the README says, and once more under
        // the game folder's own name, which the list leaves out.
        for (const char* name : {kSampleReplayCopy, kSampleReplay})
            EXPECT_TRUE(platform::WriteWholeFile(app->ReplayFolder() + "\\" + name, replay.data(), replay.size()));
        if (screen->Phase() != CLoginScreen::PHASE_REPLAYS) {
            auto* replayButton =
                dynamic_cast<CUiButton*>(screen->Window()->FindChild(NameHash("ID_BUTTON_REPLAY")));
            if (!replayButton) return false;
            screen->Window()->OnLButtonClick(replayButton);
            RunFrames([] { return false; }, 1);
        }
        CReplayListWindow& list = *screen->ReplayWindow();
        EXPECT_EQ(list.List()->ItemCount(), 1u);
        if (list.List()->ItemCount() == 0) return false;
        EXPECT_EQ(list.List()->ItemAt(0).text, kSampleReplayCopy);
        list.List()->SetSelected(0);
        list.OnLButtonDoubleClick(list.List());
        return true;
    }
    // Chooses the replay and runs until its match shows; null on the way
    // there (with a test failure).
    CPlayScreen* PlayFromTheList(const std::vector<uint8_t>& replay) {
        if (!ChooseFromTheList(replay)) return nullptr;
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
    CGameCommandManager& commands = app->Match().Commands();
    const size_t records = commands.Recorded().size();
    ASSERT_GT(records, std::size(kSampleReplayOrders)) << "the orders and what they set off";
    ASSERT_NE(play->Hud().ReplayControl(), nullptr) << "a playback shows its control window";
    // Each hero reaches every point it was sent to: none stalls on the way.
    std::vector<float> closest(std::size(kSampleReplayOrders), 1e9f);
    auto track = [&] {
        for (size_t i = 0; i < closest.size(); ++i) {
            const SampleReplayOrder& o = kSampleReplayOrders[i];
            if (CWorldObject* hero = app->Match().World().GetObjectById(o.slot))
                closest[i] = std::min(closest[i], std::hypot(hero->position.x - o.x, hero->position.z - o.z));
        }
    };
    ASSERT_TRUE(RunFrames(
        [&] {
            track();
            return play->Hud().ReplayControl()->Gauge() && play->PlaybackLink().Played() == records &&
                   app->Match().World().gameClock >= kSampleReplayLength;
        },
        20000));
    for (size_t i = 0; i < closest.size(); ++i) EXPECT_LT(closest[i], 0.5f) << "order " << i << " stalled short";

    // The recorded heroes, made by the loading screen, end where the recorded match left them.
    CWorldObjectManager& world = app->Match().World();
    EXPECT_EQ(world.gameMode, GameMode::Replay);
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
    auto* hero = dynamic_cast<CUnit*>(app->Match().World().GetObjectById(0));
    ASSERT_NE(hero, nullptr);
    const float maxHp = hero->GetStat(STAT_MAX_HP);
    EXPECT_TRUE(std::isfinite(maxHp));
    EXPECT_GT(maxHp, 0.0f);
    EXPECT_LT(maxHp, 1.0e7f);
    EXPECT_GT(hero->hitPoints, 0.0f);
    EXPECT_TRUE(hero->alive);
}

// Replays a friend shares may carry what this client cannot play: a hero its
// game data lacks, a match length its clock never shows. Each is refused in
// the list with the box, and the client stays at the list for the next one.
TEST_F(SampleReplay, AReplayThisClientCannotPlayIsRefusedInTheList) {
    ASSERT_FALSE(s_replay.empty()) << "the sample replay was not recorded";
    uint32_t nameLength = 0;
    std::memcpy(&nameLength, s_replay.data(), 4);
    const size_t lengthAt = 4 + nameLength + 4 + 4 + 16;
    const size_t heroesAt = lengthAt + 4;
    auto u32 = [](uint32_t v) { return v; };
    auto f32 = [](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    };
    struct Row {
        const char* what;
        size_t at;
        uint32_t value;
        int buttons;  // a damaged file asks whether to play it without the map check
    } rows[] = {
        {"a hero id the game data lacks, in the recording's own slot", heroesAt, u32(0x0BADF00D), 1},
        {"a hero id the game data lacks, in an empty slot", heroesAt + 4 * 7, u32(12345), 1},
        {"a match length past any int's seconds", lengthAt, f32(3.0e9f), 2},
        {"a match length past the float range", lengthAt, f32(std::numeric_limits<float>::infinity()), 2},
        {"a match length that is no number", lengthAt, f32(std::numeric_limits<float>::quiet_NaN()), 2},
        {"a negative match length", lengthAt, f32(-24.0f), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> replay = s_replay;
        ASSERT_LT(row.at + 4, replay.size());
        std::memcpy(replay.data() + row.at, &row.value, 4);
        ASSERT_TRUE(ChooseFromTheList(replay));
        RunFrames([] { return false; }, 30);
        EXPECT_TRUE(app->MessageBox().Visible());
        EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_DATA));
        EXPECT_EQ(app->MessageBox().Mode(), row.buttons);
        if (row.buttons == 2) {
            // Played without the check it is refused all the same.
            app->MessageBox().SetResult(1);
            RunFrames([] { return false; }, 30);
            EXPECT_TRUE(app->MessageBox().Visible());
            EXPECT_EQ(app->MessageBox().Text(), GetMessageText(MSG_REPLAY_WRONG_DATA));
        }
        CLoginScreen* login = CurrentAs<CLoginScreen>();
        ASSERT_NE(login, nullptr) << "the client left the login screen";
        EXPECT_EQ(login->Phase(), CLoginScreen::PHASE_REPLAYS);
        EXPECT_FALSE(app->Match().Commands().ReplayLoaded()) << "nothing of the refused replay is kept";
        app->MessageBox().SetResult(0);
        RunFrames([] { return false; }, 2);
        EXPECT_FALSE(app->MessageBox().Visible());
    }
    // The sound replay still plays after them, its bar showing the stored length.
    CPlayScreen* play = PlayFromTheList(s_replay);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->Hud().ReplayControl(), nullptr);
    float stored = 0.0f;
    std::memcpy(&stored, s_replay.data() + lengthAt, 4);
    EXPECT_GT(stored, 0.0f);
    EXPECT_EQ(play->Hud().ReplayControl()->TotalText(), FormatMatchTime(stored));
}

}  // namespace
