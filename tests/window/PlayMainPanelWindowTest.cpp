// The main panel of the sample match and what is drawn at its edge, by the
// whole client in a real window (under the test program's own Xvfb): the glow
// that pulses over every slot holding a skill leaves the slot's icon and its
// key letter to be seen at its brightest, and the tip over the panel while
// the hero waits for its revival shows whole. QOR_KEEP_SHOTS names a folder
// to keep the shots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "screens/game/MatchPresenter.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayScreen.h"
#include "tests/window/SampleMatchWindow.h"
#include "ui/UiButton.h"
#include "world/Unit.h"

namespace {

class PlayMainPanelWindow : public SampleMatchWindow {
protected:
    // The pixels of a slot's rectangle, grown by the two pixels its key tag
    // stands out to the top left, or only its middle, without a fifth of
    // the slot on each side.
    std::vector<uint32_t> SlotPixels(const std::vector<uint32_t>& px, CUiObject& slot, bool middle = false) const {
        const UiPoint at = slot.GetAbsolutePos(), size = slot.Size();
        const int32_t inset = middle ? static_cast<int32_t>(size.x / 5) : -2;
        const uint32_t width = app->BackBufferWidth();
        std::vector<uint32_t> out;
        for (int32_t y = static_cast<int32_t>(at.y) + inset; y < static_cast<int32_t>(at.y + size.y) - std::max(inset, 0); ++y)
            for (int32_t x = static_cast<int32_t>(at.x) + inset; x < static_cast<int32_t>(at.x + size.x) - std::max(inset, 0); ++x) {
                const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                out.push_back(i < px.size() ? px[i] & 0xFFFFFF : 0);
            }
        return out;
    }
};

// Pixels of two pictures of one place whose channels differ by less than a
// blend's rounding and a faint glow.
double ShareAlike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.empty() || a.size() != b.size()) return 0.0;
    size_t alike = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16})
            d = std::max(d, std::abs(static_cast<int>(a[i] >> shift & 0xFF) - static_cast<int>(b[i] >> shift & 0xFF)));
        alike += d < 48;
    }
    return static_cast<double>(alike) / static_cast<double>(a.size());
}

}  // namespace

TEST_F(PlayMainPanelWindow, TheSkillGlowLeavesTheIconsAndKeysReadableAtItsBrightest) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    CUnit* hero = PlaceHeroInView(*play, platform::Vec3(160, 0, 160));
    ASSERT_NE(hero, nullptr);
    ASSERT_FALSE(hero->skills.empty());
    CPlayMainPanel& panel = *play->Hud().MainPanel();
    CUiButton& slot = *panel.skill[0];
    // The glow pulses once about every second; its dimmest and its brightest frames.
    ASSERT_TRUE(RunUntil([&] { return panel.Highlight(0).colour.a <= 0.02f; }, 400));
    const std::vector<uint32_t> dim = Screenshot();
    ASSERT_TRUE(RunUntil([&] { return panel.Highlight(0).colour.a >= 0.98f; }, 400));
    const std::vector<uint32_t> bright = Screenshot();
    Keep(dim, app->BackBufferWidth(), app->BackBufferHeight(), "skill-row-dim.jpg");
    Keep(bright, app->BackBufferWidth(), app->BackBufferHeight(), "skill-row-bright.jpg");
    EXPECT_GT(ShareAlike(SlotPixels(dim, slot, true), SlotPixels(bright, slot, true)), 0.95)
        << "the glow hides the icon at its brightest";
    EXPECT_GT(ShareAlike(SlotPixels(dim, slot), SlotPixels(bright, slot)), 0.6)
        << "the glow hides the slot and its key at its brightest";
    EXPECT_LT(ShareAlike(SlotPixels(dim, slot), SlotPixels(bright, slot)), 1.0) << "no glow";
}

TEST_F(PlayMainPanelWindow, TheRevivalTipShowsWholeAboveThePanel) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    play->Selection().selected.clear();
    play->Presenter().ShowRevivalTip();
    ASSERT_FALSE(play->Presenter().RevivalTip().empty()) << "the sample has no tips";
    const uint32_t width = app->BackBufferWidth();
    // The tip's yellow letters about the panel's top edge.
    auto tipPixels = [&](const char* shot) {
        Frames(3);
        const std::vector<uint32_t> px = Screenshot();
        Keep(px, width, app->BackBufferHeight(), shot);
        long n = 0;
        for (uint32_t y = 520; y < 620; ++y)
            for (uint32_t x = 0; x < width && static_cast<size_t>(y + 1) * width <= px.size(); ++x) {
                const uint32_t p = px[static_cast<size_t>(y) * width + x];
                n += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 90;
            }
        return n;
    };
    const long shown = tipPixels("revival-tip.jpg");
    play->Hud().MainPanel()->AddFlags(UI_HIDDEN);
    const long whole = tipPixels("revival-tip-no-panel.jpg");
    EXPECT_GT(whole, 100);
    EXPECT_GE(shown, whole * 97 / 100) << "the panel hides part of the tip";
}
