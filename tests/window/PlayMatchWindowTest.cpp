// The sample match drawn by the whole client in a real window (under the test
// program's own Xvfb): after the loading screen the play screen shows the
// ground under the fog of war, the local hero with its bar and its aura, the
// hero's row in the status panel and the camera's frame on the minimap. The screen is
// read back and checked in regions with tolerances; QOR_KEEP_SHOTS names a
// folder to keep it in.
#include "tests/window/SampleMatchWindow.h"

#include <cmath>

#include "engine/effects/EffectInstance.h"
#include "engine/effects/EffectResource.h"
#include "screens/game/MiniMap.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayResources.h"
#include "tools/SampleHeroModels.h"
#include "ui/UiButton.h"
#include "world/UnitData.h"
#include "world/Unit.h"
#include "world/WorldObject.h"

using namespace platform;

namespace {

class PlayMatchWindow : public SampleMatchWindow {};

class PlayPortraitWindow : public SampleMatchWindow {
protected:
    PlayPortraitWindow() { heroName = "Night Blade"; }
};

}  // namespace

TEST_F(PlayMatchWindow, TheSampleMatchShowsTheGroundAndTheHeroWithItsBar) {
    ASSERT_EQ(g_pGameDataRegistry->LoadDataBlock(kSampleDataBlock), 1) << ErrorReport().Text();
    ASSERT_TRUE(RunUntil([&] { return loading->Phase() == CLoadingScreen::PHASE_LOADED; }, 20000))
        << ErrorReport().Text();
    // A single-play match starts on the space key.
    Tap(DIK_SPACE);
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<CPlayScreen*>(Current()) != nullptr; }, 2000))
        << ErrorReport().Text();
    auto* play = dynamic_cast<CPlayScreen*>(Current());
    ASSERT_TRUE(RunUntil([&] { return play->Phase() == CPlayScreen::PHASE_PLAY; }, 1000)) << ErrorReport().Text();
    app->Options().showUnitHP = 1;
    // The pointer rests in the middle, where it scrolls nothing.
    input->SetCursor(512, 384);
    // Looking down on the hero from behind, as the match camera does.
    CWorldObject* hero = PlaceHero(Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    play->Camera()->SetLookAt(hero->position + Vec3(0, 260, -220), hero->position, 0.785398f);
    ASSERT_TRUE(RunUntil([&] { return play->Fade().Done() != 0; }, 5000));
    Frames(5);
    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * height);
    Keep(px, width, height, "match.jpg");

    // The ground: left of the hero and above the main panel, which the hero's
    // sight lights, is green grass or the sample's trodden path.
    int ground = 0, samples = 0;
    for (uint32_t y = 400; y < 552; y += 12)
        for (uint32_t x = 120; x < 480; x += 12) {
            const uint32_t p = px[y * width + x];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            ++samples;
            const bool grass = g > r + 20 && g > b + 20, path = r > g && g > b + 20;
            ground += g > 60 && (grass || path);
        }
    EXPECT_GT(ground, samples * 9 / 10) << ground << " of " << samples;

    // The hero's bar at half health: a yellow fill of 28 x 3 pixels above it.
    int fill = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = px[y * width + x];
            fill += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 160 && (p & 0xFF) < 90;
        }
    EXPECT_GT(fill, 28 * 3 / 2);
    EXPECT_LT(fill, 56 * 3 + 60);  // the fill and its label, no more

    // The status panel's first row is the hero: its face stands at the left
    // edge under the top bar, beside the blue player colour.
    int face = 0, colour = 0;
    for (uint32_t y = 70; y < 86; y += 2) {
        for (uint32_t x = 12; x < 32; x += 2) {
            const uint32_t p = px[y * width + x];
            face += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) > 150;
        }
        const uint32_t p = px[y * width + 3];
        colour += (p & 0xFF) > 180 && (p >> 16 & 0xFF) < 120;
    }
    EXPECT_GT(face, 8 * 10 * 9 / 10) << face;
    EXPECT_GT(colour, 8 * 9 / 10) << colour;

    // The minimap frames what the camera sees with a white outline.
    MinimapFrame frame;
    ASSERT_TRUE(play->Hud().MainPanel()->sight.CurrentFrame(&frame));
    ASSERT_GT(frame.right - frame.left, 8);
    auto white = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(width) || y >= static_cast<int32_t>(height)) return false;
        const uint32_t p = px[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        return (p >> 16 & 0xFF) > 220 && (p >> 8 & 0xFF) > 220 && (p & 0xFF) > 220;
    };
    int edge = 0, columns = 0;
    for (int32_t x = frame.left + 2; x < frame.right - 2; ++x, ++columns)
        edge += white(x, frame.top - 1) || white(x, frame.top);
    EXPECT_GT(edge, columns * 9 / 10) << edge << " of " << columns;
    // Around the hero, whose sight lifts the fog, the map's picture shows its
    // grass: the outline stands on it, not on a white square.
    int32_t heroX = 0, heroY = 0;
    ASSERT_TRUE(
        CMiniMap(play->Match().Map().minimapRect()).MapToScreen(hero->position.x, hero->position.z, &heroX, &heroY));
    int grass = 0;
    for (int32_t dx : {-20, -14, 14, 20}) {
        const uint32_t p = px[static_cast<size_t>(heroY) * width + static_cast<size_t>(heroX + dx)];
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        grass += g > r + 30 && g > b + 30;
    }
    EXPECT_EQ(grass, 4) << "the minimap beside the hero is not the map's green";

    // The own hero carries the own player's aura.
    const CResource* aura = g_pPlayResources->selectionMarkers[2];
    ASSERT_NE(aura, nullptr);
    bool carried = false;
    for (const CEffectInstance* fx : hero->ExtraEffects())
        carried |= fx && static_cast<const CResource*>(fx->GetResource()) == aura;
    EXPECT_TRUE(carried);
}

// The main panel's portrait shows the hero in its own colours from the
// match's first frame: the body's crimson, not a dark box.
TEST_F(PlayPortraitWindow, TheMainPanelsPortraitShowsTheHeroInItsOwnColours) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    CPlayMainPanel* panel = play->Hud().MainPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->viewer, nullptr);
    const CWorldObject* hero = app->Match().World().GetObjectById(app->Match().World().localSlot);
    ASSERT_TRUE(hero && hero->record);
    ASSERT_EQ(panel->SelectedIndex(), hero->id);
    Frames(3);
    const uint32_t width = app->BackBufferWidth(), height = app->BackBufferHeight();
    const std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * height);
    Keep(px, width, height, "portrait.jpg");
    // A pixel of the body is the figure's colour in some shade: each channel
    // the same share of the colour's.
    const uint32_t colour = SampleHeroColour(hero->record->flags);
    const float c[3] = {static_cast<float>(colour >> 16 & 0xFF), static_cast<float>(colour >> 8 & 0xFF),
                        static_cast<float>(colour & 0xFF)};
    const UiPoint at = panel->viewer->GetAbsolutePos();
    const UiPoint size = panel->viewer->Size();
    long body = 0;
    for (uint32_t y = static_cast<uint32_t>(at.y); y < static_cast<uint32_t>(at.y + size.y) && y < height; ++y)
        for (uint32_t x = static_cast<uint32_t>(at.x); x < static_cast<uint32_t>(at.x + size.x) && x < width; ++x) {
            const uint32_t p = px[static_cast<size_t>(y) * width + x];
            const float v[3] = {static_cast<float>(p >> 16 & 0xFF), static_cast<float>(p >> 8 & 0xFF),
                                static_cast<float>(p & 0xFF)};
            const float shade = (v[0] * c[0] + v[1] * c[1] + v[2] * c[2]) / (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            bool same = shade > 0.5f;
            for (int i = 0; i < 3 && same; ++i) same = std::abs(v[i] - shade * c[i]) < 20.0f;
            body += same;
        }
    EXPECT_GT(body, 1000) << "of the portrait's " << size.x * size.y << " pixels, in the hero's " << std::hex << colour;
}
