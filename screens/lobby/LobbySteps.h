// Steps the screens before the lobby share: the wait or normal cursor, a
// message box of the screen's own, the Enter keys that confirm (not with Alt,
// which switches the window mode) and the sealed entry into a game or channel
// server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/UiObject.h"

class CNetClient;
class CClientSession;
class CScreenFade;
class CScreen;
class CUiListBox;
class CUiObject;
class CUiStatic;
class CUiWindow;
class CZEMDXInput;
class IScreenHost;
struct NetPacket;

namespace lobby {

constexpr int kWaitCursor = 26;
constexpr int kNormalCursor = 0;
constexpr float kFadeRate = 0.8f;

// Shows cursor n of the UI manager (hides the pointer when none are loaded).
void SelectCursor(IScreenHost& host, int n);
// The screen's own box: answer none, shown and enabled, dimmed at 0.4.
void ShowBox(IScreenHost& host, const char* text, int buttonMode);
// Enter without an Alt key, or keypad Enter, pressed this frame.
bool EnterPressed(const CZEMDXInput& input);
// Seals the session's account (no password) under the key and sends
// PK_ENTER_SERVER; reentry marks the way back from a channel to the game
// server. 1 sent, 0 with the error report set.
int SendEnterServer(CNetClient& net, const CClientSession& session, uint32_t key, bool reentry);
// PK_AUTH_KEY answered with PK_ENTER_SERVER for the session's account; 0
// (the connection closed for a cut packet) with the error report set.
int AnswerAuthKey(CNetClient& net, const CClientSession& session, const NetPacket& packet, bool reentry);
// The account id as the servers take it: NUL-padded to 51 bytes at out.
void WriteAccountId(const CClientSession& session, uint8_t* out);

// Messages of no screen in particular: the shared handlers, whose lines
// (whispers, notices, chat off) go to the screen's chat list (null: a screen
// without one). 0 when the error popup is still to be shown.
int HandleOtherMessage(CScreen& screen, CClientSession& session, const NetPacket& packet, CUiListBox* chatList);
// The rule of a screen whose reading goes on after a shared message (see
// PumpPackets), also after one whose failure the popup already shows.
int ReadOnAfterShared(const CScreen& screen, int handled);

// Puts the window in the middle of the back buffer, on whole pixels.
void CentreWindow(CUiWindow* window, IScreenHost& host);
// Sets a label's text; a label the layout lacks (null) is skipped.
void SetLabel(CUiStatic* label, const std::string& text);
// A control name with a number in it, "ID_BUTTON_CHAR_%d" and its kin.
std::string NumberedName(const char* format, int n);

// The way every lobby-side screen leaves: the wait cursor, the screen fading
// to black, and with fadeMusic the music fading out.
void BeginLeaving(IScreenHost& host, CScreenFade& fade, bool fadeMusic);

// Clears the target, draws the scene (3D parts the windows show, may be
// empty), the UI windows and the screen's fade. A frame whose windows, fade
// and scene digest (what the scene would draw, e.g. its picture step) are
// those of the frame shown is not drawn: the shown one stays.
void RenderScreen(IScreenHost& host, uint32_t clearColor, CScreenFade& fade, const std::function<void()>& scene = {},
                  uint64_t sceneDigest = 0);

}  // namespace lobby
