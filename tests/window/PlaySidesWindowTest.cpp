// The sample match played from either side, by the whole client in a real
// window (under the test program's own Xvfb): each machine sees through its
// own side's eyes. At the start the player's own hero is drawn with its bar,
// the camera is on it and a click on it selects it; the enemy's altar, far
// off in the fog, shows neither its figure nor its bar. QOR_KEEP_SHOTS names
// a folder to keep the screens in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/AppCursors.h"
#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "platform/Input.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/SampleMap.h"
#include "ui/UiButton.h"
#include "ui/UiGauge.h"
#include "ui/UiStatic.h"
#include "world/CombatObject.h"
#include "world/SpatialTree.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

using namespace platform;

namespace {

class PlaySidesWindow : public SampleMatchWindow, public ::testing::WithParamInterface<int32_t> {
protected:
    PlaySidesWindow() { localSlot = GetParam(); }
    std::vector<uint32_t> Shot(const std::string& name) {
        std::vector<uint32_t> px = Screenshot();
        Keep(px, app->BackBufferWidth(), app->BackBufferHeight(),
             (name + "-slot" + std::to_string(localSlot) + ".jpg").c_str());
        return px;
    }
    bool Drawn(const CWorldObject& o) {
        const std::vector<CSceneObject*>& drawn = app->Match().Tree().VisibleList();
        return o.IsVisible() && std::find(drawn.begin(), drawn.end(), &o) != drawn.end();
    }
};

}  // namespace

TEST_P(PlaySidesWindow, EachSideSeesItsOwnHeroAndNotTheEnemyThroughTheFog) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    app->Options().showUnitHP = 1;
    Frames(3);
    CWorldObjectManager& world = app->Match().World();
    CWorldObject* hero = world.GetObjectById(localSlot);
    ASSERT_NE(hero, nullptr) << "no hero for slot " << localSlot;
    const uint32_t width = app->BackBufferWidth();

    // In view at the start: the camera looks at it, it is drawn and its bar
    // shows in the own unit's yellow.
    const Vec3 target = play->Camera()->target;
    EXPECT_LT(std::hypot(target.x - hero->position.x, target.z - hero->position.z), 8.0f)
        << "camera on " << target.x << " " << target.z << ", hero at " << hero->position.x << " " << hero->position.z;
    EXPECT_TRUE(Drawn(*hero)) << "the own hero is not drawn";
    EXPECT_GT(PlayAreaPixelsNear(Shot("start"), width, 0xFFCC00, 40), 56 * 3 / 2) << "no bar over the own hero";

    // A click on its body selects it.
    play->Selection().selected.clear();
    play->Input().RefreshHud();
    Frames(2);
    const Vec3 middle =
        hero->position + Vec3(0, (hero->bounds.boxMax.y - hero->bounds.boxMin.y) * 0.5f * hero->bounds.scale, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), middle, &x, &y));
    Click(0, x, y);
    EXPECT_EQ(play->Selection().selected, std::vector<int32_t>{hero->id});
    EXPECT_EQ(play->Hud().MainPanel()->SelectedIndex(), hero->id);

    // The enemy's altar stands in its own base, far beyond the hero's sight:
    // the camera brought over it shows no figure and no red bar.
    CWorldObject* altar = world.GetObjectById(kLordAltarIds[localSlot < 6 ? 1 : 0]);
    ASSERT_NE(altar, nullptr);
    ASSERT_NE(altar->team, hero->team);
    play->Camera()->SetLookAt(altar->position + Vec3(0, 260, -220), altar->position, 0.785398f);
    input->SetCursor(512, 300);
    Frames(3);
    EXPECT_FALSE(Drawn(*altar)) << "the enemy's altar shows through the fog";
    EXPECT_EQ(PlayAreaPixelsNear(Shot("enemy-altar"), width, 0xFF0000, 40), 0) << "the enemy's bar shows through the fog";
}

// The own hero falls and waits with nothing shown; back at its base it is the
// player's unit again: selected and shown on the panel without a click, and
// a right click walks it at once.
TEST_P(PlaySidesWindow, TheRevivedHeroIsSelectedAndShownOnThePanelAgain) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    CWorldObjectManager& world = app->Match().World();
    auto* hero = dynamic_cast<CCombatObject*>(world.GetObjectById(localSlot));
    ASSERT_NE(hero, nullptr) << "no hero for slot " << localSlot;
    CPlayMainPanel& panel = *play->Hud().MainPanel();
    ASSERT_EQ(panel.SelectedIndex(), hero->id) << "the match starts with the hero shown";

    ASSERT_NE(app->Match().Commands().Build(UnitKilledView{.victimId = hero->id, .killerId = -1}, 1), nullptr);
    ASSERT_TRUE(RunUntil(
        [&] { return hero->order.kind == OrderKind::Death && hero->order.subKind == OrderSubKind::WaitingForRevival; },
        600))
        << "the hero does not wait for its revival";
    EXPECT_TRUE(play->Selection().selected.empty());
    EXPECT_EQ(panel.SelectedIndex(), -1) << "a fallen hero is not shown";
    // Only the wait is the test's to shorten; the match revives the hero.
    hero->revivalTime = std::min(hero->revivalTime, 0.2f);
    ASSERT_TRUE(RunUntil([&] { return hero->alive != 0 && hero->order.kind != OrderKind::Revive; }, 600))
        << "no revival";
    Frames(2);

    EXPECT_EQ(play->Selection().selected, std::vector<int32_t>{hero->id});
    EXPECT_EQ(panel.SelectedIndex(), hero->id);
    ASSERT_NE(panel.hpGauge, nullptr);
    EXPECT_FALSE(panel.hpGauge->HasFlags(UI_HIDDEN)) << "no hit points on the panel";
    EXPECT_EQ(panel.statics[CPlayMainPanel::ST_HPBAR]->GetText(),
              std::to_string(static_cast<int>(hero->hitPoints)) + "/" +
                  std::to_string(static_cast<int>(hero->GetStat(STAT_MAX_HP))));
    EXPECT_FALSE(panel.skill[0]->HasFlags(UI_HIDDEN)) << "no skills on the panel";

    const Vec3 start = hero->position;
    int32_t x = 0, y = 0;
    // Towards the middle of the map from either base.
    ASSERT_TRUE(OnScreen(*play->Camera(), start + Vec3(start.x < 160 ? 50.0f : -50.0f, 0, 0), &x, &y))
        << "the camera is not on the hero";
    Click(1, x, y);
    ASSERT_TRUE(RunUntil([&] { return std::fabs(hero->position.x - start.x) > 20.0f; }, 600))
        << "the hero stays at " << hero->position.x;
}

// The attack aim (key A) shows on the pointer as long as it lasts, so that
// an aim kept after a refused target does not pass for the normal pointer;
// the right click that ends it brings the normal pointer back, and the next
// one walks the hero.
TEST_P(PlaySidesWindow, TheAttackAimShowsOnThePointerUntilARightClickEndsIt) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    CWorldObject* hero = app->Match().World().GetObjectById(localSlot);
    ASSERT_NE(hero, nullptr);
    auto pointer = [&] {
        const int32_t index = app->Ui().CursorIndex();
        CursorPicture picture;
        EXPECT_TRUE(index >= 0 && LoadCursorPicture(CPlayResources::kCursorIds[static_cast<size_t>(index)], &picture));
        std::vector<bool> shape;
        for (uint32_t pixel : picture.argb) shape.push_back((pixel >> 24) != 0);
        return shape;
    };
    const Vec3 start = hero->position;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), start + Vec3(start.x < 160 ? 50.0f : -50.0f, 0, 0), &x, &y));
    input->SetCursor(x, y);
    Frames(2);
    const std::vector<bool> normal = pointer();

    Tap(DIK_A);
    Frames(2);
    ASSERT_EQ(play->Input().InputMode(), CPlayInput::INPUT_ATTACK);
    EXPECT_NE(pointer(), normal) << "the aim looks like the normal pointer";
    Click(1, x, y);
    EXPECT_EQ(play->Input().InputMode(), CPlayInput::INPUT_NORMAL);
    EXPECT_EQ(pointer(), normal);
    Click(1, x, y);
    ASSERT_TRUE(RunUntil([&] { return std::fabs(hero->position.x - start.x) > 20.0f; }, 600))
        << "the hero stays at " << hero->position.x;
}

// The first slot of the Light and of the Darkness, and the Darkness's last.
INSTANTIATE_TEST_SUITE_P(Sides, PlaySidesWindow, ::testing::Values(0, 6, 11));
