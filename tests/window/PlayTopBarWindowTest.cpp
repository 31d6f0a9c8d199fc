// The top bar of the sample practice match, drawn by the whole client in a
// real window (under the test program's own Xvfb): the sun or the moon by the
// hour, and the warning and the count-down before the guardians in readable
// pictures rather than blank boxes. QOR_KEEP_SHOTS names a folder to keep
// the shots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "match/Match.h"
#include "screens/game/PlayScreen.h"
#include "screens/game/TopBarPanel.h"
#include "tests/window/SampleMatchWindow.h"
#include "tools/HudLayouts.h"
#include "tools/SampleMap.h"
#include "world/WorldObjectManager.h"

namespace {

class PlayTopBarWindow : public SampleMatchWindow {
protected:
    // Pixels of a control's rectangle within tolerance of an RGB colour.
    long Near(const std::vector<uint32_t>& px, CUiObject& control, uint32_t rgb, int tolerance) const {
        const UiPoint at = control.GetAbsolutePos(), size = control.Size();
        const uint32_t width = app->BackBufferWidth();
        long n = 0;
        for (int32_t y = static_cast<int32_t>(at.y); y < static_cast<int32_t>(at.y + size.y); ++y)
            for (int32_t x = static_cast<int32_t>(at.x); x < static_cast<int32_t>(at.x + size.x); ++x) {
                const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
                if (x < 0 || y < 0 || i >= px.size()) continue;
                bool near = true;
                for (int shift = 0; shift < 24 && near; shift += 8)
                    near = std::abs(static_cast<int>(px[i] >> shift & 0xFF) - static_cast<int>(rgb >> shift & 0xFF)) <
                           tolerance;
                n += near;
            }
        return n;
    }
    // The match started, drawn at the UI's own size: its top bar, or null
    // (with a test failure).
    CTopBarPanel* StartBar(CPlayScreen** play) {
        *play = StartMatch();
        if (!*play) return nullptr;
        EXPECT_EQ(app->BackBufferWidth(), 1024u);
        EXPECT_NE((*play)->Hud().TopBar(), nullptr);
        return (*play)->Hud().TopBar();
    }
};

}  // namespace

TEST_F(PlayTopBarWindow, TheSunOrTheMoonShowsByTheHour) {
    CPlayScreen* play = nullptr;
    CTopBarPanel* bar = StartBar(&play);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(play->Match().DayNight().Day());
    const uint32_t day = kDayInk & 0xFFFFFF, night = kNightInk & 0xFFFFFF;
    std::vector<uint32_t> px = Shot("topbar-day.jpg");
    EXPECT_GT(Near(px, *bar->day, day, 40), 100) << "no sun by day";
    EXPECT_LT(Near(px, *bar->day, night, 40), 10) << "the moon shows by day";

    // The match turns on its record, as the machine with authority sends it.
    ASSERT_NE(play->Match().Commands().Build(PlayerEventView{.kind = CMatchDayNight::kEventKind}, 1), nullptr);
    px = Shot("topbar-night.jpg");
    ASSERT_FALSE(play->Match().DayNight().Day()) << "the record did not run";
    EXPECT_GT(Near(px, *bar->nightLabel, night, 40), 40) << "no moon by night";
    EXPECT_LT(Near(px, *bar->nightLabel, day, 40), 10) << "the sun shows by night";
}

TEST_F(PlayTopBarWindow, TheWarningAndTheCountDownBeforeTheGuardiansRead) {
    CPlayScreen* play = nullptr;
    CTopBarPanel* bar = StartBar(&play);
    ASSERT_NE(bar, nullptr);
    // Three minutes before the guardians the warning comes, and once it has
    // faded the count-down stands in its place.
    app->Match().World().gameClock = kSampleLordTime - 181.0f;
    ASSERT_TRUE(RunUntil([&] { return bar->warningSwitch; }, 600)) << "no warning";
    std::vector<uint32_t> px = Shot("topbar-warning.jpg");
    CUiStatic& warning = *bar->warnings[0];
    EXPECT_GT(Near(px, warning, kWarningInk & 0xFFFFFF, 40), 200) << "the warning has no words";
    EXPECT_LT(Near(px, warning, 0xFFFFFF, 30), 100) << "the warning is a pale empty bar";

    ASSERT_TRUE(RunUntil([&] { return bar->CountdownOn(); }, 6000)) << "no count-down";
    px = Shot("topbar-countdown.jpg");
    long white = 0, ink = 0, ground = 0;
    for (CUiStatic* digit : bar->digits) {
        white += Near(px, *digit, 0xFFFFFF, 30);
        ink += Near(px, *digit, kTimerInk & 0xFFFFFF, 40);
        ground += Near(px, *digit, kTimerGround & 0xFFFFFF, 20);
    }
    EXPECT_LT(white, 20) << "the count-down's digits are blank white boxes";
    EXPECT_GT(ink, 5 * 20) << "the digits show no figures";
    EXPECT_GT(ground, 5 * 100);
    EXPECT_LT(Near(px, *bar->timerDeco, 0xFFFFFF, 30), 20) << "the count-down's plate is a white box";
}

TEST_F(PlayTopBarWindow, TheGuardiansLevelsReadOnTheirBoxes) {
    CPlayScreen* play = nullptr;
    CTopBarPanel* bar = StartBar(&play);
    ASSERT_NE(bar, nullptr);
    app->Match().World().gameClock = kSampleLordTime - 1.0f;
    // The guardians come and their controls fade in over some seconds.
    ASSERT_TRUE(RunUntil([&] { return bar->guardians[0].shell->Colour().a >= 1.0f; }, 3000)) << "no guardians";
    const std::vector<uint32_t> px = Shot("topbar-guardians.jpg");
    for (const CTopBarPanel::Guardian& g : bar->guardians) {
        SCOPED_TRACE(g.level->GetText());
        ASSERT_FALSE(g.level->GetText().empty());
        const long area = static_cast<long>(g.level->Size().x * g.level->Size().y);
        const long white = Near(px, *g.level, 0xFFFFFF, 60);
        EXPECT_LT(white, area / 2) << "the level box is a blank white square";
        EXPECT_GT(Near(px, *g.level, 0xB0B0B0, 0x50), 3) << "the level shows no figure";
        EXPECT_GT(Near(px, *g.level, 0x1A1A24, 40), area / 3) << "the level stands on no dark plate";
        EXPECT_LT(Near(px, *g.shell, 0xFFFFFF, 60), 20) << "the gauge's shell is a white bar";
    }
}
