// The windows the play screen shows over the match: the main panel, the status
// panel and the top bar, the chat box, the game menu with its options, rank
// board and a replay's control bar, the item shop with the combination list,
// the help window and the portraits the panels draw. It loads them with the
// match, releases them with the screen and shows, hides and places them; what
// they do to the match goes through the screen's input and the match's intents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCombineListWindow;
class CGameMenuWindow;
class CItemShopWindow;
class COptionsWindow;
class CPlayChatWindow;
class CPlayHelpWindow;
class CPlayMainPanel;
class CPlayWindowHost;
class CPlayScreen;
class CPlayerRankWindow;
class CReplayControlWindow;
class CResource;
class CStatusPanel;
class CTopBarPanel;
class CUiWindow;
class CZEMDXInput;

class CPlayHud {
public:
    enum WindowIndex : int {
        WINDOW_MENU, WINDOW_SHOP, WINDOW_UNIT_INFO, WINDOW_OPTIONS, WINDOW_COMBINATION, WINDOW_RANKING,
        WINDOW_HELP, WINDOW_REPLAY,
    };

    explicit CPlayHud(CPlayScreen& play);
    CPlayHud(const CPlayHud&) = delete;
    CPlayHud& operator=(const CPlayHud&) = delete;
    ~CPlayHud();

    // The windows by groups, in the order the screen stacks them with its
    // own; 0 when a layout is missing.
    int LoadHelpWindow();
    // The four windows (the replay control in a replay only).
    int LoadMenuLayouts();
    int LoadMainPanel();
    int LoadChatLayout();
    // Steps 4 and 7 of the windows of the match.
    int LoadShopLayouts();
    // The HUD strips: the status panel and the top bar.
    int LoadHudLayouts();
    // Each layout takes its window with it.
    void Release();

    // show: 1 shows, 0 hides, -1 toggles.
    void ToggleWindow(int index, int show);
    // A window of the lower layer in front, or hidden and sent back.
    static void ShowInFront(CUiWindow* window, bool show);
    // What leaving closes: the unit info, shop, combination list, menu and
    // options windows, the chat box and the held item's icon.
    void HideWindowsForLeave();
    CPlayHelpWindow* HelpWindow() const { return m_helpWindow; }
    // What the windows ask of the play screen, answered for all of them.
    CPlayWindowHost& WindowHost() { return *m_host; }

    // ---- The main panel, the status panel and the top bar ----
    CPlayMainPanel* MainPanel() const { return m_mainPanel; }
    CStatusPanel* StatusPanel() const { return m_statusPanel; }
    CTopBarPanel* TopBar() const { return m_topBar; }

    // ---- In-game chat: the chat box, its key and mode (PlayChat.cpp) ----
    CPlayChatWindow* ChatWindow() const { return m_chatWindow; }
    // Enter opens the chat line, or closes it when it has the focus; 1 when
    // it opened the line.
    int HandleChatKey();
    // Input mode 5: a click elsewhere or Esc closes the line.
    void InputModeChat();
    void CloseChat();
    // A line of the match's own (kill, event) into the chat box.
    void ShowChatLine(const std::string& line, uint32_t colour);
    const std::vector<std::string>& PlayChatLines() const { return m_playChatLines; }
    void PlaceChatWindow();

    // ---- The portraits of the main panel and the unit information window (PlayPortraits.cpp) ----
    // Into their targets, after the world and before the windows that show them.
    void RenderPortraits();
    void RestorePortraits();
    void InvalidatePortraits();

    // ---- Game menu, options, rank board and replay control (PlayMenuWindows.cpp) ----
    // Pauses each player may call in a match.
    static constexpr int kPausesPerMatch = 3;
    static constexpr const char* kGameMenuLayout = "PLAY_MENU.DUI";
    static constexpr const char* kOptionsLayout = "PLAY_CONFIG.DUI";
    static constexpr const char* kRankBoardLayout = "PLAY_PLAYER_RANK.DUI";
    static constexpr const char* kReplayControlLayout = "UI_PLAY_REPLAY.DUI";
    // After the UI's input: the closes the windows asked for, and the options
    // saved once their window has closed.
    void UpdateMenuWindows();
    // F10 and the menu request: the menu, or in a replay its control bar.
    void ToggleMenu(bool replay);
    // The menu windows by ToggleWindow's index (null for the others); the
    // rank board is rebuilt whenever it is toggled.
    CUiWindow* MenuWindow(int index);
    void RefreshRankBoard();
    void SyncMenuPauseButtons();
    // Quit and no contest wait until every player has loaded.
    void SetMenuLeaveButtonsEnabled(bool enable);
    void DisableNoContestButton();
    // Home and End of a replay: the previous or next player to follow.
    void StepReplayPlayer(CZEMDXInput& input);
    int PausesLeft() const { return m_pausesLeft; }
    void SetPausesLeft(int left) { m_pausesLeft = left; }
    void ChangeReplaySpeed(float speed);
    CGameMenuWindow* GameMenu() const { return m_gameMenu; }
    COptionsWindow* OptionsWindow() const { return m_optionsWindow; }
    CPlayerRankWindow* RankBoard() const { return m_rankBoard; }
    CReplayControlWindow* ReplayControl() const { return m_replayControl; }

    // ---- Item shop and combination list (PlayShop.cpp) ----
    CItemShopWindow* ShopWindow() const { return m_shopWindow; }
    CCombineListWindow* CombineList() const { return m_combineList; }
    // The item picked in the shop, whose recipes the C key lists (0: none).
    uint32_t SelectedItemId() const { return m_selectedItemId; }
    void SetSelectedItemId(uint32_t id) { m_selectedItemId = id; }
    // A refused purchase or sale: the red notice of a message entry.
    void ShopNotice(int messageId);
    int LastShopNotice() const { return m_lastShopNotice; }
    // The V and C keys (and the HUD's requests for them).
    void ToggleShop();
    void ToggleCombinationList();

private:
    void ReleaseChatLayout();
    void ReleaseMenuLayouts();
    void ReleaseShopLayouts();

    CPlayScreen& m_play;
    std::unique_ptr<CPlayWindowHost> m_host;

    CPlayHelpWindow* m_helpWindow = nullptr;
    CResource* m_helpLayout = nullptr;

    CPlayMainPanel* m_mainPanel = nullptr;
    CResource* m_mainLayout = nullptr;
    CStatusPanel* m_statusPanel = nullptr;
    CResource* m_statusLayout = nullptr;
    CTopBarPanel* m_topBar = nullptr;
    CResource* m_topBarLayout = nullptr;

    CPlayChatWindow* m_chatWindow = nullptr;
    CResource* m_chatLayout = nullptr;
    std::vector<std::string> m_playChatLines;

    CGameMenuWindow* m_gameMenu = nullptr;
    CResource* m_gameMenuLayout = nullptr;
    COptionsWindow* m_optionsWindow = nullptr;
    CResource* m_optionsLayout = nullptr;
    CPlayerRankWindow* m_rankBoard = nullptr;
    CResource* m_rankBoardLayout = nullptr;
    CReplayControlWindow* m_replayControl = nullptr;
    CResource* m_replayControlLayout = nullptr;
    int m_pausesLeft = kPausesPerMatch;

    CItemShopWindow* m_shopWindow = nullptr;
    CResource* m_shopLayout = nullptr;
    CCombineListWindow* m_combineList = nullptr;
    CResource* m_combineLayout = nullptr;
    uint32_t m_selectedItemId = 0;
    int m_lastShopNotice = -1;
};
