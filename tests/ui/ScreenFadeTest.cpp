#include "tests/ui/UiFixture.h"

#include "ui/NextDue.h"
#include "ui/ScreenFade.h"

TEST(ScreenFade, StartAndAdvanceBoundaries) {
    UiFixture f;
    CScreenFade fade;
    fade.SetUp(0, 0, 1024, 768, nullptr);
    EXPECT_FLOAT_EQ(fade.Vertices()[3].x, 1023.5f);
    EXPECT_FLOAT_EQ(fade.Vertices()[3].y, 767.5f);

    fade.Start({0.2f, 0.4f, 0.6f, 0.5f}, 1, 0.0f);  // rate 0: done at once, drawn in the colour given
    EXPECT_EQ(fade.Done(), 1);
    EXPECT_EQ(fade.Drawn(), 1);
    EXPECT_EQ(fade.Vertices()[0].color, 0x80336699u);

    fade.Start({0, 0, 0, 0}, 1, 2.0f);  // fading away
    EXPECT_EQ(fade.Vertices()[2].color, 0xFF000000u);
    fade.Advance(0.25f);
    EXPECT_FLOAT_EQ(fade.Colour().a, 0.5f);
    EXPECT_EQ(fade.Drawn(), 1);
    fade.Advance(0.26f);
    EXPECT_EQ(fade.Drawn(), 0);
    EXPECT_EQ(fade.Done(), 1);
    f.device.quads.clear();
    fade.Render();
    EXPECT_TRUE(f.device.quads.empty());

    fade.Start({1, 1, 1, 0}, 0, 2.0f);  // covering
    fade.Advance(0.5f);
    EXPECT_EQ(fade.Done(), 1);
    EXPECT_EQ(fade.Drawn(), 1);
    EXPECT_FLOAT_EQ(fade.Colour().a, 1.0f);
    fade.Render();
    ASSERT_EQ(f.device.quads.size(), 1u);
    EXPECT_EQ(f.device.quads[0].colour, 0xFFFFFFFFu);
    uint32_t blend = 1;
    f.device.GetRenderState(platform::RS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, 0u);  // put back after the draw
}

TEST(ScreenFade, ItemLevelTintTable) {
    struct Case {
        int level;
        uint32_t argb;
    } cases[] = {{1, 0xFF0000FFu},  {4, 0xFF0000FFu},  {5, 0xFFFF0000u},  {8, 0xFFFF0000u},  {9, 0xFF00FF00u},
                 {12, 0xFF00FF00u}, {13, 0xFFFF0000u}, {15, 0xFFFF0000u}, {16, 0xFFFFFFFFu}, {40, 0xFFFFFFFFu}};
    for (const Case& c : cases) EXPECT_EQ(PackColor(ItemLevelTint(c.level)), c.argb) << c.level;
}

TEST(ScreenFade, ItemLevelFrame) {
    UiFixture f;
    f.ui.BeginDraw();
    DrawItemLevelFrame(0, true, 0, 100, 100, 32, 32, nullptr);
    EXPECT_TRUE(f.device.quads.empty());
    EXPECT_TRUE(f.font0.drawn.empty());
    DrawItemLevelFrame(12, true, 1, 100, 100, 32, 32, nullptr);
    ASSERT_EQ(f.device.quads.size(), 1u);
    EXPECT_FLOAT_EQ(f.device.quads[0].x, 96.5f);
    EXPECT_FLOAT_EQ(f.device.quads[0].right, 134.5f);
    EXPECT_EQ(f.device.quads[0].colour, 0xFF00FF00u);
    ASSERT_EQ(f.font1.drawn.size(), 1u);
    EXPECT_EQ(f.font1.drawn[0].text, "+12");
    EXPECT_EQ(f.font1.drawn[0].x, 100 + 32 - 21 - 3);
}

// A covering fade's last steps can look alike (its colour is kept in eight
// bits): the frame that ends it may show what the one before showed, and an
// idle loop keeps such a frame and sleeps. The update after the end, where a
// screen acts on Done() (the next screen), must still be due.
TEST(ScreenFade, TheFrameAfterTheEndIsDueEvenWhenTheEndLooksLikeTheStepBefore) {
    UiFixture f;
    CScreenFade fade;
    fade.SetUp(0, 0, 1024, 768, nullptr);
    fade.Start({0, 0, 0, 0}, 0, 1.0f);
    fade.Advance(0.999f);
    const uint32_t before = fade.Vertices()[0].color;
    FrameDue().Clear();
    fade.Advance(0.016f);
    ASSERT_EQ(fade.Done(), 1);
    ASSERT_EQ(fade.Vertices()[0].color, before);
    EXPECT_EQ(FrameDue().Ms(), 0u);
    // Done, it asks for nothing more.
    FrameDue().Clear();
    fade.Advance(0.016f);
    EXPECT_EQ(FrameDue().Ms(), CNextDue::kNothingDue);
}
