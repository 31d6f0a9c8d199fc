/*
 * Exercises UI buttons, check buttons and statics by feeding scripted input one frame at a time,
 * then checking what ProcessInput returns, the flags, counted sounds, caption draw positions and
 * animation frames. Listening swaps sound playback for counters. ButtonBench owns the fixture, the
 * input and the button, declared in that order, so the UI exists before the button is created in
 * it and outlives it. Static labels are built directly on a fixture in each case.
 */
#include <cmath>

#include "tests/ui/UiFixture.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiStatic.h"

namespace {

// Counts the sounds instead of playing them.
template <class Base>
class Listening : public Base {
public:
    int hovers = 0, clicks = 0;

protected:
    // Any sound other than the hover sound counts as a click.
    void PlaySound(typename Base::Sound which) override { (which == Base::SOUND_HOVER ? hovers : clicks)++; }
};

// A button at (10, 10) 50 x 20 under a pointer-over window, fed one frame at a time.
template <class Button>
struct ButtonBench {
    // The colour is fully opaque; the transparency test lowers the alpha afterwards.
    ButtonBench() {
        button.Create(nullptr, "ID_BTN_TEST", 10, 10, 50, 20, 0);
        button.SetColor(0xFFFFFFFFu);
        button.AddFlags(UI_POINTER_OVER);
    }
    // Moves to (x, y) with the left button down or up; what the button returned.
    CUiObject* Step(int x, int y, bool left, bool right = false) {
        // Cursor and both buttons are staged, then Frame commits them before the button reads the
        // input with a fixed 0.016 s step.
        in.Cursor(x, y);
        in.Button(0, left);
        in.Button(1, right);
        in.Frame();
        return button.ProcessInput(0.016f, in.input);
    }
    UiFixture f;
    ScriptedFrame in;
    Listening<Button> button;
};

// Both press and release happen at y 15, inside the button's 10 to 30; x 100 is past its right
// edge at 60.
struct PressCase {
    const char* what;
    int pressX, releaseX;
    bool clicked;
};

}  // namespace

TEST(UiButton, ClickNeedsPressAndReleaseInside) {
    const PressCase cases[] = {
        {"inside, inside", 20, 30, true},
        {"inside, outside", 20, 100, false},
        {"outside, inside", 100, 20, false},
    };
    // Each case hovers, presses, moves with the button held, then releases. A fresh bench per case
    // keeps press state and counters from leaking between cases.
    for (const PressCase& c : cases) {
        ButtonBench<CUiButton> b;
        b.Step(c.pressX, 15, false);
        b.Step(c.pressX, 15, true);
        b.Step(c.releaseX, 15, true);
        CUiObject* took = b.Step(c.releaseX, 15, false);
        EXPECT_EQ(took == &b.button, c.clicked) << c.what;
        EXPECT_EQ(b.button.clicks, c.clicked ? 1 : 0) << c.what;
        EXPECT_FALSE(b.button.HasFlags(UI_PRESSED)) << c.what;
    }
}

TEST(UiButton, HoverSoundOncePerEntryAndCaptionShiftWhilePressed) {
    ButtonBench<CUiButton> b;
    // Five frames over the button give a single hover sound; the count rises again only after the
    // pointer leaves and comes back.
    for (int i = 0; i < 5; ++i) b.Step(20, 15, false);
    EXPECT_EQ(b.button.hovers, 1);
    b.Step(20, 15, true);
    EXPECT_EQ(b.button.CaptionShift().x, 1.0f);
    b.Step(200, 15, false);  // released outside: no click, the pressed look ends next frame
    b.Step(200, 15, false);
    EXPECT_EQ(b.button.CaptionShift().x, 0.0f);
    EXPECT_EQ(b.button.clicks, 0);
    b.Step(20, 15, false);
    EXPECT_EQ(b.button.hovers, 2);
}

TEST(UiButton, ATransparentButtonIsSilentAndTheStillStyleKeepsItsCaption) {
    // An alpha of 0 silences the hover sound, and the still style keeps the caption unshifted even
    // while pressed.
    ButtonBench<CUiButton> still;
    still.button.AddFlags(CUiButton::kStyleStillCaption);
    still.button.SetAlpha(0.0f, false);
    still.Step(20, 15, true);
    EXPECT_EQ(still.button.hovers, 0);
    EXPECT_EQ(still.button.CaptionShift().x, 0.0f);
}

TEST(UiButton, MissingHoverImageKeepsTheNormalOne) {
    ButtonBench<CUiButton> b;
    b.Step(20, 15, false);
    EXPECT_EQ(b.button.ShownState(), CUiButton::STATE_NORMAL);
    EXPECT_FALSE(b.button.ShownAnimated());
}

// Disabling scales both the body and caption colours to 0.6 and makes input pass through with
// nullptr; enabling restores 1.0.
TEST(UiButton, DisablingDimsAndRestores) {
    ButtonBench<CUiButton> b;
    b.button.SetCaptionColour({1, 1, 1, 1});
    b.button.SetEnabled(0);
    EXPECT_FLOAT_EQ(b.button.Colour().r, 0.6f);
    EXPECT_FLOAT_EQ(b.button.CaptionColour().g, 0.6f);
    EXPECT_EQ(b.Step(20, 15, true), nullptr);
    b.button.SetEnabled(1);
    EXPECT_FLOAT_EQ(b.button.Colour().r, 1.0f);
    EXPECT_FLOAT_EQ(b.button.CaptionColour().g, 1.0f);
}

TEST(UiCheckButton, ClickTogglesUnlessStill) {
    struct Case {
        const char* what;
        uint32_t style;
        bool right;
        bool checked;
        int clicks;
    } cases[] = {
        {"plain", 0, false, true, 1},
        {"still style: reported, not toggled", CUiButton::kStyleStillCaption, false, false, 1},
        {"right button held too", 0, true, false, 0},
    };
    for (const Case& c : cases) {
        ButtonBench<CUiCheckButton> b;
        b.button.AddFlags(c.style);
        b.Step(20, 15, true, c.right);
        CUiObject* took = b.Step(20, 15, false, c.right);
        EXPECT_EQ(b.button.Checked(), c.checked) << c.what;
        EXPECT_EQ(b.button.clicks, c.clicks) << c.what;
        // With the right button also held, nothing is counted or toggled, and the returned object
        // is left unchecked.
        if (!c.right) {
            EXPECT_EQ(took, &b.button) << c.what;
        }
    }
}

TEST(UiCheckButton, CaptionBesideTheBoxAndShiftedWhileChecked) {
    ButtonBench<CUiCheckButton> b;
    b.button.SetCaption("on");
    b.button.SetCaptionColour({1, 1, 1, 1});
    b.button.SetCheckShift(3);
    // The font records one draw per Render, so drawn[0], [1] and [2] are unchecked, checked, and
    // checked with the caption on the left.
    b.f.ui.BeginDraw();
    b.button.Render();
    b.button.SetChecked(true);
    b.button.Render();
    b.button.AddFlags(CUiCheckButton::kStyleCaptionLeft);
    b.button.Render();
    ASSERT_EQ(b.f.font0.drawn.size(), 3u);
    EXPECT_EQ(b.f.font0.drawn[0].x, 60);  // right of the box
    EXPECT_EQ(b.f.font0.drawn[0].y, 14);  // 10 + (20 - 12) / 2
    // 17 is the centred 14 plus the check shift of 3.
    EXPECT_EQ(b.f.font0.drawn[1].y, 17);
    EXPECT_EQ(b.f.font0.drawn[2].x, 10 - 14 - 5);
}

// SetAnimation(3, 2, 0.1) gives a 3 by 2 grid of six frames, 0.1 s each. Each 0.11 s step passes
// one frame boundary, so after six steps the last cell's corner is at u 2/3, v 1/2. The seventh
// step runs past the end, where the style decides whether the label hides, stays or wraps.
TEST(UiStatic, AnimationEndRules) {
    struct Case {
        const char* what;
        uint32_t style;
        bool hidden;
        uint32_t frame;  // frame index drawn next
    } cases[] = {
        {"hide at the end", CUiStatic::kStyleAnimate | CUiStatic::kStyleHideAtEnd, true, 6},
        {"stay on the last frame", CUiStatic::kStyleAnimate | CUiStatic::kStyleStayAtEnd, false, 6},
        {"loop", CUiStatic::kStyleAnimate, false, 1},
    };
    for (const Case& c : cases) {
        UiFixture f;
        ScriptedFrame in;
        CUiStatic label;
        label.Create(nullptr, "ID_STT_ANIM", 0, 0, 30, 30, 0);
        label.SetColor(0xFFFFFFFFu);
        label.AddFlags(c.style);
        label.SetAnimation(3, 2, 0.1f);
        f.ui.BeginDraw();
        for (int i = 0; i < 6; ++i) {
            label.ProcessInput(0.11f, in.input);
            label.Render();
            EXPECT_FALSE(label.HasFlags(UI_HIDDEN)) << c.what << " frame " << i;
        }
        const float lastU = label.Animation().Uv()[0], lastV = label.Animation().Uv()[1];
        EXPECT_FLOAT_EQ(lastU, 2.0f / 3.0f) << c.what;
        EXPECT_FLOAT_EQ(lastV, 0.5f) << c.what;
        label.ProcessInput(0.11f, in.input);
        label.Render();
        EXPECT_EQ(label.HasFlags(UI_HIDDEN), c.hidden) << c.what;
        EXPECT_EQ(label.Animation().Frame(), c.frame) << c.what;
    }
}

TEST(UiStatic, ZeroGridFromALayoutCountsAsOne) {
    UiFixture f;
    ScriptedFrame in;
    CUiStatic label;
    label.Create(nullptr, "ID_STT_ANIM", 0, 0, 30, 30, 0);
    label.SetColor(0xFFFFFFFFu);
    label.AddFlags(CUiStatic::kStyleAnimate);
    // A zero row count is read as one, so all eight UV values stay finite instead of dividing by
    // zero.
    label.SetAnimation(1, 0, 0.1f);
    f.ui.BeginDraw();
    label.ProcessInput(0.2f, in.input);
    label.Render();
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isfinite(label.Animation().Uv()[i]));
    EXPECT_FLOAT_EQ(label.Animation().Uv()[7], 1.0f);
}

TEST(UiStatic, TextAlignment) {
    struct Case {
        uint32_t flags;
        int32_t x;
    } cases[] = {{0, 0}, {CUiStatic::kFlagCentreText, (100 - 21) / 2}, {CUiStatic::kFlagRightText, 100 - 21}};
    for (const Case& c : cases) {
        UiFixture f;
        CUiStatic label;
        label.Create(nullptr, "ID_STT_TEXT", 0, 0, 100, 30, 0);
        label.AddFlags(c.flags);
        label.SetNumber(-12);
        EXPECT_EQ(label.GetText(), "-12");
        f.ui.BeginDraw();
        label.Render();
        ASSERT_EQ(f.font0.drawn.size(), 1u);
        EXPECT_EQ(f.font0.drawn[0].x, c.x);
        EXPECT_EQ(f.font0.drawn[0].y, 9);  // (30 - 12) / 2
    }
}
