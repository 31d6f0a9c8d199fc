// The screen base and its shared per-frame helpers.
#include "ui/Screen.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "engine/sound/ZEMSound.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenManager.h"
#include "ui/ScreenTable.h"
#include "ui/UiButton.h"
#include "ui/UiManager.h"

CScreen::CScreen(IScreenHost& host) : m_host(host) {
    m_timer.SetSpeedScale(1.0f);
    m_timer.EnableTotal(true);
}

CScreen::~CScreen() = default;

void CScreen::PlayScreenSound(CUiButton* button) {
    if (button) button->PlayClickSound();
}

void CScreen::Enter() {
    // The whole back buffer; a screen that draws into a part sets its own.
    platform::CGfxDevice* device = GetDevice();
    if (device) {
        platform::Viewport vp;
        vp.x = vp.y = 0;
        vp.width = m_host.BackBufferWidth();
        vp.height = m_host.BackBufferHeight();
        vp.minZ = 0.0f;
        vp.maxZ = 1.0f;
        device->SetViewport(&vp);
    }
    m_fade.Start(m_fadeColor, 0, 0.0f);
}

void CScreen::UpdateCommon(int inputActive, IChatLines* chat, uint32_t flags) {
    const float dt = m_timer.Dt();
    m_host.Input().UpdateInput(dt, inputActive);
    m_host.Ui().DispatchInput(dt, m_host.Input());
    m_fade.Advance(dt);
    if ((flags & 1) && !m_host.TickShutdownCountdown(chat, dt)) {
        ErrorReport().SetError(28, "%s", GetMessageText(MSG_ERROR_NETWORK_DISCONNECT));
        ShowErrorPopup(1);
    }
}

CUiObject* CScreen::UpdateUnderBox(int inputActive, float inputDt, float fadeDt) {
    m_host.Input().UpdateInput(inputDt, inputActive);
    CUiObject* hit = m_host.Ui().DispatchInput(0.0f, m_host.Input());
    m_fade.Advance(fadeDt);
    return hit;
}

CUiObject* CScreen::UpdateUnderBox(int inputActive) {
    const float dt = m_timer.Dt();
    return UpdateUnderBox(inputActive, dt, dt);
}

bool CScreen::KeepFrameUnderBox(const void* more, size_t moreSize) {
    uint64_t digest = m_fade.AddToDigest(m_host.Ui().DigestWindows());
    if (more) digest = CUiManager::MixDigest(digest, more, moreSize);
    return m_host.KeepShownFrame(digest);
}

void CScreen::ShowErrorPopup(int closeConnection) {
    IScreenHost& host = m_host;
    if (closeConnection) host.CloseConnection();
    // The first failure is the one the player reads: a later one, most often
    // of the connection the box closed, neither replaces the box that waits
    // nor opens a second after the player has answered (or while the
    // program ends).
    if (m_phase == kPhaseErrorReturn || m_phase == kPhaseErrorQuit) return;
    if (m_phase == kPhaseErrorPopup && host.HasMessageBox() && host.MessageBox().Visible()) return;
    if (!host.HasMessageBox()) {
        // Before the start-up job has made the box there is nothing to show
        // the error in: the program ends and shows it in a system message.
        m_phase = kPhaseErrorQuit;
        return;
    }
    m_phase = kPhaseErrorPopup;
    m_waitCursor = false;
    CUiManager& ui = host.Ui();
    if (ui.CursorCount() > 0) ui.SetCursor(0);
    if (host.Window()) host.Window()->ShowCursor(true);
    ShowMessageBox(host.MessageBox(), ErrorReport().GetText(), 1, 1);
}

int CScreen::UpdateErrorPopup() {
    IScreenHost& host = m_host;
    switch (m_phase) {
        case kPhaseErrorPopup: {
            IMessageBoxHost& box = host.MessageBox();
            const int result = PollMessageBoxResult(box);
            if (result != 1 && !host.Input().KeyReleased(platform::DIK_ESCAPE)) return 0;
            CUiManager& ui = host.Ui();
            const bool cursors = ui.CursorCount() > 0;
            if (cursors) ui.SetCursor(26);
            if (host.Window()) host.Window()->ShowCursor(cursors);
            m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.8f);
            if (CZEMSound* music = host.Bgm()) music->FadeOut(100);
            box.HideBox();
            m_phase = kPhaseErrorReturn;
            return 0;
        }
        case kPhaseErrorQuit:
            host.CloseConnection();
            return SCREEN_FATAL;
        case kPhaseErrorReturn:
            if (!m_fade.Done()) return 0;
            host.StopBgm();
            host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Login, host));
            return SCREEN_FINISHED;
        default:
            return 0;
    }
}

int CScreen::CheckMessageBoxConfirm() {
    IScreenHost& host = m_host;
    CUiManager& ui = host.Ui();
    IMessageBoxHost& box = host.MessageBox();
    if (!box.Visible() || box.Mode() != 1) return 0;
    const bool cursors = ui.CursorCount() > 0;
    if (cursors) ui.SetCursor(0);
    if (host.Window()) host.Window()->ShowCursor(cursors);
    const int result = PollMessageBoxResult(box);
    if (result != 1 && host.Input().KeyReleased(platform::DIK_ESCAPE)) box.HideBox();
    return 1;
}
