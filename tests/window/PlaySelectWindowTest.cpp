// Selecting the hero with the left button in the sample match, in a real
// window (under the test program's own Xvfb): a click where the hero shows
// and a drag box around it both select it, and the main panel shows it; the
// box shows while it is dragged; the hovered hero's label names it above it,
// and below the top bar when the hero stands at the top of the view.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "platform/Input.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/TopBarPanel.h"
#include "screens/game/UnitTooltipWindow.h"
#include "tests/window/SampleMatchWindow.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

class PlaySelectWindow : public SampleMatchWindow {
protected:
    // The match with the hero placed in the open, seen, the camera on it and
    // nothing selected; where the middle of the hero's body shows.
    CUnit* Ready(CPlayScreen** play, int32_t* x, int32_t* y) {
        *play = StartMatch();
        if (!*play) return nullptr;
        CUnit* hero = PlaceHero(Vec3(160, 0, 160));
        if (!hero) return nullptr;
        (*play)->Camera()->SetLookAt(hero->position + Vec3(0, 260, -220), hero->position, 0.785398f);
        (*play)->Selection().selected.clear();
        (*play)->Input().RefreshHud();
        Frames(3);
        // Halfway up the box: the click lands on the body, not on the ground by its feet.
        const Vec3 middle =
            hero->position + Vec3(0, (hero->bounds.boxMax.y - hero->bounds.boxMin.y) * 0.5f * hero->bounds.scale, 0);
        if (!OnScreen(*(*play)->Camera(), middle, x, y)) return nullptr;
        return hero;
    }
    void ExpectSelected(CPlayScreen& play, const CUnit& hero) {
        const std::vector<int32_t>& selected = play.Selection().selected;
        EXPECT_NE(std::find(selected.begin(), selected.end(), hero.id), selected.end())
            << selected.size() << " selected";
        EXPECT_EQ(play.Selection().focus, hero.id);
        EXPECT_EQ(play.Hud().MainPanel()->SelectedIndex(), hero.id);
    }
};

}  // namespace

TEST_F(PlaySelectWindow, ALeftClickOnTheHeroSelectsIt) {
    CPlayScreen* play = nullptr;
    int32_t x = 0, y = 0;
    CUnit* hero = Ready(&play, &x, &y);
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    ASSERT_TRUE(play->Selection().selected.empty());

    Click(0, x, y);
    ExpectSelected(*play, *hero);
}

TEST_F(PlaySelectWindow, ADragBoxAroundTheHeroSelectsIt) {
    CPlayScreen* play = nullptr;
    int32_t x = 0, y = 0;
    CUnit* hero = Ready(&play, &x, &y);
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    ASSERT_TRUE(play->Selection().selected.empty());

    // From open ground above and to the left of the hero to below and to its right.
    input->SetCursor(x - 80, y - 80);
    Frames(2);
    input->SetButton(0, true);
    Frames(1);
    for (int step = 1; step <= 4; ++step) {
        input->SetCursor(x - 80 + step * 40, y - 80 + step * 40);
        Frames(1);
    }
    // While the button is down the box shows as a green outline.
    const uint32_t width = app->BackBufferWidth();
    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * app->BackBufferHeight());
    auto green = [&](int32_t at, int32_t row) {
        const uint32_t p = px[static_cast<size_t>(row) * width + static_cast<size_t>(at)];
        return (p >> 8 & 0xFF) > 200 && (p >> 16 & 0xFF) < 90 && (p & 0xFF) < 90;
    };
    int top = 0, columns = 0;
    for (int32_t at = x - 76; at < x + 76; ++at, ++columns) top += green(at, y - 81) || green(at, y - 80);
    EXPECT_GT(top, columns * 9 / 10) << top << " of " << columns;
    input->SetButton(0, false);
    Frames(2);
    ExpectSelected(*play, *hero);
}

// The label over the hovered hero names it and stands just above it, where
// the pointer is, not off at a corner of the screen.
TEST_F(PlaySelectWindow, TheLabelOfTheHoveredHeroNamesItAboveIt) {
    CPlayScreen* play = nullptr;
    int32_t x = 0, y = 0;
    CUnit* hero = Ready(&play, &x, &y);
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    input->SetCursor(x, y);
    Frames(4);
    ASSERT_EQ(play->Renderer().HoveredObject(), hero->id);
    CUnitTooltipWindow* label = play->Input().UnitTooltip();
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->ObjectId(), hero->id);
    ASSERT_FALSE(hero->record->name.empty());
    EXPECT_NE(label->Label().find(hero->record->name), std::string::npos) << label->Label();
    EXPECT_FALSE(label->HasFlags(UI_HIDDEN | UI_NOT_DRAWN));
    // Its middle over the pointer's column, its foot above the pointer.
    const UiPoint at = label->GetAbsolutePos();
    EXPECT_NEAR(at.x + label->Size().x / 2, static_cast<float>(x), 60.0f);
    EXPECT_LT(at.y + label->Size().y, static_cast<float>(y));
    EXPECT_GT(at.y, static_cast<float>(y) - 250.0f);
}

// A hero at the top of the view: its label, which would stand above the
// screen's edge, keeps below the top bar instead of being drawn under it.
TEST_F(PlaySelectWindow, TheLabelOfAHeroAtTheTopOfTheViewStandsBelowTheTopBar) {
    CPlayScreen* play = nullptr;
    int32_t x = 0, y = 0;
    CUnit* hero = Ready(&play, &x, &y);
    ASSERT_NE(hero, nullptr) << ErrorReport().Text();
    CTopBarPanel* bar = play->Hud().TopBar();
    ASSERT_NE(bar, nullptr);
    const float barFoot = bar->Bottom();
    ASSERT_GT(barFoot, 20.0f) << "the top bar's strip shows";
    // The pointer goes low on its body: seen from afar, the ray through its
    // middle meets the ground behind it. The hero may step towards a foe
    // meanwhile: the point is taken where it stands.
    auto low = [&] {
        return hero->position +
               Vec3(0, (hero->bounds.boxMax.y - hero->bounds.boxMin.y) * 0.15f * hero->bounds.scale, 0);
    };
    // The camera looks nearer until the hero stands just under the strip.
    bool placed = false;
    for (float behind = 0; behind < 600 && !placed; behind += 10) {
        const Vec3 target = hero->position - Vec3(0, 0, behind);
        play->Camera()->SetLookAt(target + Vec3(0, 260, -220), target, 0.785398f);
        Frames(1);
        placed = OnScreen(*play->Camera(), low(), &x, &y) && y > barFoot + 60 && y < barFoot + 90;
    }
    ASSERT_TRUE(placed) << "the hero never stood just under the top bar";
    for (int tries = 0; tries < 10 && play->Renderer().HoveredObject() != hero->id; ++tries) {
        ASSERT_TRUE(OnScreen(*play->Camera(), low(), &x, &y));
        input->SetCursor(x, y);
        Frames(2);
    }
    ASSERT_EQ(play->Renderer().HoveredObject(), hero->id);
    CUnitTooltipWindow* label = play->Input().UnitTooltip();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->HasFlags(UI_HIDDEN | UI_NOT_DRAWN));
    const UiPoint at = label->GetAbsolutePos();
    EXPECT_GE(at.y, barFoot) << "the label stands under the top bar";
    EXPECT_NEAR(at.x + label->Size().x / 2, static_cast<float>(x), 60.0f);
    // Its frame shows as drawn: the same colour at its top edge as at its
    // foot, where no bar is over it.
    const uint32_t width = app->BackBufferWidth();
    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * app->BackBufferHeight());
    auto pixel = [&](float px_, float py) {
        return px[static_cast<size_t>(py) * width + static_cast<size_t>(px_)] & 0xFFFFFF;
    };
    const float middleX = at.x + label->Size().x / 2;
    EXPECT_EQ(pixel(middleX, at.y + 1), pixel(middleX, at.y + label->Size().y - 2))
        << "the label's frame is dimmed at its top";
}
