// What the HUD windows ask of the play screen, answered in one place. Each
// window holds only its own small interface (declared in its header) and so
// sees nothing else of the screen; this object, owned by the HUD, is the one
// that implements them all against the screen, its input and the HUD.
#pragma once

#include "screens/game/CombineListWindow.h"
#include "screens/game/GameMenuWindow.h"
#include "screens/game/ItemShopWindow.h"
#include "screens/game/PlayChatWindow.h"
#include "screens/game/PlayMainPanel.h"
#include "screens/game/PlayerRankWindow.h"
#include "screens/game/ReplayControlWindow.h"
#include "screens/game/StatusPanel.h"
#include "screens/game/TopBarPanel.h"

class CPlayHud;
class CPlayScreen;

class CPlayWindowHost final : public IMainPanelHost,
                              public IChatWindowHost,
                              public IItemShopHost,
                              public ICombineListHost,
                              public IGameMenuHost,
                              public IReplayControlHost,
                              public ITopBarHost,
                              public IStatusPanelHost,
                              public IRankBoardHost {
public:
    CPlayWindowHost(CPlayScreen& play, CPlayHud& hud) : m_play(play), m_hud(hud) {}

    // The player, the selection and the view.
    IWorldGround* Ground() const override;
    CCamera* Camera() const override;
    int32_t LocalPlayerSlot() const override;
    CSelectionSet& Selection() override;
    bool Waiting() const override;
    void ResetIdleTimer() override;
    void RefreshHud() override;
    void SetFollowSelected(bool follow) override;
    CUnitInfoWindow* UnitInfo() const override;
    float HudDt() const override;
    bool ShowStatistics() const override;
    uint32_t BackBufferWidth() const override;
    // The players' connections.
    int32_t HostSlot() const override;
    uint8_t SlotState(int slot) const override;

    // The input mode.
    int InputMode() const override;
    void SetInputMode(int mode) override;
    void CancelInputMode() override;

    // The items.
    int32_t OrderItemMove(const ItemPlace& from, const ItemPlace& to, int32_t checkPlace) override;
    void ItemSlotAction(int32_t slot, int32_t id, int armyFlag, int32_t index, int32_t kind, int send) override;

    // The windows beside the asking one.
    CPlayMainPanel* MainPanel() const override;
    CCombineListWindow* CombineList() const override;
    uint32_t SelectedItemId() const override;
    void SetSelectedItemId(uint32_t id) override;
    void HideShop() override;
    void ShopNotice(int messageId) override;
    void HideCombinationList() override;
    void RequestCombinationList() override;
    void RequestOptions() override;
    void RequestHelp() override;
    void RequestMenu() override;
    void PressMenuButton(int index) override;

    // The screen, the match's pause and the replay.
    int Phase() const override;
    IMessageBoxHost& MessageBox() override;
    void ShowErrorPopup(int closeConnection) override;
    bool AskToLeave() override;
    void CloseApplication() override;
    bool Paused() const override;
    void SetPaused(bool paused) override;
    int PausesLeft() const override;
    void SetPausesLeft(int left) override;
    bool Leaving() const override;
    const CPlaybackLink& PlaybackLink() const override;
    float ReplaySpeed() const override;
    void ChangeReplaySpeed(float speed) override;

private:
    CPlayScreen& m_play;
    CPlayHud& m_hud;
};
