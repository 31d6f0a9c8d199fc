// The loading screen on the real client loop (recording device, scripted
// input, stepped clock): a single-play match on the sample map from the
// loading picture to the play screen, the job's exact progress and its
// failures, and a network match whose other players the fake game server
// plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/Options.h"
#include "engine/resource/TextureResource.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureUploadFeed.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "platform/Input.h"
#include "screens/game/LoadingMessages.h"
#include "screens/game/LoadingScreen.h"
#include "screens/game/LoadingWindow.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/fixtures/TestTime.h"
#include "ui/FatalErrorScreen.h"
#include "ui/UiEditBox.h"
#include "ui/UiMessageBox.h"
#include "ui/UiManager.h"
#include "ui/NextDue.h"
#include "world/MapScenario.h"
#include "world/Trigger.h"
#include "world/TriggerElements.h"
#include "world/ZEMMap.h"
#include "world/WorldObjectManager.h"
#include "tools/SampleGameData.h"
#include "tools/MapWriter.h"
#include "tools/SampleMap.h"
#include "ui/UiGauge.h"
#include "ui/UiListBox.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
using Bytes = std::vector<uint8_t>;

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return out;
}

// The job's progress as it moves (written on the loader thread, read once the job has ended).
// The fixture's pointer to it goes when the screen does.
class CProbeLoadingScreen : public CLoadingScreen {
public:
    CProbeLoadingScreen(IScreenHost& host, CMatch& match, std::vector<float>* record, CProbeLoadingScreen** self)
        : CLoadingScreen(host, match), m_record(record), m_self(self) {
        *m_self = this;
    }
    ~CProbeLoadingScreen() override {
        // The job must end before its recorder goes; one still waiting for
        // the other players ends only when asked.
        StopJob();
        *m_self = nullptr;
    }

    // The texture divisor the job saw, at each progress step.
    std::vector<uint32_t> divisors;

protected:
    void OnProgress(float value) override {
        m_record->push_back(value);
        divisors.push_back(TextureDivisor());
    }

private:
    std::vector<float>* m_record;
    CProbeLoadingScreen** m_self;
};

// Where a value first appears at or after from; npos past the end.
size_t Find(const std::vector<float>& values, float value, size_t from) {
    auto it = std::find(values.begin() + static_cast<long>(std::min(from, values.size())), values.end(), value);
    return it == values.end() ? std::string::npos : static_cast<size_t>(it - values.begin());
}
}  // namespace

class LoadingFixture : public AppFixture {
protected:
    static inline int s_playScreens = 0;
    static CScreen* MakePlayStandIn(IScreenHost& host) {
        ++s_playScreens;
        return new CScriptedScreen(host, "Play", nullptr, {});
    }

    void SetUp() override {
        AppFixture::SetUp();
        s_playScreens = 0;
        StandIn(ScreenId::Play, &MakePlayStandIn);
        MakeApp();
        app->Session().mapFile = kSampleMap;
        app->Session().nickname = "Player";
    }
    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }

    // The world of a single-play match (the player signed in, game mode 1)
    // with heroes in the first positions.
    void SinglePlay(int heroes) {
        CWorldObjectManager& world = app->Match().World();
        world.online = 1;
        world.gameMode = GameMode::SinglePlay;
        world.SetLocalSlot(0);
        for (int i = 0; i < heroes; ++i) app->Session().slots[static_cast<size_t>(i)].heroId = NameHash("Knight");
    }

    // The application comes up with the loading screen first.
    void Start() {
        app->SetFirstScreenMaker(
            [this](IScreenHost& host) { return new CProbeLoadingScreen(host, app->Match(), &progress, &loading); });
        ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
        // What the start-up screen's job loads before any match.
        ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
        ASSERT_EQ(g_pPlayResources->Load(), 1) << ErrorReport().Text();
    }

    // Frames until the condition holds; the job runs on its own thread, so the
    // bound is in time, not in frames.
    bool RunUntil(const std::function<bool()>& done, int seconds = 120) {
        const auto end = test_time::Deadline(std::chrono::seconds(seconds));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end || app->IsQuitting()) return done();
            app->RenderStep();
            std::this_thread::yield();
        }
        return true;
    }
    void Tap(uint8_t key) {
        input->SetKey(key, true);
        app->RenderStep();
        input->SetKey(key, false);
        app->RenderStep();
        app->RenderStep();
    }
    // A fatal error ends the program: at once with a system message without a
    // window, else after its box in the game's own window.
    const CFatalErrorScreen* FatalScreen() const {
        return dynamic_cast<const CFatalErrorScreen*>(app->Screens().Current());
    }
    bool Ending() const { return app->IsQuitting() || FatalScreen(); }
    bool Showed(const std::string& text) const {
        if (const CFatalErrorScreen* fatal = FatalScreen())
            return fatal->Text().find(text) != std::string::npos && app->MessageBox().Text() == fatal->Text();
        return std::any_of(messages.begin(), messages.end(),
                           [&](const std::string& m) { return m.find(text) != std::string::npos; });
    }
    int Phase() const { return loading ? loading->Phase() : -1; }
    // One byte of the map's name in the package changes: the stored digest no longer fits.
    void DamageTheMapsDigest() {
        const std::filesystem::path package = std::filesystem::path(tmp.path()) / "DATA" / "MAP.DRP";
        std::fstream file(package, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file.good());
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const size_t at = bytes.find("A small valley");
        ASSERT_NE(at, std::string::npos);
        file.seekp(static_cast<std::streamoff>(at));
        file.put('B');
    }

    CProbeLoadingScreen* loading = nullptr;  // owned by the screen manager
    std::vector<float> progress;
};

TEST_F(LoadingFixture, SinglePlayLoadsTheSampleMapAndGoesOnToThePlayScreen) {
    SinglePlay(1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; }))
        << ErrorReport().Text() << (messages.empty() ? "" : messages.back());
    app->RenderStep();
    CLoadingWindow* window = loading->Window();
    ASSERT_NE(window, nullptr);
    // The map's picture over the whole screen, the tip, a full gauge and the press-a-key text.
    EXPECT_NE(loading->Picture().Vertices()[3].x, 0.0f);
    EXPECT_FALSE(window->tip->GetText().empty());
    EXPECT_FLOAT_EQ(window->progress->Percent(), 100.0f);
    EXPECT_FALSE(window->loadText->HasFlags(UI_HIDDEN));
    EXPECT_EQ(window->loadText->GetText(), GetMessageText(MSG_LOAD_UI_PRESS_SPACE_KEY));
    EXPECT_GT(app->CountSleeps(10), 0);

    // The hero of position 0 stands in the world under the position's id,
    // with the login nickname and the starting items.
    const CPlayerSlot& slot = app->Session().slots[0];
    EXPECT_EQ(slot.nickname, "Player");
    const auto& objects = app->Match().World().Objects();
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                            [](CWorldObject* o) { return o->IsUnit() && o->owner == 0; }),
              1);
    CWorldObject* hero = app->Match().World().GetObjectById(0);
    ASSERT_TRUE(hero && hero->IsUnit());
    EXPECT_EQ(hero->owner, 0);
    EXPECT_EQ(slot.itemCount, std::min<uint32_t>(static_cast<uint32_t>(app->Match().Map().baseItems.size()), 12));
    EXPECT_EQ(s_playScreens, 0);
    // The water's 45 frames go round in three seconds.
    CZEMMap& map = app->Match().Map();
    ASSERT_EQ(map.water.Frames().size(), 45u);
    map.RenderWater(2.95f);
    EXPECT_EQ(map.water.CurrentFrame(), 44);
    map.RenderWater(0.1f);
    EXPECT_EQ(map.water.CurrentFrame(), 0) << "round again";

    Tap(platform::DIK_SPACE);
    ASSERT_TRUE(RunUntil([&] { return s_playScreens == 1; }));
    EXPECT_FALSE(app->IsQuitting());
}

// Return opens the chat line while the match waits to start; Alt+Return is
// the window's switch, whichever of the two keys is let go first.
TEST_F(LoadingFixture, ReturnOpensTheChatLineAndAltReturnLeavesItShut) {
    SinglePlay(1);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; })) << ErrorReport().Text();
    CUiEditBox* edit = loading->Window()->chatEdit;
    ASSERT_NE(edit, nullptr);
    using platform::DIK_LMENU, platform::DIK_RETURN;
    struct Case {
        const char* keys;
        std::vector<std::pair<uint8_t, bool>> changes;
        bool opens;
    };
    const Case cases[] = {
        {"Return", {{DIK_RETURN, true}, {DIK_RETURN, false}}, true},
        {"Alt+Return, Alt let go first", {{DIK_LMENU, true}, {DIK_RETURN, true}, {DIK_LMENU, false}, {DIK_RETURN, false}},
         false},
        {"Alt+Return, Return let go first",
         {{DIK_LMENU, true}, {DIK_RETURN, true}, {DIK_RETURN, false}, {DIK_LMENU, false}},
         false},
    };
    for (const Case& c : cases) {
        app->Ui().SetFocus(nullptr);
        for (const auto& [key, down] : c.changes) {
            input->SetKey(key, down);
            app->RenderStep();
        }
        app->RenderStep();
        EXPECT_EQ(app->Ui().Focus() == edit, c.opens) << c.keys;
    }
}

// The hand-over from the lobby: the screen's set-up goes over its first three
// frames, so that no frame takes all of it. The first has no time yet and
// shows only the opaque start of the fade; the second has what the player
// sees; the third starts the job. The load then goes on as ever.
TEST_F(LoadingFixture, TheSetUpTakesThreeFramesTheFirstAllBlack) {
    SinglePlay(1);
    Start();
    app->RenderStep();
    ASSERT_NE(loading, nullptr);
    ASSERT_NE(loading->Window(), nullptr);
    EXPECT_EQ(Phase(), CLoadingScreen::PHASE_SETUP);
    EXPECT_EQ(loading->Picture().Vertices()[3].x, 0.0f);
    // The fade covers the whole screen in opaque black.
    const CScreenFade& fade = loading->Fade();
    EXPECT_TRUE(fade.Drawn());
    EXPECT_EQ(fade.Vertices()[0].color, 0xFF000000u);
    EXPECT_EQ(fade.Vertices()[3].x, static_cast<float>(app->BackBufferWidth()) - 0.5f);

    app->RenderStep();
    EXPECT_EQ(Phase(), CLoadingScreen::PHASE_SETUP);
    EXPECT_NE(loading->Picture().Vertices()[3].x, 0.0f);
    EXPECT_FALSE(loading->Window()->tip->GetText().empty());
    EXPECT_FALSE(g_pResourceManager->IsLoaderRunning());

    app->RenderStep();
    EXPECT_NE(Phase(), CLoadingScreen::PHASE_SETUP);
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; })) << ErrorReport().Text();
    EXPECT_NE(app->Match().World().GetObjectById(0), nullptr);
}

// The loaded match's textures go to the device a share a frame while the
// screen waits for the start and fades out, so that the frame the play
// screen takes over in does not send them all on the thread that draws; and
// all of them are up before it, even when the fade-out is over within a
// frame (a slow machine's frames are long): its black end stands until the
// last share has gone. A hero on each side, the real play screen after the
// loading screen.
class TextureFeedFixture : public LoadingFixture {
protected:
    // Space goes down on the loaded screen's frame spaceFrame and comes up
    // on the next; from then on each frame takes extraMsAFrame more.
    void FeedTheTexturesAhead(int spaceFrame, uint32_t extraMsAFrame) {
        UseOwnScreen(ScreenId::Play);
        SinglePlay(1);
        app->Session().slots[6].heroId = NameHash("Knight");
        Start();
        platform::CGfxRecordingDevice* device = Device();
        ASSERT_NE(device, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; })) << ErrorReport().Text();

        // A texture that outweighs a frame's share goes alone.
        CResourceCache* textures = g_pResourceManager->Cache(RES_TEXTURE);
        uint64_t heaviest = 0;
        textures->ForEach([&](CResource& resource) {
            if (const platform::CGfxTexture* t = AsTexture(&resource)->Texture())
                heaviest = std::max(heaviest, CTextureUploadFeed::Weight(*t));
            return true;
        });
        auto allHeld = [&] {
            bool held = true;
            textures->ForEach([&](CResource& resource) {
                held = device->Holds(AsTexture(&resource)->Texture());
                return held;
            });
            return held;
        };
        // What each frame from the loaded screen to the play screen's first
        // sent, weighed as the feed weighs it.
        std::vector<uint64_t> waiting;
        uint64_t firstPlayFrame = 0, ahead = 0;
        bool heldBeforeHandOver = false, nextAtOnce = true;
        auto playing = [&] { return dynamic_cast<CPlayScreen*>(app->Screens().Current()) != nullptr; };
        int frame = 0;
        while (!playing() && !app->IsQuitting() && frame++ < 10000) {
            if (frame == spaceFrame || frame == spaceFrame + 1) input->SetKey(platform::DIK_SPACE, frame == spaceFrame);
            if (frame > spaceFrame) s_now.fetch_add(extraMsAFrame);
            heldBeforeHandOver = allHeld();
            const uint64_t texels = device->UploadedTexels(), images = device->TextureUploads();
            app->RenderStep();
            const uint64_t sent = device->UploadedTexels() - texels;
            if (playing()) {
                firstPlayFrame = sent;
            } else {
                // A loop at rest sleeps until input when nothing is due: the
                // hand-over must come without the player's touch.
                if (frame > spaceFrame + 1) nextAtOnce = nextAtOnce && FrameDue().Ms() == 0;
                ahead += sent;
                waiting.push_back(sent + CTextureUploadFeed::kTexelsPerImage * (device->TextureUploads() - images));
            }
        }
        ASSERT_TRUE(playing()) << ErrorReport().Text();
        // The sample match's textures are several shares: no frame carries
        // more than a third of them.
        const uint64_t heaviestFrame = *std::max_element(waiting.begin(), waiting.end());
        EXPECT_GT(ahead, 0u);
        EXPECT_LE(heaviestFrame, std::max(CTextureUploadFeed::kTexelsPerFrame, heaviest));
        EXPECT_LE(3 * heaviestFrame, std::accumulate(waiting.begin(), waiting.end(), uint64_t{0}));
        EXPECT_TRUE(heldBeforeHandOver);
        EXPECT_TRUE(nextAtOnce) << "a frame of the hand-over waited for input";
        // What the first frame still sends is its own (its windows' pictures,
        // its texts shown for the first time), no longer the match's
        // textures besides: before, it sent both.
        EXPECT_LT(firstPlayFrame, ahead);
        // Both sides' heroes stand in the world that is drawn.
        EXPECT_NE(app->Match().World().GetObjectById(0), nullptr);
        EXPECT_NE(app->Match().World().GetObjectById(6), nullptr);
        app->RenderStep();
        EXPECT_FALSE(app->IsQuitting()) << ErrorReport().Text();
    }
};

TEST_F(TextureFeedFixture, TheMatchsTexturesGoUpAShareAFrameBeforeThePlayScreen) { FeedTheTexturesAhead(5, 0); }

TEST_F(TextureFeedFixture, AFadeOutOverWithinAFrameWaitsForTheLastShare) { FeedTheTexturesAhead(1, 2000); }

// A playback's world is the recording's: each position's record list and the
// guardians' time come from the replay the login screen loaded.
TEST_F(LoadingFixture, APlaybackTakesTheRecordedListsAndGuardiansTime) {
    SinglePlay(1);
    app->Match().World().online = 0;
    app->Match().World().gameMode = GameMode::Replay;
    app->Session().replayRecordIds[2] = {NameHash("Potion"), NameHash("NoSuchItem"), NameHash("Sword")};
    app->Session().replayScenarioValue = 1800;
    Start();
    ASSERT_TRUE(RunUntil([&] { return s_playScreens == 1; }))
        << ErrorReport().Text() << (messages.empty() ? "" : messages.back());
    const auto& list = app->Match().World().PlayerRecords(2);
    ASSERT_EQ(list.size(), 2u);  // an id the data does not know is passed over
    EXPECT_EQ(list[0]->id, NameHash("Potion"));
    EXPECT_EQ(list[1]->id, NameHash("Sword"));
    EXPECT_TRUE(app->Match().World().PlayerRecords(0).empty());
    EXPECT_FLOAT_EQ(app->Match().Scenario().Lords().lordTime, 1800.0f);
}

// The player's texture grade divides the match's loose textures while the
// match loads, and nothing after.
TEST_F(LoadingFixture, TheTextureGradeDividesTexturesWhileTheMatchLoads) {
    SinglePlay(1);
    app->Options().textureGrade = 2;
    Start();
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; })) << ErrorReport().Text();
    ASSERT_FALSE(loading->divisors.empty());
    EXPECT_EQ(loading->divisors.front(), 2u);
    Tap(platform::DIK_SPACE);
    ASSERT_TRUE(RunUntil([&] { return s_playScreens == 1; }));
    EXPECT_EQ(TextureDivisor(), 1u);
}

TEST_F(LoadingFixture, ProgressFollowsTheNumberOfHeroes) {
    struct Case {
        int heroes;
        float mapEnd, heroesStart;
    };
    for (const Case c : {Case{12, 82.0f, 84.0f}, Case{0, 94.0f, 96.0f}}) {
        SCOPED_TRACE(c.heroes);
        progress.clear();
        SinglePlay(c.heroes);
        Start();
        ASSERT_TRUE(RunUntil([&] { return loading && loading->JobDone(); })) << ErrorReport().Text();
        const size_t mapEnd = Find(progress, c.mapEnd, 0);
        const size_t heroesStart = Find(progress, c.heroesStart, mapEnd);
        const size_t heroesEnd = Find(progress, 96.0f, heroesStart);
        EXPECT_NE(mapEnd, std::string::npos);
        EXPECT_NE(heroesStart, std::string::npos);
        EXPECT_NE(heroesEnd, std::string::npos);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 100.0f);
        EXPECT_EQ(std::count(progress.begin(), progress.end(), 100.0f), 1);
        app.reset();
        loading = nullptr;
        MakeApp();
        app->Session().mapFile = kSampleMap;
    }
}

// A map made by a later editor: its triggers hold condition and action
// kinds this client does not know. It loads without them, and the known
// elements beside them run in the match.
TEST_F(LoadingFixture, AMapWithUnknownTriggerKindsLoadsAndItsKnownElementsRun) {
    MapDescription d = SampleMapDescription();
    d.triggers = [sample = d.triggers](CMapScenario& scenario) {
        sample(scenario);
        for (auto& t : scenario.Triggers()) {
            t->conditions.insert(t->conditions.begin(), ForeignTriggerCondition(9));
            t->actions.insert(t->actions.begin(), ForeignTriggerAction(17));
        }
        auto news = std::make_unique<CTrigger>();
        news->SetName("LaterNews");
        news->AddCondition(ForeignTriggerCondition(0xFFFFFFFFu));
        news->AddCondition(CTriggerCondition::Create(4));  // from game time 0
        news->AddAction(ForeignTriggerAction(40));
        auto line = std::make_unique<CSystemMessageAction>();
        line->text = "A later map speaks.";
        line->onceFlag = 1;
        news->AddAction(std::move(line));
        news->AddAction(ForeignTriggerAction(41));
        scenario.Triggers().push_back(std::move(news));
    };
    const std::vector<uint8_t> map = WriteSampleMap(d), side = WriteMapSideFile(d);
    ASSERT_FALSE(map.empty());
    tmp.Write("LATER.DRM", map);
    tmp.Write("LATER.DRT", side);
    UseOwnScreen(ScreenId::Play);
    SinglePlay(1);
    app->Session().mapFile = "LATER.DRM";
    Start();
    RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED || Ending(); });
    ASSERT_EQ(Phase(), CLoadingScreen::PHASE_LOADED) << ErrorReport().Text() << (messages.empty() ? "" : messages.back());
    const auto& triggers = app->Match().Scenario().Triggers();
    ASSERT_FALSE(triggers.empty());
    EXPECT_EQ(triggers.front()->name, "CreepWave");
    ASSERT_EQ(triggers.front()->conditions.size(), 1u);
    EXPECT_EQ(triggers.front()->conditions[0]->Kind(), 0u);
    // Its spawn, and the control that ends it after its one wave.
    ASSERT_EQ(triggers.front()->actions.size(), 2u);
    EXPECT_EQ(triggers.front()->actions[0]->Kind(), 0u);

    Tap(platform::DIK_SPACE);
    auto play = [&] { return dynamic_cast<CPlayScreen*>(app->Screens().Current()); };
    ASSERT_TRUE(RunUntil([&] { return play() != nullptr; })) << ErrorReport().Text();
    auto spoke = [&] {
        const std::vector<std::string>& lines = play()->Hud().PlayChatLines();
        return std::find(lines.begin(), lines.end(), "A later map speaks.") != lines.end();
    };
    ASSERT_TRUE(RunUntil([&] { return !play() || spoke(); }));
    EXPECT_TRUE(play() && spoke());
}

TEST_F(LoadingFixture, AMapThatFailsItsDigestEndsTheProgramWithMessage24) {
    SinglePlay(1);
    Start();
    ASSERT_NO_FATAL_FAILURE(DamageTheMapsDigest());
    ASSERT_TRUE(RunUntil([&] { return Ending(); }));
    EXPECT_TRUE(Showed(FormatText(GetMessageText(MSG_ERROR_WRONG_DATA_FILE), kSampleMap)));
    EXPECT_EQ(s_playScreens, 0);
}

TEST_F(LoadingFixture, AHeroWithoutItsRecordNamesThePosition) {
    SinglePlay(1);
    app->Session().slots[1].heroId = 12345;
    Start();
    ASSERT_TRUE(RunUntil([&] { return Ending(); }));
    EXPECT_TRUE(Showed(FormatText(GetMessageText(MSG_ERROR_NOT_FOUND_PLAYER_DATA), 2)));
    EXPECT_EQ(s_playScreens, 0);
    // The failed match leaves no hero behind.
    EXPECT_TRUE(app->Match().World().Objects().empty());
}

// A network match of two players: the local one in position 0, the fake
// server's in position 1.
class LoadingNetworkFixture : public LoadingFixture {
protected:
    void NetworkMatch() {
        CClientSession& session = app->Session();
        CWorldObjectManager& world = app->Match().World();
        world.online = 1;
        world.gameMode = GameMode::Online;
        world.SetLocalSlot(0);
        const char* names[] = {"Me", "Other"};
        for (int p = 0; p < 2; ++p) {
            session.room.Slot(p)[0] = RoomRecord::kOccupied;
            MemberEntry entry;
            entry.SetNickname(names[p]);
            session.room.SetMember(p, entry);
        }
        session.slots[0].heroId = NameHash("Knight");
        session.slots[0].cardLevel = 5;
        session.slots[1].heroId = NameHash("Guardian");
        server.On(PK_GAME_COMMANDS);
        server.On(PK_LOADING_DONE);
        server.Accept();
        ASSERT_EQ(app->Net().Connect(server.Host(), server.Port()), 1) << ErrorReport().Text();
    }
    std::vector<FakePacket> Sent(uint16_t id) const {
        std::vector<FakePacket> out;
        for (const FakePacket& p : server.Received())
            if (p.id == id) out.push_back(p);
        return out;
    }
    bool ChatShows(const std::string& text) const {
        CUiListBox* list = loading->Window()->chatList;
        for (uint32_t i = 0; i < list->ItemCount(); ++i)
            if (std::string(list->GetItemText(static_cast<int32_t>(i))).find(text) != std::string::npos) return true;
        return false;
    }

    CFakeGameServer server;
};

TEST_F(LoadingNetworkFixture, PlayersExchangeHeadersProgressAndChatThenTheServerStartsTheMatch) {
    NetworkMatch();
    Bytes chat = Words({1, 1, 1});
    chat.insert(chat.end(), {'h', 'e', 'l', 'l', 'o', 0});
    server.Send(PK_GAME_COMMANDS, Words({0, 1, 0, 4, 0}))
        .Send(PK_GAME_COMMANDS, chat)
        .Send(PK_GAME_COMMANDS, Words({2, 1, 0x42480000u}));
    Start();
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED && !Sent(PK_LOADING_DONE).empty(); }))
        << ErrorReport().Text();
    for (int i = 0; i < 60; ++i) app->RenderStep();

    EXPECT_TRUE(loading->DataReceived(1));
    EXPECT_EQ(app->Session().slots[1].cardLevel, 4u);
    EXPECT_FLOAT_EQ(loading->PlayerProgress(1), 50.0f);
    EXPECT_TRUE(ChatShows("Other : hello"));
    EXPECT_EQ(loading->RowOf(0), 0);
    EXPECT_EQ(loading->RowOf(1), 1);
    EXPECT_EQ(loading->Window()->rows[1].name->GetText(), "</C=ffffff>Other");
    EXPECT_EQ(loading->Window()->rows[1].text->GetText(), "</C=ffffff>50");
    EXPECT_TRUE(loading->Window()->rows[2].name->HasFlags(UI_HIDDEN));
    EXPECT_EQ(app->Session().slots[1].nickname, "Other");

    // What the client said: its header once, its progress (100 once, last) and 1011.
    int headers = 0, full = 0;
    float last = -1;
    for (const FakePacket& packet : Sent(PK_GAME_COMMANDS)) {
        LoadingMessage m;
        ASSERT_EQ(ParseLoadingMessage(packet.payload, &m), 1);
        EXPECT_EQ(m.position, 0u);
        if (m.kind == LoadingMessage::KIND_HEADER) {
            ++headers;
            EXPECT_EQ(packet.payload, Words({0, 0, 0, 5, 0}));
            continue;
        }
        EXPECT_EQ(m.kind, LoadingMessage::KIND_PROGRESS);
        EXPECT_EQ(packet.payload.size(), LoadingMessage::kProgressBytes);
        EXPECT_GE(m.percent, last);
        last = m.percent;
        full += m.percent == 100.0f;
    }
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(last, 100.0f);
    const std::vector<FakePacket> done = Sent(PK_LOADING_DONE);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done.front().payload, Bytes({0, 0}));
    EXPECT_EQ(s_playScreens, 0);
    // Waiting for the server's start: the caption shows, and asks for no key
    // (a key does nothing here; the caption is the layout's own).
    const CUiStatic* caption = loading->Window()->loadText;
    EXPECT_FALSE(caption->HasFlags(UI_HIDDEN));
    EXPECT_EQ(std::string(caption->GetText()).find("key"), std::string::npos) << caption->GetText();

    server.Send(PK_MATCH_BEGIN, {0, 0});
    ASSERT_TRUE(RunUntil([&] { return s_playScreens == 1; }));
    EXPECT_FALSE(app->IsQuitting());
}

TEST_F(LoadingNetworkFixture, APlayerWhoLeavesEndsTheWaitForHisHeader) {
    NetworkMatch();
    Start();
    ASSERT_TRUE(RunUntil([&] { return loading && loading->JobProgress() >= 2.0f; }));
    for (int i = 0; i < 20; ++i) app->RenderStep();
    // Without the other header the job waits.
    EXPECT_LT(loading->JobProgress(), 3.0f);
    server.Send(PK_PLAYER_OUT, {1, 0});
    ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED; })) << ErrorReport().Text();
    EXPECT_TRUE(loading->PlayerGone(1));
    EXPECT_TRUE(ChatShows(FormatText(GetMessageText(MSG_GAMEPLAY_OUT_PLAYER), "Other")));
    server.Send(PK_MATCH_BEGIN, {0, 0});
    ASSERT_TRUE(RunUntil([&] { return s_playScreens == 1; }));
}

// A server that stops answering at either wait of a network load: before the
// other player's header (the job waits) and after the load (the screen waits
// for the start). Neither wait has a time of its own; the window keeps being
// drawn and its close button ends the program.
class LoadingSilentServer : public LoadingNetworkFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadingSilentServer, TheWindowKeepsDrawingAndTheCloseButtonEndsTheProgram) {
    const bool headerCame = GetParam();
    NetworkMatch();
    if (headerCame) server.Send(PK_GAME_COMMANDS, Words({0, 1, 0, 4, 0}));
    Start();
    ASSERT_TRUE(RunUntil([&] {
        return headerCame ? Phase() == CLoadingScreen::PHASE_LOADED && !Sent(PK_LOADING_DONE).empty()
                          : loading && loading->JobProgress() >= 2.0f;
    })) << ErrorReport().Text();
    const uint32_t presents = Device()->PresentCount();
    for (int i = 0; i < 30; ++i) app->RenderStep();
    EXPECT_GE(Device()->PresentCount(), presents + 30);
    EXPECT_EQ(Phase(), headerCame ? CLoadingScreen::PHASE_LOADED : CLoadingScreen::PHASE_LOADING);
    EXPECT_FALSE(QuitPosted());
    PressCloseButton();
    app->RenderStep();
    EXPECT_TRUE(QuitPosted());
    EXPECT_FALSE(app->Net().IsConnected());
    EXPECT_EQ(s_playScreens, 0);
}

INSTANTIATE_TEST_SUITE_P(EachWait, LoadingSilentServer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ForTheStart" : "ForTheOtherHeader");
                         });

// The map the job fills goes with the device: a job still waiting for the
// other header ends first, and the load counts as failed.
TEST_F(LoadingNetworkFixture, TheDeviceGoingEndsAJobStillLoading) {
    NetworkMatch();
    Start();
    ASSERT_TRUE(RunUntil([&] { return loading && loading->JobProgress() >= 2.0f; }));
    ASSERT_TRUE(g_pResourceManager->IsLoaderRunning());
    loading->DeleteDeviceObjects();
    EXPECT_FALSE(g_pResourceManager->IsLoaderRunning());
    EXPECT_EQ(Phase(), CLoadingScreen::PHASE_FAILED);
}

TEST_F(LoadingNetworkFixture, AClosedConnectionEndsTheJobAndTheProgram) {
    NetworkMatch();
    Start();
    ASSERT_TRUE(RunUntil([&] { return !Sent(PK_GAME_COMMANDS).empty(); }));
    server.Close();
    ASSERT_TRUE(RunUntil([&] { return Ending(); }));
    EXPECT_TRUE(!messages.empty() || FatalScreen());
    EXPECT_EQ(s_playScreens, 0);
    EXPECT_FALSE(g_pResourceManager->IsLoaderRunning());
}

// A load that fails ends the program as the error box of the game's own
// window is answered: the box waits at rest over the dark screen (the loop
// draws nothing more and sleeps until input), and a click on its OK, Return
// or Escape ends the program.
enum class LoadFault { MapDigest, ClosedWhileLoading, ClosedAfterLoad };
enum class FatalAnswer { Click, Return, Escape };
struct LoadFaultCase {
    const char* what;
    LoadFault fault;
    FatalAnswer answer;
};
std::ostream& operator<<(std::ostream& out, const LoadFaultCase& c) { return out << c.what; }

class LoadingErrorBox : public LoadingNetworkFixture, public ::testing::WithParamInterface<LoadFaultCase> {};

TEST_P(LoadingErrorBox, WaitsAtRestAndItsAnswerEndsTheProgram) {
    const LoadFaultCase& c = GetParam();
    NetworkMatch();
    if (c.fault == LoadFault::ClosedAfterLoad) server.Send(PK_GAME_COMMANDS, Words({0, 1, 0, 4, 0}));
    Start();
    switch (c.fault) {
        case LoadFault::MapDigest:
            ASSERT_NO_FATAL_FAILURE(DamageTheMapsDigest());
            break;
        case LoadFault::ClosedWhileLoading:
            ASSERT_TRUE(RunUntil([&] { return !Sent(PK_GAME_COMMANDS).empty(); }));
            server.Close();
            break;
        case LoadFault::ClosedAfterLoad:
            ASSERT_TRUE(RunUntil([&] { return Phase() == CLoadingScreen::PHASE_LOADED && !Sent(PK_LOADING_DONE).empty(); }))
                << ErrorReport().Text();
            server.Close();
            break;
    }
    ASSERT_TRUE(RunUntil([&] { return FatalScreen() != nullptr; })) << ErrorReport().Text();
    auto* box = dynamic_cast<CUiMessageBox*>(&app->MessageBox());
    ASSERT_NE(box, nullptr);
    const std::string text = FatalScreen()->Text();
    EXPECT_FALSE(text.empty());

    ASSERT_NO_FATAL_FAILURE(WaitsAtRest());
    ASSERT_NE(FatalScreen(), nullptr);
    EXPECT_TRUE(box->Visible());
    EXPECT_EQ(box->Text(), text);
    EXPECT_FALSE(QuitPosted());

    switch (c.answer) {
        case FatalAnswer::Click:
            ClickControl(box->OkButton());
            break;
        case FatalAnswer::Return:
            Tap(platform::DIK_RETURN);
            break;
        case FatalAnswer::Escape:
            Tap(platform::DIK_ESCAPE);
            break;
    }
    EXPECT_TRUE(QuitPosted());
    EXPECT_EQ(s_playScreens, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoadingErrorBox,
    ::testing::Values(LoadFaultCase{"a map that fails its digest, answered with a click", LoadFault::MapDigest,
                                    FatalAnswer::Click},
                      LoadFaultCase{"a connection closed while loading, answered with Return",
                                    LoadFault::ClosedWhileLoading, FatalAnswer::Return},
                      LoadFaultCase{"a connection closed while waiting for the start, answered with Escape",
                                    LoadFault::ClosedAfterLoad, FatalAnswer::Escape}));
