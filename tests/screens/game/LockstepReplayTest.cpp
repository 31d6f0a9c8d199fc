// The scripted heroes' match with its fights (creeps, lords and towers that
// fall, heroes that die and stand up again; no casts), played on machines in
// lockstep and recorded by the first, is played back by the client's loading
// and play screens and ends in the world it recorded: the same world checksum.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/core/Random.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "match/MatchChecksum.h"
#include "net/ClientSession.h"
#include "platform/CrtRandom.h"
#include "platform/File.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/HeadlessGameData.h"
#include "tools/SampleGameData.h"
#include "tools/SampleGameFolder.h"
#include "tools/SampleMap.h"
#include "tools/SampleReplay.h"
#include "tools/WorldHarness.h"
#include "world/GameDataRegistry.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Long enough for the lords' fights, a fallen building and a hero who dies
// and stands up again; short of the end that the Light's heroes, grown rich
// on the creeps' bounty, bring the Darkness's base to near the fifth minute.
constexpr float kMatchSeconds = 270.0f;
constexpr uint32_t kFullLengthSeed = 4;

class LockstepReplay : public AppFixture {
protected:
    // Recorded once, before any client exists: the headless match points the
    // process-wide services at its own worlds while it runs.
    static void SetUpTestSuite() {
        TempFolder folder;
        if (!MakeSampleGameFolder(folder.path())) return;
        // The recording machine draws on from this thread's generator and
        // percent table, which earlier tests drew by the time of day. With
        // some draws a guardian falls early enough that the playback leaves
        // at the game's end, short of the recorded world; this seed plays
        // the whole length on every run.
        platform::CrtSrand(kFullLengthSeed);
        InitPercentTable();
        CWorldHarness h(3, 1, folder.path(), CWorldHarness::World::AsLoaded);
        if (!h.ok()) return;
        h.CheckLockstep();
        s_log = h.PlayHeroMatch(kMatchSeconds, true, 0);
        s_divergence = h.Divergence();
        s_recorded = h.machine(0).checksum;
        s_gameOver = h.machine(0).match->GameOver();
        s_fields = CMatchChecksum::AllFields(*h.machine(0).match);
        s_length = h.machine(0).clock;
        CGameCommandManager& commands = *h.machine(0).commands;
        ReplayWorldState world;
        world.matchLength = s_length;
        world.localSlot = 0;
        uint8_t digest[16] = {};
        const std::string path = folder.Path("HEROES.SRD");
        if (h.Folder().manager->FileIndex().ComputeFileDigest(kSampleMap, digest, true) &&
            commands.WriteReplay(path.c_str(), kSampleMap, h.machine(0).map->dataStamp, digest, world))
            platform::ReadWholeFile(path, s_replay);
    }
    void SetUp() override {
        AppFixture::SetUp();
        // Frames as long as the recorded match's: the clock moves only between frames.
        s_clock = 0;
        platform::SetClockSource(&FrameClock);
        MakeApp();
    }
    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }
    static uint32_t FrameClock() { return s_clock.load(); }
    bool RunFrames(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done() || app->IsQuitting()) return done();
            s_clock += kSampleReplayFrameMs;
            app->RenderStep();
        }
        return done();
    }

    static inline std::vector<uint8_t> s_replay;
    static inline CWorldHarness::HeroMatchLog s_log;
    static inline std::string s_divergence;
    static inline CMatchChecksum s_recorded;
    static inline std::vector<ChecksumField> s_fields;
    static inline float s_length = 0;
    static inline int s_gameOver = 0;
    // Read by the loading screen's thread too.
    static inline std::atomic<uint32_t> s_clock{0};
};

TEST_F(LockstepReplay, TheRecordedHeroMatchPlaysBackToTheRecordedWorld) {
    ASSERT_FALSE(s_replay.empty()) << "the heroes' match was not recorded";
    EXPECT_EQ(s_divergence, "") << "the recording machines parted";
    EXPECT_GT(s_log.buildingsFallen, 0);
    EXPECT_GT(s_log.heroDeaths, 0);
    EXPECT_GT(s_log.heroRevivals, 0);
    ASSERT_EQ(s_gameOver, 0) << "the recorded match ended before its length: its playback would leave at the end";
    ASSERT_GE(s_length, kMatchSeconds - 0.1f);
    const std::string path = tmp.Path("HEROES.SRD");
    ASSERT_TRUE(platform::WriteWholeFile(path, s_replay.data(), s_replay.size()));

    // What the login screen's replay list sets up: the recording loaded, its
    // heroes in the slots, the world in playback mode, the loading screen next.
    CGameCommandManager& commands = app->Match().Commands();
    ReplayWorldState state;
    const uint8_t unchecked[16] = {};
    ASSERT_EQ(commands.LoadReplay(0, path.c_str(), 0, unchecked, &state), 1) << ErrorReport().Text();
    EXPECT_FLOAT_EQ(state.matchLength, s_length);
    CClientSession& session = app->Session();
    for (size_t i = 0; i < session.slots.size(); ++i) session.slots[i].heroId = commands.heroIds[i];
    session.mapFile = kSampleMap;
    session.replayMatchLength = state.matchLength;
    session.replayScenarioValue = state.scenarioValue;
    CWorldObjectManager& world = app->Match().World();
    world.online = 0;
    world.gameMode = GameMode::Replay;
    world.SetLocalSlot(0);
    app->SetFirstScreenMaker([this](IScreenHost& host) { return new CLoadingScreen(host, app->Match()); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
    const size_t records = commands.Recorded().size();
    ASSERT_GT(records, 20u) << "the players' actions and what they set off";

    CPlayScreen* play = nullptr;
    ASSERT_TRUE(RunFrames([&] { return (play = dynamic_cast<CPlayScreen*>(app->Screens().Current())) != nullptr; },
                          20000))
        << ErrorReport().Text() << (messages.empty() ? "" : messages.back());
    // The records the play screen's playback ran, while it stands.
    auto playedRecords = [&] { return app->Screens().Current() == play ? play->PlaybackLink().Played() : 0; };
    ASSERT_TRUE(RunFrames([&] { return playedRecords() == records && world.gameClock >= s_length; }, 20000))
        << "played " << playedRecords() << " of " << records << " records, match clock " << world.gameClock << " of "
        << s_length << ", on " << (app->Screens().Current() == play ? "the play screen" : "another screen") << "; "
        << ErrorReport().Text() << (messages.empty() ? "" : messages.back()) << "; recording / playback: "
        << CMatchChecksum::FirstDifference(s_fields, CMatchChecksum::AllFields(app->Match()));
    EXPECT_EQ(world.gameClock, s_length) << "the playback stepped the recorded frames";
    CMatchChecksum played;
    played.Compute(app->Match());
    EXPECT_EQ(played.World(), s_recorded.World())
        << "recording / playback: " << CMatchChecksum::FirstDifference(s_fields, CMatchChecksum::AllFields(app->Match()));
}

}  // namespace
