// Print Screen in a match whose screenshot folder is a full file system: no
// picture is left behind, not even an empty one, and the player reads why in
// the match's notice, the match going on under it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "platform/File.h"
#include "platform/Input.h"
#include "screens/game/PlayScreen.h"
#include "tests/fixtures/FullFileSystem.h"
#include "tests/screens/lobby/LobbyFlow.h"
#include "tests/screens/lobby/MatchOnSpace.h"
#include "tools/SampleMap.h"
#include "world/WorldObjectManager.h"

namespace {

// A single-play match on the sample map, with the local player in slot 0 as a Knight, reached
// through its loading screen.
class MatchScreenshot : public MatchOnSpace<LobbyFixture> {
protected:
    // The match settings are written before the loading screen is built on the same match.
    CScreen* MakeFirstScreen(IScreenHost& host) override {
        CWorldObjectManager& world = app->Match().World();
        world.online = 0;
        world.gameMode = GameMode::SinglePlay;
        world.SetLocalSlot(0);
        Session().mapFile = kSampleMap;
        Session().nickname = "Player";
        Session().slots[0].heroId = NameHash("Knight");
        return new CLoadingScreen(host, app->Match());
    }
};

TEST_F(MatchScreenshot, OnAFullDiskLeavesNoFileAndTellsThePlayerInTheMatch) {
    // LoadDataBlock returns 1 when the sample data block has loaded, and the match needs it before
    // it can play.
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    CPlayScreen* play = PlayOnSpace();
    ASSERT_NE(play, nullptr);
    Frames(2);
    const std::string folder = app->ScreenshotFolder();
    ASSERT_TRUE(platform::FolderExists(folder));
    // The lambda runs with the folder's host path on a full file system. It gathers every failed
    // check as text, so an empty string means all checks held, and that text comes back as
    // run.failures.
    const FullFileSystemRun run = RunOnFullFileSystem(platform::HostPath(folder), [&] {
        std::ostringstream failures;
        // Counting the notices before the key lets the test require exactly one new notice.
        const size_t before = play->Presenter().EventNotices().size();
        // DIK_SYSRQ is the Print Screen key.
        Tap(platform::DIK_SYSRQ);
        if (CurrentAs<CPlayScreen>() != play) failures << "the match did not go on; ";
        const std::string told = ErrorReport().Text();
        if (told.find("QOR_") == std::string::npos || told.find("No space left on device") == std::string::npos)
            failures << "the report says: " << told << "; ";
        if (play->Presenter().EventNotices().size() != before + 1) {
            failures << play->Presenter().EventNotices().size() - before << " notices; ";
        } else if (play->Presenter().EventNotices().back().first != told) {
            failures << "the notice says: " << play->Presenter().EventNotices().back().first << "; ";
        }
        // Only "filler" may remain, so any other entry fails, even one of 0 bytes.
        for (const platform::FolderEntry& e : platform::ListFolder(folder))
            if (e.name != "filler") failures << "left: " << e.name << " (" << e.size << " bytes); ";
        return failures.str();
    });
    // A non-empty skipped reason means no small full file system was available, so the test is
    // skipped rather than failed.
    if (!run.skipped.empty()) GTEST_SKIP() << "no small full file system here: " << run.skipped;
    EXPECT_EQ(run.failures, "");
}

}  // namespace
