// The play screen on the sample map, headless: a recording screen host, a
// stepped clock, scripted input and, for network matches, the fake server.
#include "screens/game/PlayScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/render/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/resource/ResourceManager.h"
#include "net/ClientSession.h"
#include "net/FramePackets.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "platform/Clock.h"
#include "platform/CrtRandom.h"
#include "platform/ScriptedInput.h"
#include "screens/game/ClickMarkers.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/FloatingText.h"
#include "screens/game/PlayerRankWindow.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/OptionsWindow.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/CombineListWindow.h"
#include "screens/game/UnitInfoWindow.h"
#include "ui/UiButton.h"
#include "screens/game/PlayHelpWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/ResultWindow.h"
#include "screens/game/ResultScreen.h"
#include "screens/game/TopBarPanel.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "ui/UiGauge.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "tests/fixtures/StubTexture.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/WorldHarness.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/ui/RecordingScreenHost.h"
#include "tools/SampleTutorial.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/GameDataRegistry.h"
#include "world/ItemObject.h"
#include "world/MapScenario.h"
#include "world/MapAreaSet.h"
#include "world/MovingPointList.h"
#include "world/NamedArea.h"
#include "world/ScriptManager.h"
#include "world/SkillInstance.h"
#include "world/SummonRecords.h"
#include "world/TerrainEngine.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

#include "tests/screens/game/PlayScreenFixture.h"
#include "tests/fixtures/TestTime.h"

namespace {

TEST_F(PlayScreenTest, SinglePlayStartsWithGoldAndTheCameraOnTheHeroAndRunsOrders) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    EXPECT_EQ(Step(), SCREEN_RUNNING);
    EXPECT_EQ(play.Phase(), CPlayScreen::PHASE_PLAY) << ErrorReport().GetText();
    EXPECT_EQ(session.slots[0].gold, CMatch::kStartingGold);
    EXPECT_FLOAT_EQ(camera.target.x, 100.0f);
    EXPECT_FLOAT_EQ(camera.target.z, 100.0f);
    // A camera never aimed looks down on the hero from the south, inside its pitch band.
    EXPECT_LT(camera.viewDir.y, -CMatchCameraControl::kPitchLimitLow);
    EXPECT_GT(camera.viewDir.y, -CMatchCameraControl::kPitchLimitHigh);
    EXPECT_GT(camera.viewDir.z, 0.0f);
    EXPECT_NEAR(camera.eye.y - camera.target.y, -camera.viewDir.y * camera.distance, 1e-3f);
    ASSERT_EQ(play.Selection().selected, std::vector<int32_t>{0});
    // The help window waits hidden, its lines filled.
    ASSERT_NE(play.Hud().HelpWindow(), nullptr);
    EXPECT_TRUE(play.Hud().HelpWindow()->HasFlags(UI_HIDDEN));
    EXPECT_EQ(play.Hud().HelpWindow()->lines[2]->GetText(), GetMessageText(MSG_GAMEPLAY_UI_HELP_TEXT3));

    // A move order record walks the hero.
    Commands().Build(UnitOrderView{.kind = OrderKind::Move,
                                   .subKind = 1,
                                   .extraId = -1,
                                   .unitId = hero,
                                   .targetId = -1,
                                   .point = {200, 0, 100},
                                   .position = {100, 0, 100},
                                   .hitPoints = 300},
                     0);
    for (int i = 0; i < 300 && harness.Unit(0, hero)->position.x < 190.0f; ++i) Step();
    EXPECT_GE(harness.Unit(0, hero)->position.x, 190.0f);
}

TEST_F(PlayScreenTest, DispatchValidatesRecordsAndObeysTheGameOver) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    // A slot state of no player, a reward group that claims nine ids (its
    // view refuses it whole), one of seven.
    Commands().Build(PlayerSlotStateView{12, 2}, 0);
    const int32_t slots[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    CGameCommand* group =
        Commands().Build(GrantRewardGroupView{.kind = 1, .amount = 100}.WithIds(std::span(slots, 7)), 0);
    group->Bytes()[3] = 9;
    Commands().Build(GrantRewardGroupView{.kind = 1, .amount = 10}.WithIds(std::span(slots, 7)), 0);
    Commands().Build(GrantRewardView{.kind = 0, .id = hero, .amount = 5000}, 0);  // experience: a level-up
    const int32_t levelBefore = harness.Unit(0, hero)->level;
    Step();
    for (int s = 0; s < 7; ++s) EXPECT_EQ(session.slots[static_cast<size_t>(s)].gold, (s == 0 ? 30000 : 0) + 10) << s;
    EXPECT_EQ(session.slots[7].gold, 0);
    EXPECT_GT(harness.Unit(0, hero)->level, levelBefore);

    // A trigger makes an untargetable unit targetable again through its flags in play.
    CUnit* held = harness.Unit(0, hero);
    held->stateFlags |= STATE_UNTARGETABLE;
    const uint32_t classBits = held->unitFlags;
    Commands().Build(UnitFlagsView{.unitId = hero, .set = 0, .mask = 0x80000}, 0);
    Step();
    EXPECT_FALSE(held->IsUntargetable());
    EXPECT_EQ(held->unitFlags, classBits);

    // After the match end only the listed types still run.
    play.Match().SetGameOver(1, 1);
    Commands().Build(GrantRewardView{.kind = 1, .id = 1, .amount = 500}, 0);
    Commands().Build(PlayerSlotStateView{3, 2}, 0);
    Step();
    EXPECT_EQ(session.slots[1].gold, 10);
    EXPECT_EQ(play.SlotState(3), 2);
}

TEST_F(PlayScreenTest, OrdersOfUnitsSimulatedElsewhereCorrectPositionAndHitPoints) {
    Make(GameMode::SinglePlay);
    Step();
    // The unit belongs to another machine of a network match.
    World().gameMode = GameMode::Online;
    World().online = 1;
    World().host = 0;
    const int32_t other = harness.SpawnUnit("Creep", {100, 0, 100}, 1, 1, 400);
    CUnit* unit = harness.Unit(0, other);
    struct Case {
        float senderX, senderHp;
        float wantX, wantHp;
    };
    // Within 120 units nothing moves; beyond, the unit jumps to the sender.
    // Hit points follow only the fourth mismatch in a row (> 80 apart).
    const Case cases[] = {
        {150, 200, 100, 400},
        {230, 200, 230, 400},
        {230, 200, 230, 400},
        {230, 200, 230, 200 + 0.2f * unit->GetStat(STAT_HP_REGEN)},
    };
    for (const Case& c : cases) {
        Commands().Build(UnitOrderView{.kind = OrderKind::Chase,
                                       .extraId = -1,
                                       .unitId = other,
                                       .targetId = -1,
                                       .point = {c.senderX, 0, 100},
                                       .position = {c.senderX, 0, 100},
                                       .hitPoints = c.senderHp},
                         0);
        Step(0);
        EXPECT_NEAR(unit->position.x, c.wantX, 0.5f) << c.senderX;
        EXPECT_NEAR(unit->hitPoints, c.wantHp, 0.5f) << c.senderHp;
    }
    // A unit held in place is not pulled to the sender's position; its class bits stay.
    const uint32_t classBits = unit->unitFlags;
    unit->stateFlags |= STATE_STEALTH;
    Commands().Build(UnitOrderView{.kind = OrderKind::Chase,
                                   .extraId = -1,
                                   .unitId = other,
                                   .targetId = -1,
                                   .point = {400, 0, 100},
                                   .position = {400, 0, 100},
                                   .hitPoints = 200},
                     0);
    Step(0);
    EXPECT_NEAR(unit->position.x, 230, 0.5f);
    EXPECT_EQ(unit->unitFlags, classBits);
}

TEST_F(PlayScreenTest, GameOverLeavesAfterFiveSecondsByModeAndOnlineFlag) {
    struct Case {
        GameMode mode;
        bool online;
        int lobby, waitRoom, login;
    };
    const Case cases[] = {
        {GameMode::SinglePlay, false, 0, 1, 0},  // single play: back to the waiting room
        {GameMode::Tutorial, false, 0, 0, 1},    // tutorial offline: login
        {GameMode::Online, false, 0, 0, 1},      // offline match: login
    };
    for (const Case& c : cases) {
        Successors::Reset();
        World().online = c.online;
        CPlayScreen& play = Make(c.mode);
        Step();
        play.Match().SetGameOver(0, 1);
        for (int i = 0; i < 49; ++i) Step(100);
        EXPECT_NE(play.Phase(), CPlayScreen::PHASE_LEAVING) << static_cast<int>(c.mode);
        EXPECT_EQ(RunUntilFinished(5), SCREEN_FINISHED) << static_cast<int>(c.mode);
        EXPECT_EQ(Successors::lobby, c.lobby) << static_cast<int>(c.mode);
        EXPECT_EQ(Successors::waitRoom, c.waitRoom) << static_cast<int>(c.mode);
        EXPECT_EQ(Successors::login, c.login) << static_cast<int>(c.mode);
    }
}

TEST_F(PlayScreenTest, LeavingSinglePlayByTheQuestionGoesBackToTheWaitingRoom) {
    Make(GameMode::SinglePlay);
    Step();
    LeaveByTheQuestion();
    EXPECT_EQ(RunUntilFinished(5), SCREEN_FINISHED);
    EXPECT_EQ(Successors::waitRoom, 1);
    EXPECT_TRUE(session.returningFromMatch);
}

TEST_F(PlayScreenTest, WheelZoomStaysInItsLimitsAndChatModeStopsScrolling) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    host.options.screenScroll = 1.3f;
    Step();
    input->Move(0, 0, 100000);
    Step();
    EXPECT_FLOAT_EQ(play.Camera()->distance, CMatchCameraControl::kMaxZoom);
    input->Move(0, 0, -100000);
    Step();
    EXPECT_FLOAT_EQ(play.Camera()->distance, CMatchCameraControl::kMinZoom);

    input->SetCursor(500, 400);
    input->SetKey(platform::DIK_LEFT, true);
    play.Input().SetInputMode(5);
    const float x = camera.target.x;
    Step();
    EXPECT_FLOAT_EQ(camera.target.x, x);
    play.Input().SetInputMode(0);
    Step();
    EXPECT_LT(camera.target.x, x);
    input->SetKey(platform::DIK_LEFT, false);

    // Scrolling stops at the terrain's far edges.
    const float width = harness.machine(0).map->terrain.worldWidth(), depth = harness.machine(0).map->terrain.worldDepth();
    ASSERT_GT(width, 0.0f);
    camera.SetTarget({width - 0.5f, 0, depth - 0.5f}, 1);
    input->SetKey(platform::DIK_RIGHT, true);
    input->SetKey(platform::DIK_UP, true);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_FLOAT_EQ(camera.target.x, width);
    EXPECT_FLOAT_EQ(camera.target.z, depth);
}

TEST_F(PlayScreenTest, HeroesStandingOnOneSpotAreSpreadAtLoad) {
    const int32_t second = harness.SpawnUnit("Creep", {100, 0, 100}, 1, 0, 300, 30, 40, 20, 1);
    ASSERT_EQ(second, 1);
    Make(GameMode::SinglePlay);
    Step();
    const platform::Vec3 a = harness.Unit(0, hero)->position, b = harness.Unit(0, second)->position;
    const CWorldObject& unit = *harness.Unit(0, hero);
    const float apart = std::hypot(a.x - b.x, a.z - b.z);
    EXPECT_GE(apart, unit.bounds.radius * unit.bounds.scale);
    // One of them keeps the spot the map gave.
    EXPECT_TRUE((a.x == 100.0f && a.z == 100.0f) || (b.x == 100.0f && b.z == 100.0f));
}

TEST_F(PlayScreenTest, CloseAsksForConfirmationOnlyWhilePlaying) {
    struct Case {
        uint32_t online;
        GameMode mode;
        int gameOver;
        intptr_t result;
        int message;
    };
    const Case cases[] = {
        {1, GameMode::Online, 0, 0, MSG_GAMEPLAY_OUT_PLAY_BAD},
        {0, GameMode::SinglePlay, 0, 0, MSG_GAMEPLAY_OUT_PLAY},
        {1, GameMode::Observer, 0, 0, MSG_GAMEPLAY_OUT_PLAY},
        {0, GameMode::SinglePlay, 1, 1, -1},  // once the match is over the close is not consumed
    };
    for (const Case& c : cases) {
        CPlayScreen& play = Make(c.mode);
        Step();
        World().online = c.online;
        play.SetPhase(CPlayScreen::PHASE_PLAY);
        if (c.gameOver) play.Match().SetGameOver(0, 1);
        host.box.text.clear();
        // A line half typed when the question comes.
        CPlayChatWindow& chat = *play.Hud().ChatWindow();
        chat.Open();
        chat.SetPosition(0, 0);
        platform::WindowMessage close{};
        close.message = platform::WM_CLOSE;
        EXPECT_EQ(play.MsgProc(close), c.result);
        EXPECT_EQ(host.box.text, c.message < 0 ? "" : GetMessageText(c.message));
        // The question closes the box and puts it back over the main panel.
        EXPECT_EQ(chat.IsOpen(), c.result == 1);
        if (c.result == 0) {
            const float panelY = play.Hud().MainPanel()->GetAbsolutePos().y;
            EXPECT_EQ(chat.GetAbsolutePos().y, std::floor(panelY - chat.Size().y + 10.0f));
        }
        chat.Close();
        World().online = 0;
    }
}

// A record run through the play screen as the dispatcher runs it.
template <class V>
void Dispatch(CPlayScreen& play, CGameCommandManager& commands, const V& view) {
    CGameCommand* r = commands.CreateCommand(V::kType);
    ASSERT_NE(r, nullptr);
    WriteRecord(*r, view);
    play.Presenter().RunRecord(*r);
    commands.FreeCommand(r);
}

TEST_F(PlayScreenTest, TheLocalHeroWaitsForItsRevivalUnderATipAndComesBackInView) {
    host.gameTips = {"Potions heal."};
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    ASSERT_NE(play.Hud().MainPanel(), nullptr);
    ASSERT_EQ(play.Hud().MainPanel()->SelectedIndex(), hero);
    CUnit& own = *harness.Unit(0, hero);
    // The hero falls while an attack waits for its target: with nothing
    // left to order the mode ends, and a tip waits above the main panel.
    play.Input().SetInputMode(CPlayInput::INPUT_ATTACK);
    Dispatch(play, Commands(), UnitKilledView{hero, -1});
    EXPECT_FALSE(own.alive);
    EXPECT_EQ(play.Hud().MainPanel()->SelectedIndex(), -1);
    EXPECT_EQ(play.Input().InputMode(), CPlayInput::INPUT_NORMAL);
    EXPECT_EQ(play.Presenter().RevivalTip(), "Potions heal.");
    EXPECT_EQ(play.Renderer().CentreNotice(), "Potions heal.");
    EXPECT_LT(play.Renderer().CentreNoticeTime(), 0.0f) << "held until the hero is back";

    // The revival: the drag ends, the camera goes to the hero, the tip goes,
    // and the hero is the one selected and shown again.
    camera.SetTarget({900, 0, 900}, 1);
    play.Input().SetInputMode(CPlayInput::INPUT_DRAG);
    Dispatch(play, Commands(), HeroReviveView{hero, 0});
    EXPECT_EQ(own.order.kind, OrderKind::Revive);
    EXPECT_EQ(play.Selection().selected, std::vector<int32_t>{hero});
    EXPECT_EQ(play.Hud().MainPanel()->SelectedIndex(), hero);
    EXPECT_EQ(play.Input().InputMode(), CPlayInput::INPUT_NORMAL);
    EXPECT_TRUE(play.Presenter().RevivalTip().empty());
    EXPECT_FLOAT_EQ(play.Renderer().CentreNoticeTime(), 0.0f);
    EXPECT_NEAR(camera.target.x, own.position.x, 0.01f);
    EXPECT_NEAR(camera.target.z, own.position.z, 0.01f);

    // A revival by order looks at the team's start point.
    Dispatch(play, Commands(), UnitKilledView{hero, -1});
    UnitOrderView revive;
    revive.kind = OrderKind::Revive;
    revive.extraId = -1;
    revive.unitId = hero;
    revive.targetId = -1;
    Dispatch(play, Commands(), revive);
    EXPECT_EQ(own.order.kind, OrderKind::Revive);
    const CNamedArea* start = harness.machine(0).map->areas.TeamArea(0);
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(camera.target.x, start->centre.x, 0.01f);
    EXPECT_NEAR(camera.target.z, start->centre.z, 0.01f);
}

// The revival's record runs before the world moves, and the hero gets its
// hit points back only when it does: the panel shown at once must not keep
// the dead hero's numbers.
TEST_F(PlayScreenTest, ARevivedHeroShowsItsFullHitPointsOnThePanelInTheTurnOfItsRevival) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    CPlayMainPanel& panel = *play.Hud().MainPanel();
    CUnit& own = *harness.Unit(0, hero);
    Dispatch(play, Commands(), UnitKilledView{hero, -1});
    ASSERT_FALSE(own.alive);
    own.hitPoints = 0;
    Commands().Build(HeroReviveView{hero, 0}, 0);
    Step(1);
    ASSERT_TRUE(own.alive);
    const int32_t full = static_cast<int32_t>(own.GetStat(STAT_MAX_HP));
    ASSERT_GT(full, 0);
    EXPECT_EQ(panel.statics[CPlayMainPanel::ST_HPBAR]->GetText(), std::to_string(full) + "/" + std::to_string(full));
    EXPECT_FLOAT_EQ(panel.hpGauge->Percent(), 100.0f);
}

TEST_F(PlayScreenTest, AKillRefreshesTheRankBoardAndTheGoldFloatsAtHalfSize) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    // The local hero (slot 0) against a hero of slot 6.
    CUnit& own = *harness.Unit(0, hero);
    own.unitFlags |= UF_HERO;
    World().objectNames[static_cast<size_t>(hero)] = "Knight";
    World().objectOwners[static_cast<size_t>(hero)] = 0;
    const int32_t foe = harness.SpawnUnit("Creep", {130, 0, 100}, 6, 1, 300, 30, 40, 20, 6);
    ASSERT_EQ(foe, 6);
    harness.Unit(0, foe)->unitFlags |= UF_HERO;
    World().slotOccupied[6] = true;
    for (int s = 0; s < kPlayerSlots; ++s) World().ownerTeam[s] = s < kSlotsPerTeam ? 0 : 1;
    ASSERT_NE(play.Hud().RankBoard(), nullptr);
    const std::string before = play.Hud().RankBoard()->Kills()->GetText();
    Dispatch(play, Commands(), UnitKilledView{foe, hero});
    EXPECT_EQ(session.slots[0].heroKills, 1);
    EXPECT_NE(play.Hud().RankBoard()->Kills()->GetText(), before) << "the board shows the kill";
    // The bounty floats over the victim in yellow, its digits half the size.
    CDamageText* gold = nullptr;
    for (CFloatingText* t : play.Renderer().FloatingTexts().Items())
        if (auto* d = dynamic_cast<CDamageText*>(t)) gold = d;
    ASSERT_NE(gold, nullptr);
    EXPECT_FLOAT_EQ(gold->glyphWidth, CDamageText::kGlyphSize * 0.5f);
    EXPECT_FLOAT_EQ(gold->glyphHeight, CDamageText::kGlyphSize * 0.5f);
}

TEST_F(PlayScreenTest, TheGuardiansWarningShakesTheViewOnceShown) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    const float lordTime = harness.machine(0).map->scenario.Lords().lordTime;
    // The sample map's guardians come long after the start: no warning yet.
    ASSERT_GT(lordTime, CLordWarning::kLead);
    CTopBarPanel* bar = play.Hud().TopBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->warningSwitch);
    // Three minutes before they come, it is up.
    for (int i = 0; i < 2000 && World().gameClock < lordTime - CLordWarning::kLead; ++i) Step(1000);
    Step();
    ASSERT_GE(World().gameClock, lordTime - CLordWarning::kLead);
    ASSERT_LT(World().gameClock, lordTime);
    CMovingPointList& shakes = harness.machine(0).match->Shakes();
    EXPECT_TRUE(bar->warningSwitch);
    ASSERT_NE(bar->warnings[0], nullptr);
    EXPECT_FALSE(bar->warnings[0]->HasFlags(UI_HIDDEN));
    EXPECT_EQ(shakes.Count(), 0u);
    // Once the top bar's warning has faded, the ground shakes where the player looks.
    for (int i = 0; i < 300 && shakes.Count() == 0; ++i) Step(100);
    EXPECT_TRUE(bar->warningDone);
    ASSERT_EQ(shakes.Count(), 1u);
    const CMovingPointList::Source& shake = *shakes.Sources().front();
    EXPECT_FLOAT_EQ(shake.strength, 0.8f);
    EXPECT_FLOAT_EQ(shake.range, 200.0f);
    EXPECT_LE(shake.timeLeft, 1.5f);
    EXPECT_NEAR(shake.position.x, camera.target.x, 1.0f);
    EXPECT_NEAR(shake.position.z, camera.target.z, 1.0f);
}

TEST_F(PlayScreenTest, AShakeMovesTheViewWhateverTheCameraDoesAndLeavesItWhereItWas) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    ASSERT_EQ(play.Selection().selected, std::vector<int32_t>{hero});
    CMovingPointList& shakes = harness.machine(0).match->Shakes();
    // The pointer rests in the middle of the window: no edge scrolls the view.
    input->SetCursor(500, 400);
    for (const bool follow : {true, false}) {
        SCOPED_TRACE(follow ? "following the hero" : "standing");
        play.CameraControl().SetFollowSelected(follow);
        Step();
        ASSERT_EQ(play.CameraControl().FollowSelected(), follow);
        const platform::Vec3 still = camera.target;
        if (follow) {
            ASSERT_NEAR(still.x, harness.Unit(0, hero)->position.x, 1e-3f) << "the view is on the hero";
        }
        shakes.Add(still, 1.0f, 200.0f, 4.0f);
        float lowest = still.y, highest = still.y, widest = 0;
        for (int i = 0; i < 10; ++i) {
            Step();
            lowest = std::min(lowest, camera.target.y);
            highest = std::max(highest, camera.target.y);
            widest = std::max(widest, std::fabs(camera.target.x - still.x));
        }
        EXPECT_GT(widest, 3.0f) << "the view jumps sideways";
        EXPECT_GT(highest - lowest, 3.0f) << "and up and down";
        for (int i = 0; i < 40 && shakes.Count() > 0; ++i) Step();
        ASSERT_EQ(shakes.Count(), 0u);
        Step();
        EXPECT_NEAR(camera.target.x, still.x, 1e-3f) << "the shake ends where it began";
        EXPECT_NEAR(camera.target.y, still.y, 1e-3f);
        EXPECT_NEAR(camera.target.z, still.z, 1e-3f);
    }
}

// A cue of the match takes the view to its point: with its flag at once,
// without it gliding there over the next frames and stopping on the point.
TEST_F(PlayScreenTest, ACueTakesTheViewAtOnceOrGlidesThereByItsFlag) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    // The pointer rests in the middle of the window: no edge scrolls the view.
    input->SetCursor(500, 400);
    ASSERT_FALSE(play.CameraControl().FollowSelected());
    const platform::Vec3 home(100, 0, 100), there(250, 0, 250);
    auto at = [&](const platform::Vec3& p) {
        return std::fabs(camera.target.x - p.x) < 1e-3f && std::fabs(camera.target.z - p.z) < 1e-3f;
    };
    for (const uint8_t flag : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(flag ? "at once" : "gliding");
        camera.SetTarget(home, 1);
        Step();
        ASSERT_TRUE(at(home));
        Dispatch(play, Commands(), UiCueView{.kind = 0, .flag = flag, .point = there});
        if (flag) {
            EXPECT_TRUE(at(there));
            continue;
        }
        EXPECT_TRUE(at(home)) << "the glide starts with the frame";
        // Along the straight line, a little further each frame, never past the point.
        int frames = 0;
        float last = 0;
        while (!at(there) && frames < 30) {
            Step();
            ++frames;
            const float gone = camera.target.x - home.x;
            EXPECT_GT(gone, last);
            EXPECT_NEAR(camera.target.z - home.z, gone, 1e-2f);
            EXPECT_LE(gone, there.x - home.x + 1e-3f);
            last = gone;
        }
        EXPECT_TRUE(at(there));
        EXPECT_GE(frames, 2) << "a glide, not a jump";
        Step();
        EXPECT_TRUE(at(there)) << "it stops on the point";
    }
}

TEST_F(PlayScreenTest, WeatherPauseAndLeavingAsTheRecordsSay) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    // The weather slot is made from the sample map's three values.
    EXPECT_FLOAT_EQ(play.Presenter().Weather().chanceA, 40.0f);
    EXPECT_FLOAT_EQ(play.Presenter().Weather().chanceB, 30.0f);
    EXPECT_FLOAT_EQ(play.Presenter().Weather().period, 300.0f);
    EXPECT_EQ(play.Presenter().Weather().state, CEffectSoundSlot::kOff);
    for (const auto& [value, state] : std::vector<std::pair<uint8_t, int32_t>>{{1, 1}, {7, 1}, {0, 0}, {2, 2}}) {
        Dispatch(play, Commands(), PlayerEventView{3, value});
        EXPECT_EQ(play.Presenter().Weather().state, state) << int(value);
    }

    // A pause takes the skill and item buttons away; the resume gives them back.
    CUiButton* skill = play.Hud().MainPanel()->skill[0];
    CUiButton* item = play.Hud().MainPanel()->item[0];
    ASSERT_TRUE(skill && item);
    for (const auto& [resume, disabled] : std::vector<std::pair<int32_t, bool>>{{0, true}, {1, false}}) {
        Dispatch(play, Commands(), GameEventView{.kind = 7, .value1 = 0, .value2 = resume});
        EXPECT_EQ(skill->HasFlags(UI_DISABLED), disabled);
        EXPECT_EQ(item->HasFlags(UI_DISABLED), disabled);
    }

    // Leaving closes what was open.
    ASSERT_TRUE(play.Hud().ShopWindow() && play.Hud().OptionsWindow() && play.Hud().GameMenu() &&
                play.Hud().CombineList() && play.Input().UnitInfo());
    for (CUiWindow* w :
         std::initializer_list<CUiWindow*>{play.Hud().ShopWindow(), play.Hud().OptionsWindow(), play.Hud().GameMenu(),
                                           play.Hud().CombineList(), play.Input().UnitInfo()})
        g_pUiManager->ShowWindow(w, true);
    play.Hud().ChatWindow()->Open();
    // The player's yes to the question that asked whether to leave.
    host.box.SetResult(1);
    Step(0);
    ASSERT_EQ(play.Phase(), CPlayScreen::PHASE_LEAVING);
    for (CUiWindow* w :
         std::initializer_list<CUiWindow*>{play.Hud().ShopWindow(), play.Hud().OptionsWindow(), play.Hud().GameMenu(),
                                           play.Hud().CombineList(), play.Input().UnitInfo()})
        EXPECT_TRUE(w->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(play.Hud().ChatWindow()->IsOpen());
}

TEST(PlayScreenRules, ConnectionClassesAndRaceMusic) {
    const std::pair<int32_t, uint8_t> classes[] = {{0, 0}, {249, 0}, {250, 1}, {499, 1}, {500, 2}, {5000, 2}};
    for (const auto& [latency, cls] : classes) EXPECT_EQ(CNetworkLink::ConnectionClass(latency), cls) << latency;
    EXPECT_STREQ(CPlayMusic::RaceMusic(0x100 | 0x800), "VAMPIRE.OGG");
    EXPECT_STREQ(CPlayMusic::RaceMusic(0x400), "HUNTER.OGG");
    EXPECT_STREQ(CPlayMusic::RaceMusic(0x8000000 | 0x200), "");
}

}  // namespace

namespace {

// A network match of mode 0 against the fake server, which sends every
// command frame back as the match server does.
class PlayNetworkTest : public PlayScreenTest {
protected:
    void SetUp() override {
        PlayScreenTest::SetUp();
        server.On(PK_GAME_COMMANDS, [](const FakePacket& p) { return std::vector<FakePacket>{p}; });
        server.On(1013);
        server.Accept();
        ASSERT_TRUE(net.Connect(server.Host(), server.Port())) << ErrorReport().GetText();
        ASSERT_TRUE(server.WaitIdle());
        session.net = &net;
        World().online = 1;
        World().host = 1;
    }
    void TearDown() override {
        net.Disconnect();
        session.net = nullptr;
        PlayScreenTest::TearDown();
    }
    int Sent(uint16_t id) const {
        int n = 0;
        for (const FakePacket& p : server.Received()) n += p.id == id;
        return n;
    }
    // Frames without time until the condition holds (the server's answer is
    // on its way over loopback); false after a minute (scaled).
    template <class Done>
    bool PollUntil(Done done) {
        const auto end = test_time::Deadline(std::chrono::seconds(60));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(0);
            std::this_thread::yield();
        }
        return true;
    }

    CFakeGameServer server;
    CNetClient net;
};

TEST_F(PlayNetworkTest, EveryoneLoadedStartsTheMatchAndFramesGoOutEveryFifthOfASecond) {
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    EXPECT_EQ(play.Phase(), CPlayScreen::PHASE_WAITING);
    EXPECT_TRUE(play.Waiting());
    EXPECT_TRUE(host.box.visible);
    EXPECT_EQ(host.box.text, GetMessageText(MSG_LOAD_UI_PLAYER_WAIT));

    // The loaded event waits in the frame until more than 0.2 s have passed.
    Step(100);
    Step(100);
    EXPECT_FALSE(Commands().Frame(0).Empty());
    Step(50);
    EXPECT_TRUE(Commands().Frame(0).Empty());
    // The echo of the loaded event makes the host send the start, whose echo
    // ends the wait on every machine.
    ASSERT_TRUE(PollUntil([&] { return !Commands().Frame(0).Empty(); }));
    Step(250);
    ASSERT_TRUE(PollUntil([&] { return play.Phase() == CPlayScreen::PHASE_PLAY; }));
    EXPECT_FALSE(play.Waiting());
    EXPECT_FALSE(host.box.visible);
    EXPECT_EQ(Sent(PK_GAME_COMMANDS), 2);
}

TEST_F(PlayNetworkTest, SlotStateRidesWithAFrameOnceASecond) {
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    Step(250);  // the loaded event goes out alone: the slot-state timer is at 0.25 s
    ASSERT_TRUE(PollUntil([&] { return Sent(PK_GAME_COMMANDS) >= 1; }));
    // Slot-state records in the frames the server got, and in the first one.
    auto states = [&](bool firstOnly) {
        int n = 0, frame = 0;
        for (const FakePacket& p : server.Received()) {
            if (p.id != PK_GAME_COMMANDS || (firstOnly && frame++ > 0)) continue;
            for (size_t at = CommandFrame::kHeaderSize; at + 1 < p.payload.size() && p.payload[at + 1];
                 at += p.payload[at + 1])
                n += p.payload[at] == CMD_PLAYER_SLOT_STATE;
        }
        return n;
    };
    for (int i = 0; i < 4; ++i) {
        Commands().Build(GrantRewardView{.kind = 1, .amount = 1}, 1);
        Step(250);
    }
    ASSERT_TRUE(PollUntil([&] { return states(false) >= 1; }));
    // Once in the second: not with the first frame, and only once.
    EXPECT_EQ(states(true), 0);
    EXPECT_EQ(states(false), 1);
    EXPECT_LE(play.SlotState(0), 2);
}

// A frame from a newer client holds a record of a type this one does not
// know: the records before and after it still run, in the frame's order. A
// size byte that runs past the frame's used bytes ends the frame there.
TEST_F(PlayNetworkTest, AnUnknownRecordTypeIsPassedOverByItsSize) {
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    auto frameOf = [](const std::vector<std::string>& lines, uint8_t unknownSize) {
        CGameCommandManager sender;
        float clock = 0;
        sender.BeginSession(1, &clock, 0, 0, std::array<int32_t, kPlayerSlots>{});
        for (const std::string& line : lines)
            sender.Build(ChatView{.slot = 200, .allFlag = 1, .text = line, .color = 0xFFFFFF}, 1);
        sender.Frame(0).Seal(1, 0.0f);
        std::vector<uint8_t> f(sender.Frame(0).Data(), sender.Frame(0).Data() + sender.Frame(0).Used());
        // Between the first two lines: a record of type 34 with its size byte and six bytes of its own.
        const size_t at = CommandFrame::kHeaderSize + GameCommandSize(CMD_CHAT);
        f.insert(f.begin() + static_cast<long>(at), {34, unknownSize, 1, 2, 3, 4, 5, 6});
        f[0] = static_cast<uint8_t>(f[0] + 1);
        f[2] = static_cast<uint8_t>(f.size()), f[3] = static_cast<uint8_t>(f.size() >> 8);
        return f;
    };
    server.Send(PK_GAME_COMMANDS, frameOf({"before", "after", "last"}, 8));
    server.Send(PK_GAME_COMMANDS, frameOf({"kept", "lost"}, 255));
    server.Send(PK_GAME_COMMANDS, frameOf({"next frame", "goes on"}, 8));
    server.Send(PK_GAME_COMMANDS, frameOf({"end"}, 8));
    ASSERT_TRUE(server.WaitIdle());
    auto& lines = play.Hud().PlayChatLines();
    ASSERT_TRUE(PollUntil([&] { return std::find(lines.begin(), lines.end(), "end") != lines.end(); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"before", "after", "last", "kept", "next frame", "goes on", "end"}));
}

TEST_F(PlayNetworkTest, MatchReportCarriesScoreOfPresentPlayersAndTheOwnStatistics) {
    session.nickname = "Rook";
    MemberEntry own;
    own.SetNickname("Rook");
    session.room.SetMember(6, own);
    for (int s : {0, 1, 6, 7}) session.room.Slot(s)[0] = RoomRecord::kOccupied;
    CPlayerSlot& slot = session.slots[3];
    slot.heroId = 1;
    slot.position = 6;
    slot.points = 70000;
    slot.heroKills = 5;
    slot.unitKills = 40;
    slot.buildingKills = 2;
    slot.deaths = 3;
    slot.extraPoints = 123456;
    slot.level = 9;
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    World().slotGone[7] = true;  // after loading: no automatic cancel
    World().gameClock = 612.6f;
    play.Match().SetGameOver(1, 1);
    ASSERT_EQ(RunUntilFinished(8), SCREEN_FINISHED);
    ASSERT_TRUE(PollUntil([&] { return Sent(1013) == 1; }));
    std::vector<uint8_t> report;
    for (const FakePacket& p : server.Received())
        if (p.id == 1013) report = p.payload;
    ASSERT_EQ(report.size(), 30u);
    auto u32 = [&](size_t at) { return LoadU32(report.data() + at); };
    auto u16 = [&](size_t at) { return LoadU16(report.data() + at); };
    EXPECT_EQ(u32(0), 1u);
    EXPECT_EQ(u32(4), 3u + 3u + 1u);  // slots 0 and 1 count 3, slot 6 counts 1, slot 7 has gone
    EXPECT_EQ(u32(8), 70000u);
    EXPECT_EQ(u16(12), 5);
    EXPECT_EQ(u16(14), 40);
    EXPECT_EQ(u16(16), 2);
    EXPECT_EQ(u16(18), 3);
    EXPECT_EQ(u32(20), 123456u);
    EXPECT_EQ(u16(24), 9);
    EXPECT_GE(u32(26), 613u);
    EXPECT_NE(dynamic_cast<CResultScreen*>(host.Screens().Current()), nullptr) << "the result screen follows";
}

TEST_F(PlayNetworkTest, MatchEndLeadsThroughTheResultScreenToTheWaitingRoomAndItsReplayPlaysBack) {
    TempFolder replays;
    host.replayFolder = replays.Path("REPLAY");
    std::filesystem::create_directories(host.replayFolder);
    session.saveReplay = 1;
    session.mapFile = "VALLEY.DRM";
    session.slots[0].heroId = 1;
    session.slots[0].nickname = "Rook";
    // The positions' record lists, as the loading screen leaves them.
    CGameDataRecord* potion = FindGameRecord(CAT_ITEM, NameHash("Potion"));
    CGameDataRecord* sword = FindGameRecord(CAT_ITEM, NameHash("Sword"));
    ASSERT_NE(potion, nullptr);
    ASSERT_NE(sword, nullptr);
    World().AddPlayerRecord(0, potion);
    World().AddPlayerRecord(0, sword);
    World().AddPlayerRecord(6, sword);
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    // Frames go out every fifth of a second and come back over loopback; the
    // clock moves only with the frames, so a slow machine sees the same match.
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 100 && !done(); ++i) {
            Step(50);
            server.WaitIdle();
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (!done() && std::chrono::steady_clock::now() < end) {
                Step(0);
                std::this_thread::yield();
            }
        }
        return done();
    };
    ASSERT_TRUE(runUntil([&] { return play.Phase() == CPlayScreen::PHASE_PLAY; }));
    // The match end travels as a record of a frame the server relays.
    Commands().Build(PlayerEventView{.kind = 0, .slot = 0}, 1);
    ASSERT_TRUE(runUntil([&] { return play.GameOver() == 1; }));
    EXPECT_EQ(play.Match().WinningTeam(), 0);
    // 5.0 s of stepped clock later the report goes out and the result screen follows.
    for (int i = 0; i < 45; ++i) Step(100);
    EXPECT_EQ(Sent(1013), 0);
    ASSERT_EQ(RunUntilFinished(4), SCREEN_FINISHED);
    // The finished play screen is not stepped again: the manager would have deleted it.
    const auto sentBy = test_time::Deadline(std::chrono::seconds(60));
    while (Sent(1013) == 0 && std::chrono::steady_clock::now() < sentBy) std::this_thread::yield();
    ASSERT_EQ(Sent(1013), 1);
    for (const FakePacket& p : server.Received()) {
        if (p.id == 1013) {
            EXPECT_EQ(p.payload.size(), 30u);
        }
    }
    auto* result = dynamic_cast<CResultScreen*>(host.Screens().Current());
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(host.Screens().Update(), SCREEN_RUNNING);
    ASSERT_NE(result->Window(), nullptr) << ErrorReport().GetText();

    std::vector<uint8_t> outcome(CResultScreen::kResultBytes, 0);
    StoreU32(outcome.data() + 81, 700);  // position 0's base money
    server.Send(PK_GAME_RESULT, outcome);
    ASSERT_TRUE(server.WaitIdle());
    const auto end = test_time::Deadline(std::chrono::seconds(60));
    while (!result->ResultReceived() && std::chrono::steady_clock::now() < end) {
        g_now += 100;
        host.Screens().Update();
        std::this_thread::yield();
    }
    ASSERT_EQ(result->ResultReceived(), 1);
    EXPECT_EQ(result->Window()->rows[0].money->GetText(), "</C=ffff00>700");
    // Enter once the table stands: the fade, then the waiting room.
    for (int i = 0; i < 20; ++i) g_now += 100, host.Screens().Update();
    input->SetKey(platform::DIK_RETURN, true);
    // The screen leaves once the fade is done and the loader thread has written the replay.
    int step = SCREEN_RUNNING;
    const auto written = test_time::Deadline(std::chrono::seconds(60));
    while (step == SCREEN_RUNNING && std::chrono::steady_clock::now() < written) {
        g_now += 100;
        step = host.Screens().Update();
        input->SetKey(platform::DIK_RETURN, false);
        std::this_thread::yield();
    }
    // The result screen ended and made the waiting room.
    EXPECT_EQ(step, SCREEN_NO_SUCCESSOR);
    EXPECT_EQ(host.Screens().Current(), nullptr);
    EXPECT_EQ(Successors::waitRoom, 1);

    // The file the result screen wrote plays back.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(host.replayFolder))
        files.push_back(entry.path().string());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("REPLAY_"), std::string::npos);
    std::string mapName;
    ASSERT_TRUE(Commands().ReadReplayHeader(files[0].c_str(), &mapName));
    EXPECT_EQ(mapName, "VALLEY.DRM");
    ReplayWorldState state;
    const uint8_t block[16] = {};
    ASSERT_TRUE(Commands().LoadReplay(0, files[0].c_str(), 0, block, &state)) << ErrorReport().GetText();
    // The lists and the guardians' time come back with it.
    EXPECT_EQ(state.slotRecordIds[0], (std::vector<uint32_t>{potion->id, sword->id}));
    EXPECT_EQ(state.slotRecordIds[6], std::vector<uint32_t>{sword->id});
    EXPECT_TRUE(state.slotRecordIds[1].empty());
    EXPECT_EQ(state.scenarioValue, static_cast<uint32_t>(harness.machine(0).map->scenario.Lords().lordTime));
    World().ReleasePlayerRecords();
    bool matchEnd = false;
    for (const auto& record : Commands().Recorded())
        if (PlayerEventView event; ReadRecord(*record, event)) matchEnd = matchEnd || event.kind == 0;
    EXPECT_TRUE(matchEnd);
}

TEST_F(PlayNetworkTest, PollHandlesTheMatchMessagesAndRefusesDamagedOnes) {
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> payload;
        bool fails;
    };
    const std::vector<uint8_t> shortFrame = {1, 1, 8, 0};
    const std::vector<uint8_t> badSender = {0, 12, 8, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"a frame shorter than its head", PK_GAME_COMMANDS, shortFrame, true},
        {"a frame of slot 12", PK_GAME_COMMANDS, badSender, true},
        {"a player out of slot 12", PK_PLAYER_OUT, {12, 0}, false},
        {"a host slot of 12", PK_HOST_SLOT, {12, 0}, false},
    };
    for (const Case& c : cases) {
        CPlayScreen& play = Make(GameMode::Online);
        Step();
        // The host-slot message behind it marks the end of the case.
        server.Send(c.id, c.payload).Send(PK_HOST_SLOT, {0, 0});
        ASSERT_TRUE(server.WaitIdle());
        ASSERT_TRUE(PollUntil([&] { return play.Phase() >= CScreen::kPhaseErrorPopup || play.HostSlot() == 0; }));
        const bool failed = play.Phase() >= CScreen::kPhaseErrorPopup;
        EXPECT_EQ(failed, c.fails) << c.what;
        if (failed) {
            // The popup closed the connection: a new one for the next case.
            server.Accept();
            ASSERT_TRUE(net.Connect(server.Host(), server.Port()));
            ASSERT_TRUE(server.WaitIdle());
        }
        EXPECT_EQ(World().host, 1u) << c.what;
    }
    // A player leaving: lag counter cleared, slot gone, one local event queued.
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    server.Send(PK_PLAYER_OUT, {3, 0});
    server.Send(PK_HOST_SLOT_CHANGED, {2, 0});
    ASSERT_TRUE(server.WaitIdle());
    ASSERT_TRUE(PollUntil([&] { return play.HostSlot() == 2; }));
    EXPECT_TRUE(World().slotGone[3]);
    EXPECT_EQ(World().host, 0u);
    // An accepted leave goes to the lobby.
    std::vector<uint8_t> leave(73, 0);
    leave[0] = 1;
    leave[2 + MemberEntry::kRankOffset] = 45;
    server.Send(PK_LEAVE_ROOM_RESULT, leave);
    ASSERT_TRUE(server.WaitIdle());
    ASSERT_TRUE(PollUntil([&] { return play.Phase() == CPlayScreen::PHASE_LEAVING; }));
    EXPECT_EQ(session.rankNumber, 45) << "the rank of the profile that came with the answer";
    // The lobby follows, and knows the player comes back from a match.
    EXPECT_EQ(RunUntilFinished(5), SCREEN_FINISHED);
    EXPECT_EQ(Successors::lobby, 1);
    EXPECT_TRUE(session.returnedToLobby);
    EXPECT_TRUE(session.returningFromMatch);
}

TEST_F(PlayNetworkTest, ServerNoticesAndChatLinesShowInTheMatchsChatBox) {
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    CPlayChatWindow& chat = *play.Hud().ChatWindow();
    std::vector<uint8_t> notice(4 + 129, 0);
    const std::string text = "The server restarts in five minutes";
    std::copy(text.begin(), text.end(), notice.begin() + 4);
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> payload;
        std::string shown;
        bool wakes;
    };
    const Case cases[] = {
        {"a server notice", PK_NOTICE, notice, text, true},
        {"the operator switched chat off", PK_CHAT_OFF_NOTICE, {}, GetMessageText(MSG_CHAT_MGR_CHAT_OFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The closed box has faded away by now.
        for (int i = 0; i < 12; ++i) Step(1000);
        ASSERT_FLOAT_EQ(chat.ListTextAlpha(), 0.0f);
        const uint32_t before = chat.List()->ItemCount();
        server.Send(c.id, c.payload);
        ASSERT_TRUE(server.WaitIdle());
        ASSERT_TRUE(PollUntil([&] { return chat.List()->ItemCount() > before; }));
        const std::string line = chat.List()->ItemAt(chat.List()->ItemCount() - 1).text;
        EXPECT_NE(line.find(c.shown), std::string::npos) << line;
        if (c.wakes) {
            EXPECT_FLOAT_EQ(chat.ListTextAlpha(), 1.0f);
        }
    }
}

// A server that floods the match with notices: each frame handles its share
// of the packets and ends, and every notice shows, in order.
TEST_F(PlayNetworkTest, AFloodIsHandledAShareAFrameAndEveryNoticeShowsInOrder) {
    constexpr int kNotices = 500;
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    CUiListBox& list = *play.Hud().ChatWindow()->List();
    for (int i = 0; i < kNotices; ++i) {
        std::vector<uint8_t> notice(4 + 129, 0);
        const std::string text = "flood " + std::to_string(i) + ".";
        std::copy(text.begin(), text.end(), notice.begin() + 4);
        server.Send(PK_NOTICE, notice);
    }
    ASSERT_TRUE(server.WaitIdle());  // the whole flood waits in the client's connection
    auto numberAt = [&](uint32_t index) {
        const std::string& line = list.ItemAt(index).text;
        const size_t at = line.find("flood ");
        return at == std::string::npos ? -1 : std::stoi(line.substr(at + 6));
    };
    int shown = -1;
    int frames = 0;
    while (shown < kNotices - 1 && frames < 4 * kNotices) {
        Step(0);
        ++frames;
        const uint32_t count = list.ItemCount();
        const int now = count ? numberAt(count - 1) : -1;
        ASSERT_LE(now - shown, CFramePackets::kPerFrame) << "frame " << frames;
        for (uint32_t k = 1; now >= 0 && k < count && static_cast<int>(k) <= now; ++k)
            ASSERT_EQ(numberAt(count - 1 - k), now - static_cast<int>(k)) << "frame " << frames;
        shown = now;
    }
    EXPECT_EQ(shown, kNotices - 1);
    EXPECT_GE(frames, kNotices / CFramePackets::kPerFrame);
    EXPECT_LT(play.Phase(), CScreen::kPhaseErrorPopup);
}

TEST_F(PlayNetworkTest, AGuestTurnsDayAndNightOnlyByTheHostsRecord) {
    World().host = 0;
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    // Its own phase ends: a guest asks nobody and stays in the day.
    for (int i = 0; i < 362; ++i) Step(1000);
    EXPECT_TRUE(play.Match().DayNight().Day());
    auto dayRecords = [&] {
        int n = 0;
        for (const FakePacket& p : server.Received())
            for (size_t at = CommandFrame::kHeaderSize; p.id == PK_GAME_COMMANDS && at + 1 < p.payload.size() &&
                                                        p.payload[at + 1];
                 at += p.payload[at + 1])
                n += p.payload[at] == CMD_PLAYER_EVENT && p.payload[at + 2] == 11;
        return n;
    };
    EXPECT_EQ(dayRecords(), 0);
    // The host's frame (slot 1) turns it to night, the world's sight with it.
    struct Case {
        uint8_t day;
        bool isDay;
        uint32_t changed;
    };
    for (const Case& c : {Case{0, false, 1}, Case{0, false, 0}, Case{1, true, 1}}) {
        std::vector<uint8_t> frame = {1, 1, 12, 0, 0, 0, 0, 0, CMD_PLAYER_EVENT, 4, 11, c.day};
        StoreF32(frame.data() + 4, World().gameClock);
        server.Send(PK_GAME_COMMANDS, frame).Send(PK_HOST_SLOT, {1, 0});
        ASSERT_TRUE(server.WaitIdle());
        ASSERT_TRUE(PollUntil([&] { return play.HostSlot() == 1 && play.Match().DayNight().Day() == c.isDay; }));
        EXPECT_EQ(World().day, c.isDay ? 1u : 0u);
        EXPECT_EQ(World().dayChanged, c.changed);
        server.Send(PK_HOST_SLOT, {0, 0});
        ASSERT_TRUE(server.WaitIdle());
        ASSERT_TRUE(PollUntil([&] { return play.HostSlot() == 0; }));
    }
    EXPECT_EQ(play.Renderer().DayNight().towardsA, 1u);
}

}  // namespace

namespace {

// One side of the replay round trip: a world of the sample map with a hero
// and an enemy, the play screen on it, stepped by a fixed frame.
struct ReplayMatch {
    static constexpr uint32_t kFrameMs = 33;
    CWorldHarness harness;
    CClientSession& session = *harness.machine(0).session;
    CRecordingScreenHost host;
    CBound<CUiManager>& ui = host.ui;      // the play screen's windows
    CBound<CPlayResources> playResources;  // as bound before the logo screen's job fills it
    std::unique_ptr<CPlayScreen> screen;
    int32_t hero = -1, enemy = -1;

    explicit ReplayMatch(GameMode gameMode) {
        LoadWindowsFromLayouts();
        session.saveReplay = gameMode == GameMode::SinglePlay;
        hero = harness.SpawnUnit("Creep", {100, 0, 100}, 0, 0, 300, 4, 40, 20, 0);
        enemy = harness.SpawnUnit("Creep", {200, 0, 60}, 1, 1, 300, 4, 20, 20, 1);
        World().gameMode = gameMode;
        World().slotOccupied[0] = true;
        platform::CrtSrand(7);
    }
    ~ReplayMatch() {
        screen.reset();
    }
    CWorldObjectManager& World() { return harness.machine(0).map->objects; }
    CGameCommandManager& Commands() { return *harness.machine(0).commands; }
    void Start() {
        PlayContext context;
        context.match = harness.machine(0).match.get();
        screen = std::make_unique<CPlayScreen>(host, context);
        Step();
    }
    int Step() {
        g_now += kFrameMs;
        return screen->Update();
    }
    void Leave() { AskToLeaveAndAnswerYes(*screen, host); }
    std::string State() {
        char line[160];
        std::string out;
        for (int32_t id : {hero, enemy}) {
            CUnit* u = harness.Unit(0, id);
            std::snprintf(line, sizeof line, "%d at %.2f %.2f hp %.2f\n", id, u->position.x, u->position.z,
                          u->hitPoints);
            out += line;
        }
        return out;
    }
};

TEST(PlayReplayTest, ARecordedMatchPlaysBackToTheSameEndAtSpeedOneAndInHalfTheFramesAtSpeedTwo) {
    platform::SetClockSource(&Now);
    TempFolder tmp;
    const std::string path = tmp.Path("MATCH.SRD");
    constexpr int kFrames = 240;
    std::string live;
    float length = 0;
    {
        ReplayMatch m(GameMode::SinglePlay);
        ASSERT_TRUE(m.harness.ok()) << m.harness.Error();
        m.Start();
        for (int i = 0; i < kFrames; ++i) {
            CUnit* h = m.harness.Unit(0, m.hero);
            if (i == 1)
                m.Commands().Build(UnitOrderView{.kind = OrderKind::Move,
                                                 .subKind = 1,
                                                 .extraId = -1,
                                                 .unitId = m.hero,
                                                 .targetId = -1,
                                                 .point = {150, 0, 60},
                                                 .position = h->position,
                                                 .hitPoints = h->hitPoints},
                                   0);
            if (i == 60) {
                CUnit* e = m.harness.Unit(0, m.enemy);
                m.Commands().Build(UnitOrderView{.kind = OrderKind::Attack,
                                                 .subKind = 3,
                                                 .extraId = -1,
                                                 .unitId = m.hero,
                                                 .targetId = m.enemy,
                                                 .point = e->position,
                                                 .position = h->position,
                                                 .hitPoints = h->hitPoints},
                                   0);
                m.Commands().Build(UnitOrderView{.kind = OrderKind::Attack,
                                                 .subKind = 3,
                                                 .extraId = -1,
                                                 .unitId = m.enemy,
                                                 .targetId = m.hero,
                                                 .point = h->position,
                                                 .position = e->position,
                                                 .hitPoints = e->hitPoints},
                                   0);
            }
            m.Step();
        }
        live = m.State();
        length = m.World().gameClock;
        ReplayWorldState state;
        state.matchLength = length;
        const uint8_t block[16] = {};
        ASSERT_TRUE(m.Commands().WriteReplay(path.c_str(), "VALLEY.DRM", 0, block, state)) << ErrorReport().GetText();
    }
    EXPECT_EQ(live.find("0 at 100.00 100.00"), std::string::npos) << "the hero must have moved: " << live;

    for (const float speed : {1.0f, 2.0f}) {
        ReplayMatch m(GameMode::Replay);
        ASSERT_TRUE(m.harness.ok());
        ReplayWorldState state;
        const uint8_t block[16] = {};
        ASSERT_TRUE(m.Commands().LoadReplay(0, path.c_str(), 0, block, &state)) << ErrorReport().GetText();
        // As the login screen keeps it for the playback.
        m.session.replayMatchLength = state.matchLength;
        const size_t records = m.Commands().Recorded().size();
        ASSERT_GT(records, 2u);
        m.Start();
        m.screen->SetReplaySpeed(speed);
        int frames = 1;
        while (m.World().gameClock < length && frames < 2 * kFrames) {
            m.Step();
            ++frames;
        }
        EXPECT_EQ(m.screen->PlaybackLink().Played(), records) << speed;
        if (speed == 1.0f) {
            EXPECT_EQ(m.State(), live);
        } else {
            EXPECT_NEAR(frames, kFrames / 2, 2);
        }
        // Leaving frees the recording on the loader thread, then the screen ends.
        m.Leave();
        int result = 0;
        // The frames go on while the job runs; on a busy machine the loader
        // thread may take a while to be scheduled.
        const auto end = test_time::Deadline(std::chrono::seconds(60));
        while (!result && std::chrono::steady_clock::now() < end) {
            result = m.Step();
            std::this_thread::yield();
        }
        EXPECT_EQ(result, SCREEN_FINISHED) << speed;
        EXPECT_TRUE(m.Commands().Recorded().empty()) << speed;
    }
    platform::SetClockSource(nullptr);
}

}  // namespace

TEST_F(PlayScreenTest, PickingByRectangleAndByClick) {
    Make(GameMode::SinglePlay);
    Step();
    CWorldObject& unit = *harness.Unit(0, hero);
    ASSERT_NE(unit.GetModel(), nullptr);
    camera.SetProjection(1024, 768);
    camera.SetLookAt({100, 200, -50}, {100, 0, 100}, CMatchCameraControl::kFieldOfView);
    camera.view = platform::MatrixLookAtLH(camera.eye, camera.target, camera.up);
    const platform::Vec3 centre =
        platform::Vec3TransformCoord(unit.position, platform::MatrixMultiply(camera.view, camera.projection));
    const int32_t x = static_cast<int32_t>((centre.x + 1) * 512), y = static_cast<int32_t>((1 - centre.y) * 384);
    struct Case {
        PickRect rect;
        bool picked;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, true},              // a drag over the whole screen
        {{x + 5, y + 5, x - 5, y - 5}, true},   // a drag drawn backwards
        {{0, 0, 20, 20}, false},                // a drag in the corner
        {{x, y, x, y}, true},                   // a click on the unit
        {{2, 2, 2, 2}, false},                  // a click beside it
    };
    for (const Case& c : cases) {
        CSelectionSet set(&World());
        set.PickObjects(c.rect, camera);
        EXPECT_EQ(std::find(set.candidates.begin(), set.candidates.end(), hero) != set.candidates.end(), c.picked)
            << c.rect.left << "," << c.rect.top << " " << c.rect.right << "," << c.rect.bottom;
    }
    // A hidden unit is never picked.
    unit.stateFlags |= STATE_NO_RING;
    CSelectionSet set(&World());
    set.PickObjects({0, 0, 1024, 768}, camera);
    EXPECT_EQ(std::count(set.candidates.begin(), set.candidates.end(), hero), 0);
}

namespace {
// The recall entry of the sample "Summon" effect at level 1, for a test to shape.
CEffectParamRecall& SummonEntry() {
    auto* effect = dynamic_cast<CEffectRecord*>(FindGameRecord(CAT_EFFECT, NameHash("Summon")));
    return static_cast<CEffectParamRecall&>(*effect->params[0]);
}
}  // namespace

TEST_F(PlayScreenTest, SummonRequestsExpandOnTheHostOnlyIntoUnitsOfConsecutiveIds) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    SummonEntry().p[2] = 3;
    const uint32_t effect = NameHash("Summon");
    // Another machine of a network match leaves the request to the host.
    World().online = 1;
    World().gameMode = GameMode::Online;
    World().host = 0;
    const int32_t firstId = World().nextId;
    Commands().Build(SummonView{.level = 1,
                                .casterId = hero,
                                .point = {130, 0, 130},
                                .targetId = -1,
                                .effectRecordId = effect,
                                .newObjectId = kSummonRequest},
                     0);
    Step(0);
    EXPECT_EQ(World().nextId, firstId);
    EXPECT_EQ(harness.Object(0, firstId), nullptr);

    // The host: three records, each unit on its own spot, all in the F4 group.
    World().host = 1;
    Commands().Build(SummonView{.level = 1,
                                .casterId = hero,
                                .point = {130, 0, 130},
                                .targetId = -1,
                                .effectRecordId = effect,
                                .newObjectId = kSummonRequest},
                     0);
    Step(0);
    ASSERT_EQ(World().nextId, firstId + 3);
    std::vector<platform::Vec3> spots;
    for (int32_t id = firstId; id < firstId + 3; ++id) {
        CUnit* unit = harness.Unit(0, id);
        ASSERT_NE(unit, nullptr) << id;
        EXPECT_EQ(unit->owner, 0);
        EXPECT_EQ(unit->order.kind, OrderKind::Revive) << "the revive order";
        EXPECT_TRUE(std::none_of(spots.begin(), spots.end(), [&](const platform::Vec3& p) {
            return p.x == unit->position.x && p.z == unit->position.z;
        }));
        spots.push_back(unit->position);
    }
    EXPECT_EQ(play.Input().UnitGroup(CPlayInput::kSummonGroup), (std::vector<int32_t>{firstId, firstId + 1, firstId + 2}));
}

TEST_F(PlayScreenTest, SummonedUnitsTakeTheirLifeTimeAndCopiesTheTargetsStrength) {
    Make(GameMode::SinglePlay);
    Step();
    const uint32_t effect = NameHash("Summon");
    struct Case {
        float lifeTime;
        bool alive;
        float lifetime;
    };
    const Case cases[] = {
        {-1.0f, false, CCombatObject::kUnlimitedLife}, {0.0f, true, CCombatObject::kUnlimitedLife}, {5.0f, true, 5.0f}};
    uint32_t id = 2000;
    for (const Case& c : cases) {
        SummonEntry().duration = c.lifeTime;
        Commands().Build(SummonView{.level = 1,
                                    .casterId = hero,
                                    .point = {140, 0, 100},
                                    .targetId = -1,
                                    .effectRecordId = effect,
                                    .newObjectId = id},
                         0);
        Step(0);
        CUnit* unit = harness.Unit(0, static_cast<int32_t>(id++));
        ASSERT_NE(unit, nullptr) << c.lifeTime;
        EXPECT_EQ(unit->alive != 0, c.alive) << c.lifeTime;
        EXPECT_FLOAT_EQ(unit->lifetime, c.lifetime) << c.lifeTime;
        EXPECT_FLOAT_EQ(unit->lifetimeTotal, c.lifetime > 0 ? c.lifetime : 0.0f) << c.lifeTime;
    }

    // A copy of an enemy: its hit points and strength, the caster's side.
    SummonEntry().duration = 0;
    SummonEntry().p[4] = 1;
    const int32_t enemy = harness.SpawnUnit("Creep", {200, 0, 200}, 1, 1, 420, 60, 40, 20, 2500);
    Commands().Build(SummonView{.level = 1,
                                .casterId = hero,
                                .point = {140, 0, 140},
                                .targetId = enemy,
                                .effectRecordId = effect,
                                .newObjectId = id},
                     0);
    Commands().Build(SummonView{.level = 1,
                                .casterId = hero,
                                .point = {140, 0, 140},
                                .targetId = 31000,
                                .effectRecordId = effect,
                                .newObjectId = id + 1},
                     0);  // gone: the entry's own unit
    Commands().Build(SummonView{.level = 1,
                                .casterId = hero,
                                .point = {140, 0, 140},
                                .targetId = enemy,
                                .effectRecordId = NameHash("Might"),
                                .newObjectId = id + 2},
                     0);  // not a recall
    Step(0);
    CUnit* copy = harness.Unit(0, static_cast<int32_t>(id));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->unitFlags & UF_CLONE, 0u);
    EXPECT_FLOAT_EQ(copy->hitPoints, 420.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(copy->stats.base[i], 0.5f * harness.Unit(0, enemy)->stats.base[i]) << "attribute " << i;
    EXPECT_EQ(copy->owner, 0);
    EXPECT_EQ(copy->team, 0);
    CUnit* plain = harness.Unit(0, static_cast<int32_t>(id + 1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->unitFlags & UF_CLONE, 0u);
    EXPECT_EQ(harness.Object(0, static_cast<int32_t>(id + 2)), nullptr);
}

TEST_F(PlayScreenTest, SkillPointsOfOtherPlayersAreSpentFromTheirRecords) {
    Make(GameMode::SinglePlay);
    Step();
    const int32_t knight = harness.SpawnUnit("Knight", {140, 0, 100}, 1, 0);
    CUnit* unit = harness.Unit(0, knight);
    unit->RebuildSkills(0);
    unit->levelUps = 3;
    CSkillInstance* bolt = unit->skills[0];  // two levels
    struct Case {
        uint32_t slot;
        uint32_t index;
        int32_t level, pending, points;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 3},   // the own slot learned when the point was spent
        {12, 0, 0, 0, 3},  // no player slot
        {1, 9, 0, 0, 3},   // no such skill
        {1, 0, 1, 0, 2},   // level 0: at once
        {1, 0, 1, 1, 1},   // cooling down: pending
        {1, 0, 1, 1, 1},   // the last level is taken
    };
    for (const Case& c : cases) {
        if (bolt->level == 1) bolt->RestartCooldown();
        Commands().Build(
            SkillSlotActionView{
                .slot = static_cast<uint8_t>(c.slot), .unitId = knight, .skillIndex = static_cast<int32_t>(c.index)},
            0);
        Step(0);
        EXPECT_EQ(bolt->level, c.level) << c.slot << " " << c.index;
        EXPECT_EQ(bolt->pendingLevels, c.pending) << c.slot << " " << c.index;
        EXPECT_EQ(unit->levelUps, c.points) << c.slot << " " << c.index;
    }
}

TEST_F(PlayScreenTest, SkillActionRecordsSpawnTheRecalledUnitIntoTheF4Group) {
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    const int32_t caster = harness.GiveSkill(hero, "Call");
    ASSERT_GE(caster, 0);
    Commands().Build(SkillActionView{.index = 3000, .unitId = hero, .casterIndex = caster, .point = {150, 0, 100}}, 0);
    Commands().Build(SkillActionView{.index = 3001, .unitId = hero, .casterIndex = 999, .point = {150, 0, 100}},
                     0);  // no such caster
    Step(0);
    ASSERT_NE(harness.Unit(0, 3000), nullptr);
    EXPECT_EQ(harness.Object(0, 3001), nullptr);
    EXPECT_EQ(play.Input().UnitGroup(CPlayInput::kSummonGroup), std::vector<int32_t>{3000});
}

TEST_F(PlayScreenTest, DroppedItemsAndSingleUnitsComeUnderTheirRecordsIds) {
    Make(GameMode::SinglePlay);
    Step();
    Commands().Build(
        CreateObjectView{.value = 4, .recordId = NameHash("Potion"), .point = {120, 0, 120}, .objectId = 4000}, 0);
    Commands().Build(
        CreateObjectView{.value = 1, .recordId = NameHash("No such item"), .point = {120, 0, 120}, .objectId = 4001},
        0);
    Commands().Build(
        CreateObjectView{.value = 1, .recordId = NameHash("Potion"), .point = {120, 0, 120}, .objectId = 40000},
        0);  // past the ids
    Commands().Build(
        SpawnUnitView{
            .count = 1, .actionIndex = 1, .point = {160, 0, 160}, .lordRecordId = NameHash("Creep"), .owner = 4002},
        0);
    Commands().Build(
        SpawnUnitView{
            .count = 1, .actionIndex = 1, .point = {160, 0, 160}, .lordRecordId = NameHash("Creep"), .owner = 4000},
        0);  // the id is taken
    Step(0);
    auto* item = dynamic_cast<CItemObject*>(harness.Object(0, 4000));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->itemCount, 4);
    EXPECT_EQ(harness.Object(0, 4001), nullptr);
    CUnit* unit = harness.Unit(0, 4002);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->owner, 1);
    EXPECT_EQ(unit->team, World().ownerTeam[1]);
    EXPECT_EQ(unit->order.kind, OrderKind::Revive);
}

TEST_F(PlayScreenTest, TheSampleTutorialRunsToItsEndAndEndsTheMatch) {
    CBound<CScriptManager> scripts;
    ASSERT_EQ(scripts.OpenText("TUTORIAL.DAT", SampleTutorialScript("VALLEY.DRM")), 1) << ErrorReport().GetText();
    ASSERT_EQ(scripts.Start(), 1) << ErrorReport().GetText();
    // The hero's five skills; the fifth is the town portal, closed until the second mission.
    for (int i = 0; i < 5; ++i) ASSERT_GE(harness.GiveSkill(hero, "Call"), 0);
    CUnit& knight = *harness.Unit(0, hero);
    ASSERT_EQ(knight.skills.size(), 5u);
    CPlayScreen& play = Make(GameMode::Tutorial, &scripts);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) Step(250);
    };
    frames(2);
    EXPECT_EQ(host.box.text, "Walk to the marked area.");
    host.box.result = 1;
    frames(2);
    EXPECT_EQ(scripts.CurrentIndex(), 0) << "the hero has not arrived";
    harness.Unit(0, hero)->TeleportTo({170, 0, 125});
    frames(4);
    ASSERT_EQ(scripts.CurrentIndex(), 1);
    CWorldObject* guard = scripts.FindObject(NameHash("Guard"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(host.box.text, "Defeat the guard.");
    EXPECT_EQ(knight.skills[4]->enabled, 1u);
    EXPECT_EQ(knight.skills[3]->enabled, 1u) << "the hero's other skills were never closed";
    host.box.result = 1;
    frames(2);
    EXPECT_EQ(play.GameOver(), 0);
    guard->Die();
    frames(8);
    EXPECT_NE(play.GameOver(), 0) << "the last mission is over";
    // What the script plays on is this screen's own: its pause stops this
    // match, and its controls are the panel's.
    scripts.Host().SetPaused(true);
    EXPECT_TRUE(play.Paused());
    scripts.Host().SetControlsEnabled(false);
    EXPECT_FALSE(play.Hud().MainPanel()->ControlsEnabled());
    screen.reset();  // it clears the scripts it was lent
}

// A tutorial run by the screen itself on the script that walks the hero to
// the creep camp; the hero stands at the fixture's spot until moved.
class ScriptedWalkTest : public PlayScreenTest {
protected:
    CPlayScreen& StartTutorial(bool lockControls) {
        // A slow walker: the checks are over long before he would arrive.
        CUnit& walker = *harness.Unit(0, hero);
        walker.stats.base[STAT_MOVE_SPEED] = walker.stats.final[STAT_MOVE_SPEED] = 2;
        EXPECT_EQ(scripts.OpenText("TUTORIAL.DAT", ScriptedWalkTutorialScript("VALLEY.DRM", lockControls)), 1)
            << ErrorReport().GetText();
        EXPECT_EQ(scripts.Start(), 1) << ErrorReport().GetText();
        Make(GameMode::Tutorial, &scripts);
        host.options.screenScroll = 1.3f;
        input->SetCursor(500, 400);
        // Past the first second, in which the script's orders go out.
        for (int i = 0; i < 8; ++i) Step(250);
        return *screen;
    }
    // A frame with the key going down and one with it up again.
    void Tap(uint8_t key) {
        input->SetKey(key, true);
        Step(100);
        input->SetKey(key, false);
        Step(100);
    }
    // Whether holding Right for a few frames moves the view.
    bool Scrolls() {
        const float x = camera.target.x;
        input->SetKey(platform::DIK_RIGHT, true);
        for (int i = 0; i < 3; ++i) Step(100);
        input->SetKey(platform::DIK_RIGHT, false);
        Step(100);
        return camera.target.x > x + 1.0f;
    }
    // The hero at the camp, and the frames in which the script sees him there.
    void Arrive() {
        harness.Unit(0, hero)->TeleportTo({170, 0, 125});
        for (int i = 0; i < 4; ++i) Step(250);
    }
    CBound<CScriptManager> scripts;
};

TEST_F(ScriptedWalkTest, ALockedWalkSilencesTheHotKeysAndHoldsTheViewUntilTheHeroArrives) {
    CPlayScreen& play = StartTutorial(true);
    ASSERT_EQ(play.Phase(), CPlayScreen::PHASE_PLAY);
    CUiWindow* shop = play.Hud().ShopWindow();
    ASSERT_NE(shop, nullptr);
    Tap(platform::DIK_V);
    EXPECT_TRUE(shop->HasFlags(UI_HIDDEN)) << "V opened the shop under CONTROL_LOCK";
    EXPECT_FALSE(Scrolls()) << "the view scrolled during the scripted walk";

    Arrive();
    Tap(platform::DIK_V);
    EXPECT_FALSE(shop->HasFlags(UI_HIDDEN)) << "V is live again after CONTROL_UNLOCK";
    EXPECT_TRUE(Scrolls());
}

TEST_F(ScriptedWalkTest, EscLeavesTheFollowAloneWhileTheScriptHoldsTheView) {
    CPlayScreen& play = StartTutorial(false);
    Tap(platform::DIK_T);
    ASSERT_TRUE(play.CameraControl().FollowSelected()) << "the hot keys are live without CONTROL_LOCK";
    Tap(platform::DIK_ESCAPE);
    EXPECT_TRUE(play.CameraControl().FollowSelected());

    Arrive();
    Tap(platform::DIK_ESCAPE);
    EXPECT_FALSE(play.CameraControl().FollowSelected());
}

TEST_F(PlayScreenTest, LoadSetsTheSunAndTheSteepCamera) {
    Make(GameMode::SinglePlay);
    Step();
    ASSERT_EQ(host.lightSets, 1);
    EXPECT_EQ(host.light.type, platform::LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(host.light.direction.x, -0.5f);
    EXPECT_FLOAT_EQ(host.light.direction.y, -0.5f);
    EXPECT_FLOAT_EQ(host.light.direction.z, 0.5f);
    EXPECT_FLOAT_EQ(host.light.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(host.light.diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(host.light.specular.a, 1.0f);
    EXPECT_FLOAT_EQ(camera.pitchLimitHigh, 0.98f);
    EXPECT_FLOAT_EQ(camera.pitchLimitLow, 0.82f);
    Step();
    EXPECT_EQ(host.lightSets, 1) << "set once, at load";
}

TEST_F(PlayScreenTest, AClickMarkerPlaysOnTheGroundOnceAndGoes) {
    auto* model = g_pResourceManager->GetResource("SAMPLE.DRC", RES_MODEL, nullptr, 1);
    ASSERT_NE(model, nullptr);
    playResources.clickMarkers[CClickMarkers::MOVE] = model;
    CPlayScreen& play = Make(GameMode::SinglePlay);
    Step();
    CClickMarkers& markers = play.ClickMarkers();
    const platform::Vec3 at{150, 0, 150};
    markers.Show(CClickMarkers::ATTACK, at, harness.machine(0).map.get());  // no model: nothing
    markers.Show(7, at, harness.machine(0).map.get());
    EXPECT_EQ(markers.Active(), nullptr);
    markers.Show(CClickMarkers::MOVE, at, harness.machine(0).map.get());
    ASSERT_EQ(markers.Active(), markers.Marker(CClickMarkers::MOVE));
    EXPECT_FLOAT_EQ(markers.Active()->position.y, harness.machine(0).map->GetHeightAt(at));
    int frames = 0;
    while (markers.Active() && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_EQ(markers.Active(), nullptr) << "its animation has run";
    EXPECT_GT(frames, 1);
    screen.reset();  // the markers give their model back while the resources still hold it
}

namespace {

// A right click on the ground in a network match: the order leaves in a 1015
// frame byte for byte, and only its echo walks the hero.
TEST_F(PlayNetworkTest, ARightClickOrderGoesOutInAFrameAndItsEchoWalksTheHero) {
    CPlayScreen& play = Make(GameMode::Online);
    Step();
    Step(100);
    Step(100);
    Step(50);
    ASSERT_TRUE(PollUntil([&] { return !Commands().Frame(0).Empty(); }));
    Step(250);
    ASSERT_TRUE(PollUntil([&] { return play.Phase() == CPlayScreen::PHASE_PLAY; }));
    CUnit& unit = *harness.Unit(0, hero);
    const platform::Vec3 start = unit.position;
    const platform::Vec3 centre = unit.bounds.center;
    camera.SetLookAt({centre.x, centre.y + 220, centre.z - 140}, centre, camera.fov);
    input->SetCursor(800, 384);
    input->SetButton(1, true);
    Step(0);
    input->SetButton(1, false);
    Step(0);
    ASSERT_EQ(play.Input().ActiveClickMarker(), 0);
    const platform::Vec3 point = play.Input().ClickMarkerPoint();
    EXPECT_EQ(unit.order.kind, OrderKind::Idle);  // nothing moves before the echo

    Step(250);
    std::vector<uint8_t> record;
    ASSERT_TRUE(PollUntil([&] {
        for (const FakePacket& p : server.Received()) {
            if (p.id != PK_GAME_COMMANDS) continue;
            for (size_t at = CommandFrame::kHeaderSize; at + 1 < p.payload.size() && p.payload[at + 1];
                 at += p.payload[at + 1])
                if (p.payload[at] == CMD_UNIT_ORDER)
                    record.assign(p.payload.begin() + static_cast<long>(at),
                                  p.payload.begin() + static_cast<long>(at + p.payload[at + 1]));
        }
        return !record.empty();
    }));
    ASSERT_EQ(record.size(), static_cast<size_t>(GameCommandSize(CMD_UNIT_ORDER)));
    auto i16 = [&](size_t at) { return static_cast<int16_t>(record[at] | record[at + 1] << 8); };
    EXPECT_EQ(record[2], 3);  // move
    EXPECT_EQ(record[3], 1);
    EXPECT_EQ(i16(8), hero);
    EXPECT_EQ(i16(12), TruncateToI16(point.x));
    EXPECT_EQ(i16(14), TruncateToI16(point.z));
    EXPECT_GT(point.x, start.x);

    ASSERT_TRUE(PollUntil([&] { return unit.order.kind == OrderKind::Move; }));
    for (int i = 0; i < 60; ++i) Step(33);
    EXPECT_GT(unit.position.x, start.x + 5.0f);
}

}  // namespace
