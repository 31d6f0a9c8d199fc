// Selecting the hero with the left button in the sample match, in a real
// window (under the test program's own Xvfb): a click where the hero shows
// and a drag box around it both select it, and the main panel shows it; the
// box shows while it is dragged; the hovered hero's label names it above it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "platform/Input.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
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
