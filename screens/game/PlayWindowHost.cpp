// The answers the play screen gives its HUD windows.
#include "screens/game/PlayWindowHost.h"

#include "platform/Window.h"
#include "screens/game/HudInputMode.h"
#include "screens/game/PlayHud.h"
#include "screens/game/PlayScreen.h"
#include "ui/ScreenHost.h"

namespace {
// Compares two enumerators as plain ints, so the asserts below can match values from different
// enum types.
constexpr bool Same(int a, int b) { return a == b; }
}  // namespace

// The windows name the screen's input modes without seeing the screen.
static_assert(Same(HudInputMode::NORMAL, CPlayInput::INPUT_NORMAL) &&
              Same(HudInputMode::DRAG, CPlayInput::INPUT_DRAG) && Same(HudInputMode::ITEM, CPlayInput::INPUT_ITEM) &&
              Same(HudInputMode::CHAT, CPlayInput::INPUT_CHAT) &&
              Same(HudInputMode::COMBINATION, CPlayInput::INPUT_COMBINATION) &&
              Same(HudInputMode::UI_ONLY, CPlayInput::INPUT_UI_ONLY));
// Panel modes and input modes with the same meaning must share one value. Reordering either enum
// breaks the build here instead of mixing up modes at run time.
static_assert(Same(CPlayMainPanel::MODE_NORMAL, CPlayInput::INPUT_NORMAL) &&
              Same(CPlayMainPanel::MODE_ITEM_HELD, CPlayInput::INPUT_ITEM) &&
              Same(CPlayMainPanel::MODE_SKILL_TARGET, CPlayInput::INPUT_SKILL) &&
              Same(CPlayMainPanel::MODE_COMBINATION, CPlayInput::INPUT_COMBINATION) &&
              Same(CPlayMainPanel::MODE_MAP_ALERT, CPlayInput::INPUT_MAP_ALERT) &&
              Same(CPlayMainPanel::MODE_UI_ONLY, CPlayInput::INPUT_UI_ONLY));

// The answers from here on forward to the play screen, its input, its camera control, its renderer
// or its host, and nothing is cached in this object.
IWorldGround* CPlayWindowHost::Ground() const { return m_play.Ground(); }
CCamera* CPlayWindowHost::Camera() const { return m_play.Camera(); }
int32_t CPlayWindowHost::LocalPlayerSlot() const { return m_play.LocalPlayerSlot(); }
CSelectionSet& CPlayWindowHost::Selection() { return m_play.Selection(); }
bool CPlayWindowHost::Waiting() const { return m_play.Waiting(); }
void CPlayWindowHost::ResetIdleTimer() { m_play.ResetIdleTimer(); }
void CPlayWindowHost::RefreshHud() { m_play.Input().RefreshHud(); }
void CPlayWindowHost::SetFollowSelected(bool follow) { m_play.CameraControl().SetFollowSelected(follow); }
CUnitInfoWindow* CPlayWindowHost::UnitInfo() const { return m_play.Input().UnitInfo(); }
float CPlayWindowHost::HudDt() const { return m_play.HudDt(); }
bool CPlayWindowHost::ShowStatistics() const { return m_play.Renderer().ShowStatistics(); }
uint32_t CPlayWindowHost::BackBufferWidth() const { return m_play.Host().BackBufferWidth(); }
int32_t CPlayWindowHost::HostSlot() const { return m_play.HostSlot(); }
uint8_t CPlayWindowHost::SlotState(int slot) const { return m_play.SlotState(slot); }

// The input mode lives in the screen's input, so every window reads and changes the same mode.
int CPlayWindowHost::InputMode() const { return m_play.Input().InputMode(); }
void CPlayWindowHost::SetInputMode(int mode) { m_play.Input().SetInputMode(mode); }
void CPlayWindowHost::CancelInputMode() { m_play.Input().CancelInputMode(); }

// The move is decided by the screen's input; the window only passes on both places and returns
// that result unchanged.
int32_t CPlayWindowHost::OrderItemMove(const ItemPlace& from, const ItemPlace& to, int32_t checkPlace) {
    return m_play.Input().OrderItemMove(from, to, checkPlace);
}

void CPlayWindowHost::ItemSlotAction(int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind, int send) {
    m_play.Input().ItemSlotAction(slot, id, armyFlag, index, kind, send);
}

// These are answered by the HUD rather than the screen: its main panel, combination list, selected
// item, shop and pause count.
CPlayMainPanel* CPlayWindowHost::MainPanel() const { return m_hud.MainPanel(); }
CCombineListWindow* CPlayWindowHost::CombineList() const { return m_hud.CombineList(); }
uint32_t CPlayWindowHost::SelectedItemId() const { return m_hud.SelectedItemId(); }
void CPlayWindowHost::SetSelectedItemId(uint32_t id) { m_hud.SetSelectedItemId(id); }
// Passes 0 to ToggleWindow, the same state ToggleCombinationList uses to close the list.
void CPlayWindowHost::HideShop() { m_hud.ToggleWindow(CPlayHud::WINDOW_SHOP, 0); }
void CPlayWindowHost::ShopNotice(int messageId) { m_hud.ShopNotice(messageId); }
void CPlayWindowHost::HideCombinationList() { m_hud.ToggleWindow(CPlayHud::WINDOW_COMBINATION, 0); }
// The window only asks. The input object receives the request instead of the HUD opening the
// window directly.
void CPlayWindowHost::RequestCombinationList() { m_play.Input().RequestUi(CPlayInput::UI_REQUEST_COMBINATION); }
void CPlayWindowHost::RequestOptions() { m_play.Input().RequestUi(CPlayInput::UI_REQUEST_OPTIONS); }
void CPlayWindowHost::RequestHelp() { m_play.Input().RequestUi(CPlayInput::UI_REQUEST_HELP); }
void CPlayWindowHost::RequestMenu() { m_play.Input().RequestUi(CPlayInput::UI_REQUEST_MENU); }

// The top bar's buttons stand in the order of the requests, from the menu's on.
void CPlayWindowHost::PressMenuButton(int index) { m_play.Input().RequestUi(CPlayInput::UI_REQUEST_MENU + index); }

int CPlayWindowHost::Phase() const { return m_play.Phase(); }
IMessageBoxHost& CPlayWindowHost::MessageBox() { return m_play.Host().MessageBox(); }
void CPlayWindowHost::ShowErrorPopup(int closeConnection) { m_play.ShowErrorPopup(closeConnection); }

// Sends the screen the same close message the platform window would get. Returns true only when
// the screen's message procedure answers 0.
bool CPlayWindowHost::AskToLeave() {
    platform::WindowMessage close;
    close.message = platform::WM_CLOSE;
    return m_play.MsgProc(close) == 0;
}

// Posts the close to the platform window instead of handling it here; without a window nothing
// happens.
void CPlayWindowHost::CloseApplication() {
    if (m_play.Host().Window()) m_play.Host().Window()->PostMessage(platform::WM_CLOSE);
}

bool CPlayWindowHost::Paused() const { return m_play.Paused(); }
void CPlayWindowHost::SetPaused(bool paused) { m_play.SetPaused(paused); }
int CPlayWindowHost::PausesLeft() const { return m_hud.PausesLeft(); }
void CPlayWindowHost::SetPausesLeft(int left) { m_hud.SetPausesLeft(left); }
// True in the leaving phase, and also in any phase while the screen's job is not done.
bool CPlayWindowHost::Leaving() const { return m_play.Phase() == CPlayScreen::PHASE_LEAVING || !m_play.JobDone(); }
const CPlaybackLink& CPlayWindowHost::PlaybackLink() const { return m_play.PlaybackLink(); }
float CPlayWindowHost::ReplaySpeed() const { return m_play.Renderer().ReplaySpeed(); }
void CPlayWindowHost::ChangeReplaySpeed(float speed) { m_hud.ChangeReplaySpeed(speed); }
