/*
 * Prints a fatal error's text to standard error and shows it in the host's message box, then keeps
 * the loop running under the box until the player answers or the window is asked to close. Enter
 * shows the box once. Update polls the box and three keys each frame and returns
 * SCREEN_NO_SUCCESSOR to end. Render redraws only when the digest of what is shown changes, and
 * MsgProc turns WM_CLOSE into a flag that Update reads.
 */
#include "ui/FatalErrorScreen.h"

#include <cstdio>

#include "engine/core/MessageBoxHost.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "platform/CodePage.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"

void CFatalErrorScreen::Enter() {
    CScreen::Enter();
    // Also for whoever started the program from a terminal or a script.
    std::fprintf(stderr, "QOR: %s\n", platform::Cp949ToUtf8(m_text).c_str());
    std::fflush(stderr);
    IScreenHost& host = Host();
    // Without a message box the text goes only to standard error, and the first Update ends the
    // screen.
    if (!host.HasMessageBox()) return;
    if (host.Window()) host.Window()->ShowCursor(true);
    ShowMessageBox(host.MessageBox(), m_text.c_str(), 1, 1);
}

int CFatalErrorScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    UpdateUnderBox(host.HasWindowFocus() ? 1 : 0);
    if (m_closeAsked || !host.HasMessageBox()) return SCREEN_NO_SUCCESSOR;
    IMessageBoxHost& box = host.MessageBox();
    const bool key = host.Input().KeyReleased(platform::DIK_ESCAPE) || host.Input().KeyReleased(platform::DIK_RETURN) ||
                     host.Input().KeyReleased(platform::DIK_NUMPADENTER);
    // A box result of 1 and any of the three released keys end the screen alike.
    if (PollMessageBoxResult(box) == 1 || key) {
        box.HideBox();
        return SCREEN_NO_SUCCESSOR;
    }
    return SCREEN_RUNNING;
}

void CFatalErrorScreen::Render() {
    platform::CGfxDevice* device = GetDevice();
    if (!device) return;
    // The box waits at rest: a frame is drawn only when it changes.
    if (KeepFrameUnderBox()) return;
    device->Clear(0, nullptr, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kClearColor, 1.0f, 0);
    if (device->BeginScene() != platform::GFX_OK) return;
    g_pUiManager->RenderWindows();
    device->EndScene();
}

intptr_t CFatalErrorScreen::MsgProc(const platform::WindowMessage& message) {
    if (message.message == platform::WM_CLOSE) {
        m_closeAsked = true;
        // 0 marks the close as consumed; the screen ends on its next Update instead.
        return 0;
    }
    return 1;
}
