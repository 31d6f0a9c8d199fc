/*
 * Checks that the game data registry lives exactly as long as the application: bound once the
 * client starts, still bound but emptied after Cleanup, and unbound only when the application is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "tests/app/AppFixture.h"
#include "tools/SampleGameData.h"
#include "world/GameDataRegistry.h"

namespace {

class AppGameData : public AppFixture {
protected:
    ScreenLog log;
};

TEST_F(AppGameData, TheApplicationOwnsTheRegistryAndItsCleanUpClearsIt) {
    MakeApp();
    // The scripted result 2 finishes the first screen at its first update, so RunMessageLoop
    // returns instead of running on.
    app->SetFirstScreenMaker([this](IScreenHost& host) { return new CScriptedScreen(host, "A", &log, {2}); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    ASSERT_TRUE(g_pGameDataRegistry.IsBound());
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    EXPECT_GT(g_pGameDataRegistry->Records(CAT_UNIT).Size(), 0u);
    EXPECT_EQ(app->RunMessageLoop(), 1);
    app->Cleanup();
    ASSERT_TRUE(g_pGameDataRegistry.IsBound());
    EXPECT_EQ(g_pGameDataRegistry->Records(CAT_UNIT).Size(), 0u);
    app.reset();
    EXPECT_FALSE(g_pGameDataRegistry.IsBound());
}

}  // namespace
