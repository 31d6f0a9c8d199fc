// The play screen's HUD strips in a running match: the status panel and the
// top bar loaded with the screen, the top bar's menu buttons, the day and
// night that the ambient light and the top bar's bubbles follow, and the
// guardians that fade in at the top when they come.
#include <gtest/gtest.h>

#include "engine/render/DayNightAmbient.h"
#include "engine/render/RenderStateCache.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/HeldTexture.h"
#include "screens/game/PlayHelpWindow.h"
#include "screens/game/StatusPanel.h"
#include "screens/game/TopBarPanel.h"
#include "screens/game/UnitInfoWindow.h"
#include "ui/UiGauge.h"
#include "world/MapScenario.h"
#include "world/Unit.h"
#include "world/WorldObject.h"
#include "tests/screens/game/PlayScreenFixture.h"
#include "ui/UiStatic.h"

namespace {

// Notes the texture and the top-left corner of every quad the UI draws.
class QuadDevice : public platform::CGfxRecordingDevice {
public:
    struct Quad {
        const platform::CGfxTexture* texture;
        float x, y;
    };
    std::vector<Quad> quads;

protected:
    platform::GfxResult DoDraw(const platform::GfxDrawCall& call) override {
        if (call.vertices && call.stride == sizeof(UiVertex)) {
            const auto* v = static_cast<const UiVertex*>(call.vertices);
            quads.push_back({GetTexture(0), v[0].x + 0.5f, v[0].y + 0.5f});
        }
        return CGfxRecordingDevice::DoDraw(call);
    }
};

class PlayHudPanelsTest : public PlayScreenTest {
protected:
    CPlayScreen& Started() {
        CPlayScreen& play = Make(GameMode::SinglePlay);
        Step();
        return play;
    }
    // Frames of one second until the ambient has run that long.
    void RunSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) Step(1000);
    }
};

TEST_F(PlayHudPanelsTest, ThePanelsComeWithTheScreenAndAnswerTheirButtons) {
    CPlayScreen& play = Started();
    CStatusPanel* status = play.Hud().StatusPanel();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->allies[0].hero, hero);
    // A click on the own face shows the hero in the unit window.
    ASSERT_NE(play.Input().UnitInfo(), nullptr);
    status->OnLButtonClick(status->allies[0].face);
    EXPECT_EQ(play.Input().UnitInfo()->Shown(), hero);

    // The six menu buttons ask, in order, for the menu, the shop, the
    // combination list, the options, the help and the rank board.
    CTopBarPanel* top = play.Hud().TopBar();
    ASSERT_NE(top, nullptr);
    const int requests[CTopBarPanel::kMenuButtons] = {
        CPlayInput::UI_REQUEST_MENU,    CPlayInput::UI_REQUEST_SHOP, CPlayInput::UI_REQUEST_COMBINATION,
        CPlayInput::UI_REQUEST_OPTIONS, CPlayInput::UI_REQUEST_HELP, CPlayInput::UI_REQUEST_INSERT,
    };
    for (int i = 0; i < CTopBarPanel::kMenuButtons; ++i) {
        play.Input().ClearUiRequests();
        top->OnLButtonClick(top->menuButtons[static_cast<size_t>(i)]);
        for (int r = 0; r < CPlayInput::UI_REQUEST_COUNT; ++r)
            EXPECT_EQ(play.Input().UiRequested(r), r == requests[i]) << "button " << i + 1 << " request " << r;
    }
    // The help button's request opens the help at the next frame.
    play.Input().ClearUiRequests();
    ASSERT_NE(play.Hud().HelpWindow(), nullptr);
    ASSERT_TRUE(play.Hud().HelpWindow()->HasFlags(UI_HIDDEN));
    top->OnLButtonClick(top->menuButtons[4]);
    Step();
    EXPECT_FALSE(play.Hud().HelpWindow()->HasFlags(UI_HIDDEN));
}

TEST_F(PlayHudPanelsTest, TheDayRunsSixMinutesThenTheLightFadesToTheNight) {
    CPlayScreen& play = Started();
    // The guardians stay away: their fight would end the match before the night.
    harness.machine(0).map->scenario.Lords().lordTime = 600.0f;
    CDayNightAmbient& ambient = play.Renderer().DayNight();
    EXPECT_TRUE(play.Match().DayNight().Day());
    EXPECT_FLOAT_EQ(ambient.period, CMatchDayNight::kPeriod);
    EXPECT_EQ(ambient.current.x, ambient.setA.x);

    RunSeconds(125);
    CTopBarPanel& top = *play.Hud().TopBar();
    EXPECT_EQ(top.DayPhase(), 2);
    EXPECT_FLOAT_EQ(top.bubbles[0]->Colour().a, 1.0f);
    EXPECT_FLOAT_EQ(top.bubbles[1]->Colour().a, 0.0f);

    RunSeconds(236);
    EXPECT_FALSE(play.Match().DayNight().Day());
    EXPECT_EQ(ambient.towardsA, 0u);
    // The fade starts from the day's colour and lands on the night's in 1.5 s.
    EXPECT_GT(ambient.current.x, ambient.setB.x);
    RunSeconds(2);
    EXPECT_FLOAT_EQ(ambient.current.x, ambient.setB.x);
    EXPECT_FLOAT_EQ(ambient.current.z, ambient.setB.z);
    // At night the bubbles fade away.
    RunSeconds(5);
    for (CUiStatic* bubble : top.bubbles) EXPECT_FLOAT_EQ(bubble->Colour().a, 0.0f);
}

}  // namespace

TEST_F(PlayHudPanelsTest, TheGuardiansFadeInAtTheTopWhenTheirTimeComes) {
    CPlayScreen& play = Started();
    CTopBarPanel* top = play.Hud().TopBar();
    ASSERT_NE(top, nullptr);
    CMapScenario& scenario = harness.machine(0).map->scenario;
    scenario.Lords().lordTime = 600.0f;
    for (const CTopBarPanel::Guardian& g : top->guardians) ASSERT_TRUE(g.face->HasFlags(UI_HIDDEN));
    // The record that brings the guardians, as the deciding machine answers it.
    ASSERT_NE(Commands().Build(GameEventView{.kind = 6, .value1 = 1, .value2 = 1}, 0), nullptr);
    Step();
    EXPECT_TRUE(top->guardianFadeIn);
    for (int i = 0; i < 200 && top->guardianFadeIn; ++i) Step(100);
    EXPECT_FALSE(top->guardianFadeIn);
    int shown = 0;
    for (size_t t = 0; t < top->guardians.size(); ++t) {
        const int32_t id = scenario.Lords().entries[t].lordObjectId;
        CWorldObject* lord = id >= 0 ? World().GetObjectById(id) : nullptr;
        if (!lord) continue;
        ++shown;
        const CTopBarPanel::Guardian& g = top->guardians[t];
        SCOPED_TRACE(t);
        EXPECT_FALSE(g.face->HasFlags(UI_HIDDEN));
        EXPECT_FALSE(g.hp->HasFlags(UI_HIDDEN));
        EXPECT_FALSE(g.name->GetText().empty());
        // The gauge wears the guardian's health colour.
        EXPECT_FLOAT_EQ(g.hp->Colour().r, lord->healthBarColor.x);
        EXPECT_FLOAT_EQ(g.hp->Colour().g, lord->healthBarColor.y);
    }
    EXPECT_GT(shown, 0);
}

namespace {

TEST_F(PlayHudPanelsTest, APlayersHeroCarriesItsBonusLevelInTheUnitWindowsCorner) {
    QuadDevice device;
    CBound<CRenderStateCache> states;
    states.SetDevice(&device);
    host.ui.SetDevice(&device);
    HeldTexture levelFive(&device, 24, 16);
    playResources.levelIcons[4] = &levelFive;
    CPlayScreen& play = Started();
    CUnitInfoWindow* info = play.Input().UnitInfo();
    ASSERT_NE(info, nullptr);
    CWorldObject* own = World().GetObjectById(hero);
    ASSERT_NE(own, nullptr);
    own->unitFlags |= UF_HERO;
    const int32_t stranger = harness.SpawnUnit("Creep", {140, 0, 100}, 12, 1);
    World().GetObjectById(stranger)->unitFlags |= UF_HERO;
    const struct {
        int32_t object, bonus;
        bool drawn;
    } cases[] = {{hero, 5, true}, {hero, 0, false}, {stranger, 5, false}};
    for (const auto& c : cases) {
        session.slots[0].bonusLevel = c.bonus;
        info->ShowObject(c.object);
        ASSERT_EQ(info->Shown(), c.object);
        device.quads.clear();
        // As the UI manager draws its windows.
        host.ui.BeginDraw();
        info->Render();
        host.ui.EndDraw();
        const UiPoint at = info->GetAbsolutePos();
        bool drawn = false;
        for (const auto& q : device.quads)
            drawn = drawn || (q.texture == levelFive.Texture() && q.x == at.x && q.y == at.y);
        EXPECT_EQ(drawn, c.drawn) << "object " << c.object << " bonus " << c.bonus;
    }
    playResources.levelIcons[4] = nullptr;
    host.ui.SetDevice(nullptr);
}

}  // namespace
