// The game menu of the sample match in a real window: F10 opens it in the
// middle of the screen and F10 closes it again; the screen is read back and
// the menu's deep blue looked for where the layout puts it; its Keys page
// opens beside it.
#include "tests/window/SampleMatchWindow.h"

#include "engine/core/MessageBoxHost.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/PlayHelpWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/TopBarPanel.h"
#include "ui/UiButton.h"
#include "ui/UiFont.h"
#include "ui/UiMessageBox.h"
#include "ui/UiStatic.h"

using namespace platform;

namespace {

// The share of samples in a rectangle that are the menu's deep blue.
double BlueShare(const std::vector<uint32_t>& px, uint32_t width, uint32_t left, uint32_t top, uint32_t right,
                 uint32_t bottom) {
    int blue = 0, samples = 0;
    for (uint32_t y = top; y < bottom; y += 6)
        for (uint32_t x = left; x < right; x += 6) {
            const uint32_t p = px[y * width + x];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            ++samples;
            blue += b > 110 && b > r + 70 && b > g + 60;
        }
    return samples ? static_cast<double>(blue) / samples : 0.0;
}

class PlayMenuWindow : public SampleMatchWindow {};

}  // namespace

TEST_F(PlayMenuWindow, F10ShowsTheMenuInTheMiddleAndF10HidesIt) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->Hud().GameMenu(), nullptr);
    const uint32_t width = app->BackBufferWidth();
    // The menu's left margin, beside its buttons.
    const uint32_t left = CGameMenuWindow::kLeft + 6, right = CGameMenuWindow::kLeft + 36;
    const uint32_t top = CGameMenuWindow::kTop + 10, bottom = CGameMenuWindow::kTop + 400;
    Frames(2);
    std::vector<uint32_t> px = Screenshot();
    ASSERT_EQ(px.size(), static_cast<size_t>(width) * app->BackBufferHeight());
    EXPECT_LT(BlueShare(px, width, left, top, right, bottom), 0.1);

    Tap(DIK_F10);
    Frames(2);
    EXPECT_FALSE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    px = Screenshot();
    Keep(px, width, app->BackBufferHeight(), "menu.jpg");
    EXPECT_GT(BlueShare(px, width, left, top, right, bottom), 0.9);
    // Outside the menu the match shows as before.
    EXPECT_LT(BlueShare(px, width, 100, 250, 300, 450), 0.1);

    Tap(DIK_F10);
    Frames(2);
    EXPECT_TRUE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    EXPECT_LT(BlueShare(Screenshot(), width, left, top, right, bottom), 0.1);
}

// Quit asks first; the question shows above the match, and its OK leaves
// the practice match for the room it was started from.
TEST_F(PlayMenuWindow, QuitAsksAndOkLeavesTheMatch) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    // The guardians come, with their theme.
    CZEMSound* theme = play->Music().GuardianTheme();
    ASSERT_NE(theme, nullptr) << ErrorReport().Text();
    // Held here too, so that the theme can be heard after the screen is gone.
    theme->AddRef();
    ASSERT_NE(app->Match().Commands().Build(GameEventView{.kind = 6, .value1 = 1, .value2 = 1}, 0), nullptr);
    ASSERT_TRUE(RunUntil([&] { return theme->StreamState() == CZEMSound::STATE_PLAYING; }, 200));
    Tap(DIK_F10);
    Frames(2);
    CUiButton* quit = play->Hud().GameMenu()->Button(CGameMenuWindow::BUTTON_QUIT);
    ASSERT_NE(quit, nullptr);
    const UiPoint at = quit->GetAbsolutePos();
    Click(0, static_cast<int32_t>(at.x + quit->Size().x / 2), static_cast<int32_t>(at.y + quit->Size().y / 2));
    IMessageBoxHost& box = app->MessageBox();
    ASSERT_TRUE(box.Visible()) << "no question after Quit";
    EXPECT_EQ(box.Text(), GetMessageText(MSG_GAMEPLAY_OUT_PLAY));
    const uint32_t width = app->BackBufferWidth();
    std::vector<uint32_t> px = Screenshot();
    Keep(px, width, app->BackBufferHeight(), "quit.jpg");
    EXPECT_EQ(play->Phase(), CPlayScreen::PHASE_PLAY);

    // Two buttons: Enter answers nothing, the OK button does.
    Tap(DIK_RETURN);
    EXPECT_TRUE(box.Visible());
    auto* shown = dynamic_cast<CUiMessageBox*>(&box);
    ASSERT_NE(shown, nullptr);
    const UiPoint ok = shown->OkButton()->GetAbsolutePos();
    Click(0, static_cast<int32_t>(ok.x + shown->OkButton()->Size().x / 2),
          static_cast<int32_t>(ok.y + shown->OkButton()->Size().y / 2));
    EXPECT_TRUE(RunUntil([&] { return Current() != play || play->Phase() == CPlayScreen::PHASE_LEAVING; }, 200));
    EXPECT_FALSE(box.Visible());
    // The theme ends with the match, not with the next screen.
    EXPECT_TRUE(RunUntil([&] { return Current() != play; }, 2000));
    EXPECT_NE(theme->StreamState(), CZEMSound::STATE_PLAYING);
    g_pResourceManager->ReleaseResource(theme);
}

// Keys opens the key page beside the open menu, never over it: the menu's
// blue stays whole; Esc closes the page first, then the menu.
TEST_F(PlayMenuWindow, KeysShowsItsPageBesideTheMenuAndEscClosesItFirst) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->Hud().HelpWindow(), nullptr);
    Tap(DIK_F10);
    Frames(2);
    CUiButton* keys = play->Hud().GameMenu()->Button(CGameMenuWindow::BUTTON_KEYS);
    ASSERT_NE(keys, nullptr);
    const UiPoint at = keys->GetAbsolutePos();
    Click(0, static_cast<int32_t>(at.x + keys->Size().x / 2), static_cast<int32_t>(at.y + keys->Size().y / 2));
    Frames(2);
    CPlayHelpWindow& page = *play->Hud().HelpWindow();
    ASSERT_FALSE(page.HasFlags(UI_HIDDEN));
    ASSERT_FALSE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    const uint32_t width = app->BackBufferWidth();
    const std::vector<uint32_t> px = Screenshot();
    Keep(px, width, app->BackBufferHeight(), "menu-keys.jpg");
    const uint32_t left = CGameMenuWindow::kLeft + 6, right = CGameMenuWindow::kLeft + 36;
    const uint32_t top = CGameMenuWindow::kTop + 10, bottom = CGameMenuWindow::kTop + 400;
    EXPECT_GT(BlueShare(px, width, left, top, right, bottom), 0.9);
    // The page's texts lie on the screen, clear of the menu.
    const UiPoint p = page.GetAbsolutePos(), m = play->Hud().GameMenu()->GetAbsolutePos();
    const UiPoint ps = page.Size(), ms = play->Hud().GameMenu()->Size();
    EXPECT_TRUE(p.y + ps.y <= m.y || p.y >= m.y + ms.y || p.x + ps.x <= m.x || p.x >= m.x + ms.x);
    EXPECT_GE(p.x, 0.0f);
    EXPECT_GE(p.y, 0.0f);
    EXPECT_LE(p.x + ps.x, static_cast<float>(width));

    Tap(DIK_ESCAPE);
    Frames(2);
    EXPECT_TRUE(page.HasFlags(UI_HIDDEN));
    EXPECT_FALSE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    Tap(DIK_ESCAPE);
    Frames(2);
    EXPECT_TRUE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
}

// The Keys page names every key of the match, says where the pointer must be
// for the control groups to answer, and each of its texts, drawn in the
// client's own font, lies inside its box, the boxes one under the other.
TEST_F(PlayMenuWindow, TheKeysPageNamesTheMatchKeysInsideItsBoxes) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->Hud().HelpWindow(), nullptr);
    const CPlayHelpWindow& page = *play->Hud().HelpWindow();
    std::string all;
    float below = 0.0f;
    for (const CUiStatic* line : page.lines) {
        ASSERT_NE(line, nullptr);
        SCOPED_TRACE(line->GetText());
        ASSERT_NE(line->Font(), nullptr);
        int32_t width = 0, height = 0;
        line->Font()->Measure(line->GetText(), &width, &height);
        EXPECT_LE(static_cast<float>(width), line->Size().x);
        EXPECT_LE(static_cast<float>(height), line->Size().y);
        EXPECT_GE(line->Position().y, below);
        below = line->Position().y + line->Size().y;
        all += line->GetText() + "\n";
    }
    EXPECT_LE(below, page.Size().y);
    for (const char* key : {"Right click", "A/M/P", "S: stop", "H: hold", "Space", "Q W E R Z", "Alt+Q", "1-6",
                            "F1 F2", "V: shop", "G: alert", "Enter: chat", "Insert", "F10", "F11", "Ctrl+F3/F4",
                            "F3/F4", "twice", "Pointer over the view", "Tab", "Arrow keys", "Escape", "F9",
                            "Print Screen", "Alt+Enter"})
        EXPECT_NE(all.find(key), std::string::npos) << key;
}

// Esc closes what the player opened, one window a press, and never the HUD:
// the main panel and the top bar have no button that would bring them back.
TEST_F(PlayMenuWindow, EscNeverHidesTheHud) {
    CPlayScreen* play = StartMatch();
    ASSERT_NE(play, nullptr);
    ASSERT_NE(play->Hud().MainPanel(), nullptr);
    ASSERT_NE(play->Hud().TopBar(), nullptr);
    Frames(2);
    // What the match shows from its start is the HUD: no key brings a
    // window of it back, so Escape leaves them all.
    std::vector<const CUiWindow*> hud;
    for (const CUiWindow* window : g_pUiManager->LowerLayer())
        if (!window->HasFlags(UI_HIDDEN)) hud.push_back(window);
    Tap(DIK_F10);
    Frames(2);
    ASSERT_FALSE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    for (int i = 0; i < 6; ++i) {
        Tap(DIK_ESCAPE);
        Frames(2);
    }
    EXPECT_TRUE(play->Hud().GameMenu()->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(play->Hud().MainPanel()->HasFlags(UI_HIDDEN));
    EXPECT_FALSE(play->Hud().TopBar()->HasFlags(UI_HIDDEN));
    for (const CUiWindow* window : hud) EXPECT_FALSE(window->HasFlags(UI_HIDDEN)) << window->Name();
}
