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

#include "engine/core/ErrorReport.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/SampleMap.h"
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
    static bool Drawn(const CWorldObject& o) {
        const std::vector<CSceneObject*>& drawn = g_pSpatialTree->VisibleList();
        return o.IsVisible() && std::find(drawn.begin(), drawn.end(), &o) != drawn.end();
    }
};

}  // namespace

TEST_P(PlaySidesWindow, EachSideSeesItsOwnHeroAndNotTheEnemyThroughTheFog) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    app->Options().showUnitHP = 1;
    Frames(3);
    CWorldObjectManager& world = *g_pWorldObjectManager;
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
    play->RefreshHud();
    Frames(2);
    const Vec3 middle =
        hero->position + Vec3(0, (hero->bounds.boxMax.y - hero->bounds.boxMin.y) * 0.5f * hero->bounds.scale, 0);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(OnScreen(*play->Camera(), middle, &x, &y));
    Click(0, x, y);
    EXPECT_EQ(play->Selection().selected, std::vector<int32_t>{hero->id});
    EXPECT_EQ(play->MainPanel()->SelectedIndex(), hero->id);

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

// The first slot of the Light and of the Darkness, and the Darkness's last.
INSTANTIATE_TEST_SUITE_P(Sides, PlaySidesWindow, ::testing::Values(0, 6, 11));
