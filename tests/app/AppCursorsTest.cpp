// The program's own cursors: every entry of the play resources' cursor list
// has a picture, and the running client shows them through its window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/AppCursors.h"
#include "engine/resource/ResourceManager.h"
#include "screens/game/PlayResources.h"
#include "tests/app/AppFixture.h"

namespace {

TEST(AppCursors, EveryListedCursorHasAPictureWithItsHotSpotInside) {
    for (uint32_t id : CPlayResources::kCursorIds) {
        CursorPicture picture;
        if (id == 0) {
            EXPECT_FALSE(LoadCursorPicture(id, &picture));
            continue;
        }
        ASSERT_TRUE(LoadCursorPicture(id, &picture)) << id;
        ASSERT_EQ(picture.argb.size(), static_cast<size_t>(picture.width * picture.height)) << id;
        EXPECT_LT(picture.hotX, picture.width);
        EXPECT_LT(picture.hotY, picture.height);
        size_t opaque = 0;
        for (uint32_t pixel : picture.argb) opaque += (pixel >> 24) == 0xFF;
        EXPECT_GT(opaque, picture.argb.size() / 4) << id;
    }
    // The normal pointer and the wait cursor look different.
    CursorPicture normal, busy;
    ASSERT_TRUE(LoadCursorPicture(CPlayResources::kCursorIds[0], &normal));
    ASSERT_TRUE(LoadCursorPicture(CPlayResources::kCursorIds[26], &busy));
    EXPECT_NE(normal.argb, busy.argb);
}

// The pointer of an aiming mode has a shape of its own: a right click ends the
// aim, where with the normal pointer it walks.
TEST(AppCursors, TheAimingPointersAreShapedUnlikeTheNormalOne) {
    auto shape = [](size_t index) {
        CursorPicture picture;
        EXPECT_TRUE(LoadCursorPicture(CPlayResources::kCursorIds[index], &picture)) << index;
        std::vector<bool> opaque;
        for (uint32_t pixel : picture.argb) opaque.push_back((pixel >> 24) != 0);
        return std::make_pair(picture.width, opaque);
    };
    struct Aim {
        const char* mode;
        size_t cursor;
    };
    for (const Aim aim : {Aim{"attack", 15}, Aim{"patrol", 24}, Aim{"move", 25}})
        EXPECT_NE(shape(aim.cursor), shape(13)) << aim.mode;
}

class AppCursorsOnTheWindow : public AppFixture {};

TEST_F(AppCursorsOnTheWindow, TheStartUpLoadsTheListAndASelectedCursorShowsItsPicture) {
    MakeApp();
    ASSERT_EQ(app->CreateApp(), 1);
    // The start-up screen loads the play resources; the cursors come with
    // them. The job runs by the wall clock, the frames as fast as they go.
    app->RenderStep();
    g_pResourceManager->WaitLoaderThread(CResourceManager::kInfinite);
    for (int i = 0; i < 600 && app->Ui().CursorCount() < CPlayResources::kCursorIds.size(); ++i) app->RenderStep();
    ASSERT_EQ(app->Ui().CursorCount(), CPlayResources::kCursorIds.size());
    app->Ui().SetCursor(26);
    ASSERT_TRUE(PointerVisible());
    CursorPicture busy;
    ASSERT_TRUE(LoadCursorPicture(CPlayResources::kCursorIds[26], &busy));
    EXPECT_EQ(window->SelectedCursor()->argb, busy.argb);
    app->Ui().SetCursor(-1);
    EXPECT_FALSE(PointerVisible());
}

}  // namespace
