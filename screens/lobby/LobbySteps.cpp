/*
 * Free helpers for the lobby-side screens, with no state of their own: they act through the host,
 * session or net client they are given, or through the global UI manager. Entry into a server goes
 * AnswerAuthKey, which reads the key from PK_AUTH_KEY, then SendEnterServer, which seals the
 * account record under that key and sends PK_ENTER_SERVER. HandleOtherMessage and
 * ReadOnAfterShared route messages no screen took to the shared handlers and decide whether
 * reading goes on. BeginLeaving starts each screen's way out, and RenderScreen ends each screen's
 * Render by drawing only frames whose digest differs from the shown one.
 */
#include "screens/lobby/LobbySteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/input/ZEMDXInput.h"
#include "engine/sound/ZEMSound.h"
#include "net/AccountSeal.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetPacket.h"
#include "net/PacketPump.h"
#include "engine/render/RenderStateCache.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "ui/ScreenHost.h"
#include "ui/Screen.h"
#include "ui/ScreenFade.h"
#include "ui/UiWindow.h"
#include "ui/UiManager.h"
#include "ui/UiObject.h"
#include "ui/UiStatic.h"

namespace lobby {

void SelectCursor(IScreenHost& host, int n) {
    CUiManager& ui = host.Ui();
    // With no cursors loaded, SetCursor is skipped and the window's pointer is hidden; otherwise
    // cursor n is set and the pointer shown.
    const bool cursors = ui.CursorCount() > 0;
    if (cursors) ui.SetCursor(n);
    if (host.Window()) host.Window()->ShowCursor(cursors);
}

void ShowBox(IScreenHost& host, const char* text, int buttonMode) {
    ShowMessageBox(host.MessageBox(), text, buttonMode, 1);
}

bool EnterPressed(const CZEMDXInput& input) {
    const bool alt = input.KeyDown(platform::DIK_LMENU) || input.KeyDown(platform::DIK_RMENU);
    // Alt held blocks only the main Return key; keypad Enter counts even with Alt down.
    return (input.KeyPressed(platform::DIK_RETURN) && !alt) || input.KeyPressed(platform::DIK_NUMPADENTER);
}

void WriteAccountId(const CClientSession& session, uint8_t* out) {
    // All kAccountIdSize bytes are zeroed first and at most one fewer are copied, so the last byte
    // stays NUL: with 51 bytes, a 60-character id is cut to 50 characters plus the terminator.
    std::memset(out, 0, kAccountIdSize);
    std::memcpy(out, session.accountId.data(), std::min(session.accountId.size(), size_t{kAccountIdSize - 1}));
}

int SendEnterServer(CNetClient& net, const CClientSession& session, uint32_t key, bool reentry) {
    const AccountRecord record = MakeAccountRecord(session.accountId.c_str(), nullptr, key);
    std::array<uint8_t, kSealedRecordSize> sealed{};
    // When sealing fails nothing is sent and 0 is returned.
    if (!SealAccountRecord(record, sealed)) return 0;
    std::array<uint8_t, kEnterServerSize> payload{};
    BuildEnterServerPayload(sealed, reentry, payload);
    return net.SendPacket(PK_ENTER_SERVER, payload.data(), kEnterServerSize);
}

int AnswerAuthKey(CNetClient& net, const CClientSession& session, const NetPacket& packet, bool reentry) {
    CByteReader reader = packet.Reader();
    const uint32_t key = reader.ReadU32();
    // A packet too short for its 32-bit key sends nothing; the connection is closed through
    // CloseMalformed and its result returned.
    if (!reader.Ok()) return net.CloseMalformed(packet.id, packet.length);
    return SendEnterServer(net, session, key, reentry);
}

int HandleOtherMessage(CScreen& screen, CClientSession& session, const NetPacket& packet, CUiListBox* chatList) {
    if (HandleCommonMessage(screen, session, packet, chatList)) return 1;
    // A handler that opened the popup itself leaves nothing to show.
    return screen.Phase() >= CScreen::kPhaseErrorPopup ? 1 : 0;
}

// || binds tighter than ?:, so reading goes on when the message was handled or when the screen is
// already in an error-popup phase.
int ReadOnAfterShared(const CScreen& screen, int handled) {
    return handled || screen.Phase() >= CScreen::kPhaseErrorPopup ? IPacketHandler::kReadOn : 0;
}

void CentreWindow(CUiWindow* window, IScreenHost& host) {
    const float width = static_cast<float>(host.BackBufferWidth());
    const float height = static_cast<float>(host.BackBufferHeight());
    // Halves are truncated: a 1024-pixel back buffer with a 301-pixel window gives (1024 - 301) *
    // 0.5 = 361.5, placed at 361.
    window->SetPosition(std::trunc((width - window->Size().x) * 0.5f), std::trunc((height - window->Size().y) * 0.5f));
}

void SetLabel(CUiStatic* label, const std::string& text) {
    if (label) label->SetText(text);
}

std::string NumberedName(const char* format, int n) {
    char name[64];
    // Names longer than 63 characters are cut to fit the 64-byte buffer.
    std::snprintf(name, sizeof name, format, n);
    return name;
}

void BeginLeaving(IScreenHost& host, CScreenFade& fade, bool fadeMusic) {
    // The wait cursor is set before the fade starts, so it shows for the whole way out.
    SelectCursor(host, kWaitCursor);
    fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, kFadeRate);
    if (fadeMusic)
        if (CZEMSound* music = host.Bgm()) music->FadeOut(100);
}

void RenderScreen(IScreenHost& host, uint32_t clearColor, CScreenFade& fade, const std::function<void()>& scene,
                  uint64_t sceneDigest) {
    platform::CGfxDevice* device = GetDevice();
    // Without a device nothing is drawn and the host is not asked about the frame.
    if (!device) return;
    // A screen draws (and the host presents) only a frame that differs from
    // the one shown: an idle screen costs its update, and a scene of its own
    // (a model turning) is drawn at the pace of its digest.
    const uint64_t windows = g_pUiManager->DigestWindows();
    // The digest chains the windows' digest, the clear colour's bytes, the fade's own state and
    // the scene digest; a change in any of them gives a new digest and a redraw.
    uint64_t digest = fade.AddToDigest(CUiManager::MixDigest(windows, &clearColor, sizeof(clearColor)));
    digest = CUiManager::MixDigest(digest, &sceneDigest, sizeof(sceneDigest));
    // Returning before Clear leaves the frame already shown untouched.
    if (host.KeepShownFrame(digest)) return;
    device->Clear(0, nullptr, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, clearColor, 1.0f, 0);
    // A failed BeginScene leaves the target cleared but draws nothing more and skips EndScene.
    if (device->BeginScene() != platform::GFX_OK) return;
    // The scene goes under the windows, and the fade is drawn last over everything, inside the UI
    // manager's draw bracket.
    if (scene) scene();
    g_pUiManager->RenderWindows();
    g_pUiManager->BeginDraw();
    fade.Render();
    g_pUiManager->EndDraw();
    device->EndScene();
}

}  // namespace lobby
