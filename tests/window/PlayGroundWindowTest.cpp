// What lies and stands on the ground of the sample match, drawn by the whole
// client in a real window (under the test program's own Xvfb): items dropped
// on the ground show figures of what they are, a red potion and a blue
// elixir, no green column like the trees; the tutorial's Knight stands as
// tall as a hero. QOR_KEEP_SHOTS names a folder to keep the shots.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/SampleHeroModels.h"
#include "tools/SampleItemModels.h"
#include "world/ItemObject.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {

class PlayGroundWindow : public SampleMatchWindow {
protected:
    // Pixels of the play area near a colour, lit or in shade: the figures
    // are lit by the map's sun, so their faces come in more than one shade.
    long Shades(const std::vector<uint32_t>& px, uint32_t argb) const {
        long n = 0;
        for (float keep : {1.0f, 0.8f, 0.6f}) {
            uint32_t rgb = 0;
            for (int shift : {0, 8, 16})
                rgb |= static_cast<uint32_t>(static_cast<float>(argb >> shift & 0xFF) * keep) << shift;
            n += PlayAreaPixelsNear(px, app->BackBufferWidth(), rgb, 24);
        }
        return n;
    }
};

}  // namespace

TEST_F(PlayGroundWindow, DroppedItemsShowWhatTheyAreAndTheKnightIsAHero) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    const platform::Vec3 at(160, 0, 160);
    CUnit* knight = PlaceHeroInView(*play, at);
    ASSERT_NE(knight, nullptr);
    // A hero's figure fills some hundreds of pixels at the match's distance;
    // the generic column a tenth of that.
    const std::vector<uint32_t> before = Shot("ground-knight.jpg");
    EXPECT_GT(Shades(before, SampleHeroColour(knight->unitFlags)), 400) << "the Knight is no hero's figure";
    const long redBefore = Shades(before, kPotionColour), blueBefore = Shades(before, kElixirColour);

    CWorldObjectManager& world = app->Match().World();
    ASSERT_NE(PlaceDroppedItem(world, 1, NameHash("Potion"), at + platform::Vec3(-20, 0, 0), 9000), nullptr)
        << ErrorReport().Text();
    ASSERT_NE(PlaceDroppedItem(world, 1, NameHash("Elixir"), at + platform::Vec3(20, 0, 0), 9001), nullptr)
        << ErrorReport().Text();
    const std::vector<uint32_t> after = Shot("ground-items.jpg");
    EXPECT_GT(Shades(after, kPotionColour) - redBefore, 60) << "no red potion on the ground";
    EXPECT_GT(Shades(after, kElixirColour) - blueBefore, 60) << "no blue elixir on the ground";
}
