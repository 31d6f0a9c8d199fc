// The top strip loaded from the sample folder's layout over the sample map:
// the slide, the clock, the day bubbles, the count-down cells and the guardians.
#include "screens/game/TopBarPanel.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/resource/ResourceManager.h"
#include "tools/WorldHarness.h"
#include "ui/LayoutResource.h"
#include "ui/UiControls.h"
#include "ui/UiGauge.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/MapScenario.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

// Each test gets a fresh panel bound to machine 0's match; the layout types and UI controls are
// registered before GetResource so the layout file can be read and its controls built, and the
// panel is passed as the layout's argument.
class TopBarPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.ok()) << harness.Error();
        RegisterLayoutResource(*g_pResourceManager);
        RegisterUiControls();
        panel = new CTopBarPanel(*harness.machine(0).match);
        layout = g_pResourceManager->GetResource(CTopBarPanel::kLayout, RES_LAYOUT, panel, 1);
        ASSERT_NE(layout, nullptr) << ErrorReport().Text();
    }
    void TearDown() override {
        // SetUp can stop on a failed assertion before the layout is set, so only a loaded layout
        // is released; the panel is never deleted here, as releasing its layout frees it.
        if (layout) g_pResourceManager->ReleaseResource(layout);
    }
    CWorldObjectManager& World() { return harness.machine(0).map->objects; }
    CMapScenario& Scenario() { return harness.machine(0).map->scenario; }

    CWorldHarness harness;
    CBound<CUiManager> ui;          // the panel's windows
    CTopBarPanel* panel = nullptr;  // owned by its layout
    CResource* layout = nullptr;
};

// Two steps of 0.004 s add up to 0.008 s, under the hundredth, so the strip has not moved; the
// third brings the total to 0.012 s and moves it up one pixel.
TEST_F(TopBarPanelTest, TheSlideWaitsForAHundredthAndLandsOnThirtySixPixels) {
    CUiObject* strip = panel->clock;
    const float top = strip->Position().y;
    panel->StartSlide(true);
    panel->Slide(0.004f);
    panel->Slide(0.004f);
    EXPECT_FLOAT_EQ(strip->Position().y, top);
    panel->Slide(0.004f);
    EXPECT_FLOAT_EQ(strip->Position().y, top - 1.0f);
    // The loop is capped at 100 frames so a slide that never ends fails the next check instead of
    // hanging; the strip must finish 36 pixels up and hidden.
    for (int i = 0; i < 100 && panel->Sliding(); ++i) panel->Slide(0.033f);
    EXPECT_FALSE(panel->Sliding());
    EXPECT_FLOAT_EQ(panel->SlideMoved(), 36.0f);
    EXPECT_FLOAT_EQ(strip->Position().y, top - 36.0f);
    EXPECT_TRUE(strip->HasFlags(UI_HIDDEN));
    // And back down, shown again.
    panel->StartSlide(false);
    for (int i = 0; i < 100 && panel->Sliding(); ++i) panel->Slide(0.05f);
    EXPECT_FLOAT_EQ(strip->Position().y, top);
    EXPECT_FALSE(strip->HasFlags(UI_HIDDEN));
}

// Worked example: 3725.5 s is 3600 + 120 + 5.5, shown as 1 h 2 min 5 s with the half second
// dropped; 60 s already switches to the minutes form.
TEST_F(TopBarPanelTest, TheClockPicksItsTextByTheLargestUnit) {
    const struct {
        float clock;
        std::string text;
    } cases[] = {
        {59.0f, FormatText(GetMessageText(MSG_TIME_SEC), 59)},
        {60.0f, FormatText(GetMessageText(MSG_TIME_MIN_SEC), 1, 0)},
        {3600.0f, FormatText(GetMessageText(MSG_TIME_HOUR_MIN_SEC), 1, 0, 0)},
        {3725.5f, FormatText(GetMessageText(MSG_TIME_HOUR_MIN_SEC), 1, 2, 5)},
    };
    for (const auto& c : cases) {
        World().gameClock = c.clock;
        panel->UpdateClock();
        EXPECT_EQ(panel->clock->GetText(), c.text) << c.clock;
    }
}

// The cases trace phase as whole minutes of the day clock: 125 s gives phase 2 with only the first
// bubble lit, 300 s gives phase 5 with four lit, and 365 s starts a new day at phase 0.
TEST_F(TopBarPanelTest, BubblesLightByTheMinuteAndFadeAtNight) {
    const struct {
        float clock;
        int phase;
        float alphas[5];
    } cases[] = {
        {0.0f, 0, {0, 0, 0, 0, 0}},
        {125.0f, 2, {1, 0, 0, 0, 0}},
        {300.0f, 5, {1, 1, 1, 1, 0}},
        {365.0f, 0, {0, 0, 0, 0, 0}},  // the next day
    };
    for (const auto& c : cases) {
        panel->dayClock = c.clock;
        panel->UpdateDayNight(0.016f);
        EXPECT_EQ(panel->DayPhase(), c.phase) << c.clock;
        for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(panel->bubbles[k]->Colour().a, c.alphas[k]) << c.clock << " " << k;
    }
    panel->dayClock = 300.0f;
    panel->UpdateDayNight(0.016f);
    // At night one second takes a bubble's alpha from 1 to 0.7; ten more seconds bring it to 0,
    // and setting the clock back to 0 leaves it there.
    panel->night = true;
    panel->UpdateDayNight(1.0f);
    EXPECT_NEAR(panel->bubbles[0]->Colour().a, 0.7f, 1e-5f);
    for (int i = 0; i < 10; ++i) panel->UpdateDayNight(1.0f);
    EXPECT_FLOAT_EQ(panel->bubbles[0]->Colour().a, 0.0f);
    panel->dayClock = 0.0f;  // night is one-way
    panel->UpdateDayNight(0.016f);
    EXPECT_FLOAT_EQ(panel->bubbles[0]->Colour().a, 0.0f);
}

// CountdownDigits drops the fraction (12345.7 gives 1 2 3 4 5), turns anything over five digits
// into 9 9 9 9 9 and any negative time into zeros.
TEST_F(TopBarPanelTest, CountdownCellsAndTheirLimit) {
    const std::array<int, 5> expected{1, 2, 3, 4, 5};
    EXPECT_EQ(CTopBarPanel::CountdownDigits(12345.7f), expected);
    EXPECT_EQ(CTopBarPanel::CountdownDigits(123456.0f), (std::array<int, 5>{9, 9, 9, 9, 9}));
    EXPECT_EQ(CTopBarPanel::CountdownDigits(-3.0f), (std::array<int, 5>{0, 0, 0, 0, 0}));

    // The remaining time is lordTime minus gameClock, 12445 - 100 = 12345, so cell i shows digit i
    // + 1.
    Scenario().Lords().lordTime = 12345.0f + 100.0f;
    World().gameClock = 100.0f;
    panel->DrawCountdown();
    for (int i = 0; i < 5; ++i) {
        // Digit d takes u from 0.1 * d to 0.1 * (d + 1): digit 1 spans 0.1 to 0.2, and Uv()[5],
        // the bottom corner's v, stays 1.
        EXPECT_NEAR(panel->digits[i]->Uv()[0], 0.1f * (i + 1), 1e-6f) << i;
        EXPECT_NEAR(panel->digits[i]->Uv()[2], 0.1f * (i + 2), 1e-6f) << i;
        EXPECT_FLOAT_EQ(panel->digits[i]->Uv()[5], 1.0f);
    }
    // Past the guardians' time the cells go.
    World().gameClock = 20000.0f;
    panel->DrawCountdown();
    EXPECT_TRUE(panel->digits[0]->HasFlags(UI_HIDDEN));
}

TEST_F(TopBarPanelTest, TheCountdownAndItsPlateEndAboveTheClock) {
    // The clock's letters start at the top of its box: the count-down above
    // it ends a few rows higher, wherever the two share columns.
    const CUiObject* clock = panel->clock;
    ASSERT_NE(clock, nullptr);
    std::vector<const CUiObject*> above(panel->digits.begin(), panel->digits.end());
    above.push_back(panel->timerDeco);
    for (const CUiObject* o : above) {
        ASSERT_NE(o, nullptr);
        SCOPED_TRACE(o->Name());
        // The two column ranges are half-open, so boxes that only touch at an edge do not count as
        // sharing columns.
        const bool sharesColumns = o->Position().x < clock->Position().x + clock->Size().x &&
                                   clock->Position().x < o->Position().x + o->Size().x;
        if (!sharesColumns) continue;
        // The bottom edge plus two pixels must not pass the clock's top edge.
        EXPECT_LE(o->Position().y + o->Size().y + 2.0f, clock->Position().y);
    }
}

// Side 0 has no guardian (id -1); side 1's Creep is spawned with 400 as its last argument and cut
// to 100 hit points, so its bar reads 100 / 400 = 25 percent.
TEST_F(TopBarPanelTest, AGuardianlessSideStaysAsLoaded) {
    const int32_t lord = harness.SpawnUnit("Creep", {200, 0, 200}, 13, 1, 400);
    harness.Unit(0, lord)->hitPoints = 100.0f;
    LordBlock& lords = Scenario().Lords();
    lords.lordTime = 600.0f;
    lords.entries[0].lordObjectId = -1;
    lords.entries[1].lordObjectId = lord;
    panel->guardianFadeIn = true;
    // The fade-in has to finish before UpdateGuardians is checked; 200 steps of 0.1 s keep a fade
    // that never ends from hanging.
    for (int i = 0; i < 200 && panel->guardianFadeIn; ++i) panel->Animate(0.1f, 0);
    panel->UpdateGuardians();
    const CTopBarPanel::Guardian& light = panel->guardians[0];
    const CTopBarPanel::Guardian& dark = panel->guardians[1];
    EXPECT_TRUE(light.hp->HasFlags(UI_HIDDEN));
    EXPECT_TRUE(light.name->GetText().empty());
    EXPECT_FLOAT_EQ(light.hp->Percent(), 0.0f);
    EXPECT_FALSE(dark.hp->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(dark.name->GetText().empty());
    EXPECT_FLOAT_EQ(dark.hp->Percent(), 25.0f);
    // The shown guardian's god gauge carries its maximum; the empty side has none.
    EXPECT_FLOAT_EQ(dark.godGauge, 400.0f);
    EXPECT_LT(light.godGauge, 0.0f);
    // Render writes the gauge maximum into the shell's text, so the empty side, whose godGauge is
    // negative, is left with empty text.
    panel->Render();
    EXPECT_EQ(dark.shell->GetText(), "400");
    EXPECT_EQ(light.shell->GetText(), "");
    // A maximum of 0 leaves the gauge at 0.
    harness.Unit(0, lord)->stats.final[STAT_MAX_HP] = 0.0f;
    // With a maximum of 0 the percentage comes out as 0 rather than a division by zero.
    panel->UpdateGuardians();
    EXPECT_FLOAT_EQ(dark.hp->Percent(), 0.0f);
}

}  // namespace
