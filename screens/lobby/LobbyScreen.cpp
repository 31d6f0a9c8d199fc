/*
 * Runs the lobby screen as a phase machine. Update loads and enters the lobby and fades in, then
 * dispatches each frame by phase to lobby input, the community window, the exit and tutorial
 * questions or the error popup. While Reading allows it, Update also runs the packet loop with
 * this screen as its ILobbyEvents. Player actions send requests and set the wait cursor; the
 * answers arrive through the On callbacks, which either show a box or call BeginLeave. BeginLeave
 * starts a fade, and once it ends Leave builds the screen named by m_next.
 */
#include "screens/lobby/LobbyScreen.h"

#include <cmath>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TutorialProgress.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "net/ChatInputProcess.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/CommunityRequests.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/ConnecterPopup.h"
#include "screens/lobby/LobbyRequests.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/LobbyWindow.h"
#include "screens/lobby/MakeRoomWindow.h"
#include "screens/lobby/QuickJoinWindow.h"
#include "screens/lobby/RoomPasswordWindow.h"
#include "platform/EndReason.h"
#include "platform/Input.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiCheckButton.h"
#include "ui/UiButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/ScriptManager.h"
#include "world/WorldObjectManager.h"

namespace {

// Indexed like the windows array in Load: lobby, make-room, room-password and quick-join.
constexpr const char* kLayoutNames[4] = {"LOBBY2.DUI", "MAKEROOM2.DUI", "ROOMINPASS.DUI", "QUICKJOIN2.DUI"};
constexpr const char* kTutorialScript = "TUTORIAL.DAT";
// The versus-machines mode asks more of the machine than the client's start.
constexpr uint32_t kPvmMemoryMb = 512;
constexpr uint32_t kPvmMhz = 1200;
constexpr uint32_t kPvmVideoMb = 64;

// A null window never counts as shown.
bool Shown(const CUiWindow* window) { return window && !window->HasFlags(UI_HIDDEN); }

}  // namespace

CScreen* NewLobbyScreen(IScreenHost& host, CMatch& match) { return new CLobbyScreen(host, match); }

CLobbyScreen::CLobbyScreen(IScreenHost& host, CMatch& match)
    : CLobbySideScreen(host, match, "The lobby screen", kClearColor) {}

CLobbyScreen::~CLobbyScreen() {
    if (m_popup) g_pUiManager->DeleteWindow(m_popup);
    m_popup = nullptr;
}

// Every failing step returns 0, which Update turns into SCREEN_FATAL; the windows are created
// before their layouts so each layout can fill its window.
int CLobbyScreen::Load() {
    IScreenHost& host = Host();
    m_window = new CLobbyWindow(host.Input(), Session());
    m_makeRoom = new CMakeRoomWindow(host.Input(), true);
    m_password = new CRoomPasswordWindow(host.Input());
    m_quickJoin = new CQuickJoinWindow();
    CUiWindow* windows[4] = {m_window, m_makeRoom, m_password, m_quickJoin};
    for (int i = 0; i < 4; ++i)
        if (!HoldLayout(kLayoutNames[i], windows[i])) return 0;
    if (!m_community.Load(m_window->ChatList())) return 0;
    if (!m_options.Load()) return 0;
    // Both icons go to ShowRoomList with every room page, so both must load.
    m_icons[0] = HoldTexture("SM.DDS");
    m_icons[1] = HoldTexture("PVM.DDS");
    if (!m_icons[0] || !m_icons[1]) return 0;
    if (!host.PlayBgmByName("BGM-LOBBY.OGG")) {
        // Without a sound device the lobby goes on silently.
        if (g_pSoundManager->IsEnabled()) return 0;
    }
    CUiManager& ui = host.Ui();
    // The popup starts hidden with the lobby's items; ShowConnecterPopup refills it for each
    // source before showing it.
    m_popup = new CConnecterPopup(m_window);
    m_popup->Create("CONNECTER_POPUP");
    m_popup->Fill({MSG_POPUP_MENU_WHISPER, MSG_POPUP_MENU_FRIEND_ADD, MSG_POPUP_MENU_OUTSIDE_CUT});
    ui.ShowWindow(m_popup, false);
    for (CUiWindow* window : {static_cast<CUiWindow*>(m_makeRoom), static_cast<CUiWindow*>(m_password),
                              static_cast<CUiWindow*>(m_quickJoin)}) {
        lobby::CentreWindow(window, host);
        ui.ShowWindow(window, false);
    }
    SetUpFade(host, true);
    m_window->ChatModeLabel()->SetText(GetMessageText(MSG_CHAT_SEND_TO_ALL));
    const RoomPage empty{};
    // An empty page is drawn at once with both pages 0, so the list shows before the first room
    // list arrives.
    m_window->ShowRoomList(empty, ROOM_LIST_WAITING, 0, 0, m_icons);
    return 1;
}

// Runs once after Load. A session marked as returned to the lobby only asks for the room list.
// Otherwise the lobby-enter request goes out, and the room list waits for OnLobbyEntered.
void CLobbyScreen::EnterLobby() {
    IScreenHost& host = Host();
    CClientSession& session = Session();
    // Reset here and set to 1 again by practice, a made room or the tutorial.
    World().host = 0;
    host.Input().Reset();
    m_window->AllRoomsBox()->SetChecked(true);
    m_window->WaitingRoomsBox()->SetChecked(false);
    SetPhase(PHASE_FADE_IN);
    // The chat byte limit depends on the nickname, which is already in the session here.
    m_window->ChatEdit()->SetByteLimit(LobbyChatByteLimit(session.nickname));
    m_window->TotalText()->SetText(FormatText(GetMessageText(MSG_LOBBY_CONNECTER), 0));
    CNetClient* net = Net();
    if (session.returnedToLobby) {
        // RequestRoomList has already shown the error popup on failure, and the ban notice is then
        // not shown.
        if (!RequestRoomList()) return;
        if (session.banNotice) {
            // Cleared before it is shown, so the notice appears once.
            session.banNotice = false;
            AddChatLine(m_window->ChatList(), GetMessageText(MSG_LOBBY_BAN), kBanNoticeColour);
        }
    } else if (!net || !SendLobbyEnter(*net, session.accountId, session.nickname)) {
        ShowErrorPopup(1);
    }
}

// Asks for the pager's current kind and page. A missing connection or failed send shows the error
// popup and returns 0 so callers can stop.
int CLobbyScreen::RequestRoomList() {
    CNetClient* net = Net();
    if (!net || !SendRoomListRequest(*net, m_pager.Kind(), static_cast<uint16_t>(m_pager.CurrentPage()))) {
        ShowErrorPopup(1);
        return 0;
    }
    return 1;
}

// m_waitCursor blocks lobby input, CreateRoom, JoinRoom, QuickJoin and UpdateCommon's input while
// a request is out.
void CLobbyScreen::SetBusy(bool busy) {
    m_waitCursor = busy;
    lobby::SelectCursor(Host(), busy ? lobby::kWaitCursor : lobby::kNormalCursor);
}

void CLobbyScreen::ShowBoxText(const std::string& text) { lobby::ShowBox(Host(), text.c_str(), 1); }

// The music fades out unless the target is the channel screen, which Leave also spares from
// StopBgm; PHASE_LEAVING then waits for the fade before Leave runs.
void CLobbyScreen::BeginLeave(int next) {
    IScreenHost& host = Host();
    SetBusy(true);
    m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
    m_next = next;
    if (next != NEXT_CHANNEL)
        if (CZEMSound* music = host.Bgm()) music->FadeOut(100);
    SetPhase(PHASE_LEAVING);
}

int CLobbyScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD:
            SetBusy(true);
            // lobbyReady stays false if Load fails.
            Session().lobbyReady = false;
            if (!Load()) return SCREEN_FATAL;
            Session().lobbyReady = true;
            EnterLobby();
            break;
        case PHASE_FADE_IN:
            // The fade-in ends into the lobby only once entry is settled. A return ends it at
            // once; a first entry ends it only after OnLobbyEntered sets m_entered. Until then
            // packets are still read.
            if (!m_fade.Done()) break;
            if (Session().returnedToLobby) {
                Session().returnedToLobby = false;
                SetPhase(PHASE_LOBBY);
                SetBusy(false);
            } else if (m_entered) {
                m_entered = false;
                SetPhase(PHASE_LOBBY);
                SetBusy(false);
                // The tutorial question is asked only on a first entry, when the tutorial is not
                // done and has not been cancelled before.
                if (Session().player.TutorialDone() == 0 && !Session().tutorialCancel) {
                    lobby::ShowBox(Host(), GetMessageText(MSG_LOBBY_IS_TUTORIAL), 2);
                    SetPhase(PHASE_TUTORIAL_QUESTION);
                }
            }
            break;
        case PHASE_LOBBY:
            UpdateLobby();
            break;
        case PHASE_EXIT_QUESTION:
            UpdateExitQuestion();
            break;
        case PHASE_LEAVING:
            if (m_fade.Done()) return Leave();
            break;
        case PHASE_COMMUNITY:
            UpdateCommunity();
            break;
        // Reached when the room screen could not be made; Reading is false here, so the lobby only
        // idles.
        case PHASE_ROOM_JOINED:
            break;
        case PHASE_TUTORIAL_QUESTION:
            UpdateTutorialQuestion();
            break;
        // Any other phase belongs to the error popup, and a nonzero popup result ends the screen
        // with that value.
        default: {
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    // Packets are read only in the fade-in, lobby and community phases. The loop's ReadsOn asks
    // Reading again after each packet, so reading stops in the same frame a callback calls
    // BeginLeave.
    if (Reading()) {
        CNetClient* net = Net();
        if (net && !m_loop.Run(*net, Session(), Dt(), *this)) ShowErrorPopup(1);
    }
    const int current = Phase();
    // UI input is passed on only in phases where the player acts, and never while the wait cursor
    // is up or the window lacks focus.
    const bool inputPhase = current == PHASE_LOBBY || current == PHASE_EXIT_QUESTION || current == PHASE_COMMUNITY ||
                            current == PHASE_TUTORIAL_QUESTION || current >= kPhaseErrorPopup;
    UpdateCommon(!m_waitCursor && inputPhase && host.HasWindowFocus() ? 1 : 0, nullptr, 1);
    // The pager ticks every frame, whatever the phase.
    UpdateCoolDowns();
    return SCREEN_RUNNING;
}

// The pager is ticked by dt. Its answers then enable or disable both page buttons together and
// each list-kind box on its own.
void CLobbyScreen::UpdateCoolDowns() {
    m_pager.Tick(Dt());
    const int pages = m_pager.PageButtonsEnabled() ? 1 : 0;
    m_window->CommandButton(CLobbyWindow::CMD_BEFORE)->SetEnabled(pages);
    m_window->CommandButton(CLobbyWindow::CMD_NEXT)->SetEnabled(pages);
    m_window->AllRoomsBox()->SetEnabled(m_pager.KindBoxEnabled(ROOM_LIST_ALL) ? 1 : 0);
    m_window->WaitingRoomsBox()->SetEnabled(m_pager.KindBoxEnabled(ROOM_LIST_WAITING) ? 1 : 0);
}

// The windows are checked in a fixed order: options, make-room, password, then quick-join. The
// first one shown takes the frame. Returning 1 keeps UpdateLobby from reading the same Escape as
// leaving.
int CLobbyScreen::UpdateSmallWindows() {
    IScreenHost& host = Host();
    // Escape is read once and goes only to the first shown window in that order.
    const bool escape = host.Input().KeyReleased(platform::DIK_ESCAPE) != 0;
    if (m_options.Update(escape)) return 1;
    if (Shown(m_makeRoom)) {
        if (escape) {
            m_makeRoom->Close();
        } else if (m_makeRoom->TakeOk()) {
            CreateRoom();
        }
        return 1;
    }
    if (Shown(m_password)) {
        if (escape) {
            m_password->Close();
        } else if (m_password->TakeAccept()) {
            JoinRoom();
        }
        return 1;
    }
    if (Shown(m_quickJoin)) {
        if (escape) {
            m_quickJoin->Close();
        } else if (m_quickJoin->TakeJoin()) {
            QuickJoin();
        }
        return 1;
    }
    return 0;
}

void CLobbyScreen::UpdateLobby() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CUiManager& ui = host.Ui();
    IMessageBoxHost& box = host.MessageBox();
    // A shown connecter popup takes mouse presses before anything else.
    if (UpdatePopup()) return;
    // A mode 1 box (as ShowBoxText shows) blocks the lobby until it is confirmed.
    if (box.Visible() && box.Mode() == 1) {
        CheckMessageBoxConfirm();
        if (box.Visible()) return;
        // The box was just confirmed: back to the window the player was typing in.
        if (Shown(m_makeRoom)) {
            ui.SetFocus(m_makeRoom->TitleEdit());
        } else if (Shown(m_password)) {
            // A join refused because the room no longer exists closes the password window; any
            // other refusal lets the player try the password again.
            if (ErrorReport().GetCode() == MSG_LOBBY_GAMEROOM_NOT_EXIST) {
                m_password->Close();
            } else {
                m_password->Retry();
            }
        }
        return;
    }
    // While a request is out, the lobby reads no input and keeps the wait cursor.
    if (m_waitCursor) return;
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    if (UpdateSmallWindows()) return;

    CLobbyWindow& w = *m_window;
    // Escape or the back button returns to the channel screen.
    if (input.KeyReleased(platform::DIK_ESCAPE) || w.TakeCommand(CLobbyWindow::CMD_BACK)) {
        BeginLeave(NEXT_CHANNEL);
        return;
    }
    if (input.KeyPressed(platform::DIK_UP)) w.MoveSelection(-1);
    if (input.KeyPressed(platform::DIK_DOWN)) w.MoveSelection(+1);

    const bool before = w.TakeCommand(CLobbyWindow::CMD_BEFORE);
    // Next is not taken in a frame where Before was pressed, so one frame never moves the page
    // twice.
    const bool next = !before && w.TakeCommand(CLobbyWindow::CMD_NEXT);
    // The pager decides whether the page may move; only then is the selection cleared and the new
    // page requested.
    if ((before && m_pager.Before()) || (next && m_pager.Next())) {
        w.SelectRow(-1);
        UpdateCoolDowns();
        RequestRoomList();
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_JOIN) && w.SelectedRow() >= 0) {
        // A row whose password field is 1 opens the password window first; JoinRoom reads the
        // password from it once it is accepted.
        if (m_rooms[static_cast<size_t>(w.SelectedRow())].password == 1) {
            m_password->Open();
        } else {
            JoinRoom();
        }
        return;
    }
    if (input.KeyPressed(platform::DIK_TAB)) w.ChatModeLabel()->SetText(GetMessageText(MSG_CHAT_SEND_TO_ALL));
    // Enter first moves focus to the chat box; a second Enter sends through UpdateChat.
    if (lobby::EnterPressed(Host().Input())) {
        UpdateChat();
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_COMMUNITY)) {
        m_community.Open();
        SetPhase(PHASE_COMMUNITY);
        return;
    }
    // Alt+F4 asks the same exit question as the exit button instead of closing at once.
    const bool alt = input.KeyDown(platform::DIK_LMENU) || input.KeyDown(platform::DIK_RMENU);
    if (w.TakeCommand(CLobbyWindow::CMD_EXIT) || (alt && input.KeyPressed(platform::DIK_F4))) {
        lobby::ShowBox(Host(), GetMessageText(MSG_LOBBY_PROGRAM_EXIT), 2);
        SetPhase(PHASE_EXIT_QUESTION);
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_PRACTICE)) {
        CNetClient* net = Net();
        // Practice only notifies the server; the room is set up locally and the lobby leaves
        // without waiting for a room answer.
        if (!net || !SendLobbyNotice(*net, PK_PRACTICE_START)) {
            ShowErrorPopup(1);
            return;
        }
        {
            World().gameMode = GameMode::Online;
            World().host = 1;
            // A practice room is kept by this client alone, its creator in the first slot.
            World().practiceGame = 1;
            World().localSlot = 0;
        }
        CClientSession& session = Session();
        session.roomNumber = 0;
        // The room opens on the first map of the playable list: a map left over
        // from an earlier room may not be in that list.
        if (host.MapCount(0) > 0) session.room.SetMapId(static_cast<uint16_t>(host.Map(0, 0).key));
        session.room.SetGuardianChoice(0);
        // The practice room seats this entry; the own slot is found by its nickname.
        session.ownEntry.SetNickname(session.nickname);
        ui.SetFocus(nullptr);
        BeginLeave(NEXT_ROOM_MADE);
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_TUTORIAL)) {
        StartTutorial();
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_SHOP)) {
        SendNotice(PK_GO_TO_SHOP, NEXT_MARKET);
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_MYINFO)) {
        SendNotice(PK_GO_TO_SHOP, NEXT_MYINFO);
        return;
    }
    // A kind-box click returns after it is handled. SwitchKind's true means a new list must be
    // requested, and both boxes are set from the pager in either case.
    for (uint16_t kind : {ROOM_LIST_ALL, ROOM_LIST_WAITING}) {
        if (!w.TakeListKindClick(kind)) continue;
        // Exactly one box stays checked, whichever was clicked.
        if (m_pager.SwitchKind(kind)) {
            w.SelectRow(-1);
            RequestRoomList();
        }
        w.AllRoomsBox()->SetChecked(m_pager.Kind() == ROOM_LIST_ALL);
        w.WaitingRoomsBox()->SetChecked(m_pager.Kind() == ROOM_LIST_WAITING);
        UpdateCoolDowns();
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_MAKEROOM)) {
        // Ranks from kMakeRoomRankLimit up may not make rooms; the make-room window receives the
        // rank when it opens.
        if (Session().rankNumber >= kMakeRoomRankLimit) {
            ShowBoxText(GetMessageText(MSG_LOBBY_NOT_MAKEROOM_BADRANK));
        } else {
            m_makeRoom->Open(Session().rankNumber);
        }
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_QUICKJOIN)) {
        m_quickJoin->Open();
        return;
    }
    if (w.TakeCommand(CLobbyWindow::CMD_OPTION)) {
        m_options.Open();
        return;
    }
    if (w.TakePopupRequest()) ShowConnecterPopup(POPUP_LOBBY);
}

void CLobbyScreen::UpdateCommunity() {
    if (UpdatePopup()) return;
    // A 0 from the community window means it has closed; the popup is hidden and the lobby phase
    // resumes.
    if (!m_community.Update(Dt())) {
        Host().Ui().ShowWindow(m_popup, false);
        SetPhase(PHASE_LOBBY);
        return;
    }
    if (m_community.TakePopupRequest()) {
        const int tab = m_community.Window()->CurrentTab();
        // Only the friends and guild tabs open a popup; a request from any other tab is dropped.
        if (tab == CCommunityWindow::TAB_FRIENDS) ShowConnecterPopup(POPUP_FRIENDS);
        if (tab == CCommunityWindow::TAB_GUILD) ShowConnecterPopup(POPUP_GUILD);
    }
}

int CLobbyScreen::UpdatePopup() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    // Any of the three mouse buttons acts on a shown popup. The name comes from the list that
    // opened it, kept in m_popupSource.
    if (!Shown(m_popup) || !(input.MousePressed(0) || input.MousePressed(1) || input.MousePressed(2))) return 0;
    const std::string name = m_popupSource == POPUP_LOBBY ? m_window->ChosenName() : m_community.ChosenName();
    CClientSession& session = Session();
    const int chosen = m_popup->TakeSelected();
    if (chosen == CConnecterPopup::ITEM_WHISPER) {
        if (!StartWhisperTo(Host().MessageBox(), session, name.c_str(), m_window->ChatList())) ShowErrorPopup(1);
    } else if (chosen == CConnecterPopup::ITEM_FRIEND && m_popupSource == POPUP_FRIENDS) {
        // The friend list's second item takes the friend off it, after the question.
        m_community.Window()->PressCommand(CCommunityWindow::BTN_DELETE_FRIEND);
    } else if (chosen == CConnecterPopup::ITEM_FRIEND) {
        // true adds a friend; the block item below passes false.
        AddCommunityMember(Host().MessageBox(), session, name, true, m_window->ChatList());
    } else if (chosen == CConnecterPopup::ITEM_BLOCK) {
        AddCommunityMember(Host().MessageBox(), session, name, false, m_window->ChatList());
    }
    // The popup is hidden and sent back whatever was chosen, even nothing, and the 1 ends the
    // caller's frame.
    host.Ui().ShowWindow(m_popup, false);
    host.Ui().SendToBack(m_popup);
    return 1;
}

// Each source fills its own items: the friends list's second item deletes rather than adds, and
// the guild list has no block item. The popup opens at the cursor.
void CLobbyScreen::ShowConnecterPopup(PopupSource source) {
    IScreenHost& host = Host();
    platform::CursorPoint cursor{};
    host.Input().GetCursor(&cursor);
    m_popupSource = source;
    if (source == POPUP_FRIENDS) {
        m_popup->Fill({MSG_POPUP_MENU_WHISPER, MSG_POPUP_MENU_FRIEND_DELETE, MSG_POPUP_MENU_OUTSIDE_CUT});
    } else if (source == POPUP_GUILD) {
        m_popup->Fill({MSG_POPUP_MENU_WHISPER, MSG_POPUP_MENU_FRIEND_ADD});
    } else {
        m_popup->Fill({MSG_POPUP_MENU_WHISPER, MSG_POPUP_MENU_FRIEND_ADD, MSG_POPUP_MENU_OUTSIDE_CUT});
    }
    m_popup->SetPosition(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    host.Ui().ShowWindow(m_popup, true);
    host.Ui().BringToFront(m_popup);
}

// The lobby leaves only once the notice is sent; shop and my-info both send PK_GO_TO_SHOP and
// differ only in the next screen.
void CLobbyScreen::SendNotice(uint16_t id, int next) {
    CNetClient* net = Net();
    if (!net || !SendLobbyNotice(*net, id)) {
        ShowErrorPopup(1);
        return;
    }
    BeginLeave(next);
}

void CLobbyScreen::UpdateChat() {
    CUiManager& ui = Host().Ui();
    CUiEditBox* edit = m_window->ChatEdit();
    if (ui.Focus() != edit) {
        ui.SetFocus(edit);
        return;
    }
    const std::string text = edit->GetText();
    // Empty text or text of spaces only stays in the box and is not sent.
    if (text.find_first_not_of(' ') == std::string::npos) return;
    CClientSession& session = Session();
    const ChatRecord* record =
        ProcessChatInput(Host().MessageBox(), m_window->ChatModeLabel(), session, text, m_window->ChatList());
    // A record whose text starts with the 15-character CHAT_SEND_ERROR marker shows the error
    // popup and leaves the typed text in place.
    if (record && record->text.compare(0, 15, "CHAT_SEND_ERROR") == 0) {
        ShowErrorPopup(1);
        return;
    }
    if (record) {
        CNetClient* net = Net();
        if (!net || !SendLobbyChat(*net, session.nickname, record->text)) {
            ShowErrorPopup(1);
            return;
        }
    }
    edit->SetText("");
}

void CLobbyScreen::UpdateExitQuestion() {
    IScreenHost& host = Host();
    IMessageBoxHost& box = host.MessageBox();
    const int answer = PollMessageBoxResult(box);
    // Answer 1 sends the quit request and returns to the lobby phase under the wait cursor without
    // hiding the box. The server's quit answer then calls BeginLeave(NEXT_QUIT), and m_quitAsked
    // tells Leave that the player asked.
    if (answer == 1) {
        CNetClient* net = Net();
        if (!net || !SendLobbyQuit(*net, Session().accountId)) {
            box.HideBox();
            ShowErrorPopup(1);
            return;
        }
        m_quitAsked = true;
        SetBusy(true);
        SetPhase(PHASE_LOBBY);
    } else if (answer == 0 || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        box.HideBox();
        SetPhase(PHASE_LOBBY);
    }
}

void CLobbyScreen::UpdateTutorialQuestion() {
    IScreenHost& host = Host();
    IMessageBoxHost& box = host.MessageBox();
    const int answer = PollMessageBoxResult(box);
    if (answer == 1) {
        box.HideBox();
        SetPhase(PHASE_LOBBY);
        StartTutorial();
    } else if (answer == 0 || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        box.HideBox();
        CClientSession& session = Session();
        // The cancel goes into the session, so this session does not ask again, and into saved
        // progress keyed by the nickname.
        session.tutorialCancel = 1;
        CTutorialProgress progress;
        progress.SetTutorialCancel(1);
        progress.SaveTutorialCancel(session.nickname);
        SetPhase(PHASE_LOBBY);
    }
}

int CLobbyScreen::StartTutorial() {
    IScreenHost& host = Host();
    CScriptManager* scripts = &*g_pScriptManager;
    // The script must open before the server hears of the tutorial; every failure clears the
    // scripts so nothing half-loaded remains.
    scripts->Clear();
    if (!scripts->Open(kTutorialScript)) {
        const std::string why = ErrorReport().Text();
        scripts->Clear();
        // The player sees which file is missing or broken.
        ShowBoxText(why.find(kTutorialScript) == std::string::npos ? std::string(kTutorialScript) + "\n" + why : why);
        return 0;
    }
    CNetClient* net = Net();
    if (!net || !SendLobbyNotice(*net, PK_TUTORIAL_START)) {
        scripts->Clear();
        ShowErrorPopup(1);
        return 0;
    }
    CWorldObjectManager& world = World();
    world.gameMode = GameMode::Tutorial;
    // The player stays logged in through the tutorial, and its end takes him back to the lobby.
    world.online = 1;
    // No other machine plays along: this one decides the match's outcomes.
    world.host = 1;
    // The tutorial's hero stands in the first slot, and so does the player,
    // whichever slot and side the last room gave him.
    world.SetLocalSlot(0);
    host.Ui().SetFocus(nullptr);
    CClientSession& session = Session();
    // The tutorial is the player's alone: what the last room's match left in
    // the slots (its heroes, names and loading values) would bring its
    // players into it.
    for (CPlayerSlot& slot : session.slots) slot.Empty();
    // The tutorial's map is the first of the tutorial list; the script names it otherwise.
    if (host.MapCount(2) > 0) {
        session.mapFile = host.Map(2, 0).fileName;
        session.mapId = static_cast<uint32_t>(host.Map(2, 0).key);
    } else {
        session.mapFile = scripts->MapFile();
    }
    // The hero in slot 0 is keyed by the hash of the script's hero name.
    session.slots[0].heroId = NameHash(scripts->HeroName());
    BeginLeave(NEXT_LOADING);
    return 1;
}

bool CLobbyScreen::CheckSpecFor(int mode) {
    // Only mode 1 is checked, against the kPvm minimums. A failing machine gets the check's error
    // text in a box, and the caller sends nothing.
    if (mode != 1) return true;
    IScreenHost& host = Host();
    if (host.CheckMinimumSpec(kPvmMemoryMb, kPvmMhz, "1.2 GHz", kPvmVideoMb, 1)) return true;
    ShowBoxText(ErrorReport().Text());
    return false;
}

// The checks run in order: bad words in the title, the machine, then the title and password. A
// missing title only moves focus to the title box. Only when all pass is the wait cursor set and
// the request sent. The answer arrives in OnRoomAnswer.
void CLobbyScreen::CreateRoom() {
    if (m_waitCursor) return;
    const int mode = m_makeRoom->Settings().Mode();
    IScreenHost& host = Host();
    const MakeRoomRequest request = m_makeRoom->Request(host.SumMapChecks());
    if (Session().words.HasBadWord(request.title)) {
        ShowBoxText(GetMessageText(MSG_LOBBY_ROOMMAKE_FILTER_ERROR));
        return;
    }
    if (!CheckSpecFor(mode)) return;
    std::string message;
    const RoomInputCheck check = CheckRoomInput(request.title, request.password, &message);
    if (check == ROOM_INPUT_NO_TITLE) {
        host.Ui().SetFocus(m_makeRoom->TitleEdit());
        return;
    }
    if (check != ROOM_INPUT_OK) {
        ShowBoxText(message);
        return;
    }
    SetBusy(true);
    host.Ui().SetFocus(nullptr);
    uint8_t payload[kMakeRoomSize];
    const size_t length = WriteMakeRoom(payload, sizeof payload, request);
    CNetClient* net = Net();
    // A zero length from WriteMakeRoom is treated like a failed send.
    if (!net || !length || !net->SendPacket(PK_MAKE_ROOM, payload, static_cast<int>(length))) ShowErrorPopup(1);
}

void CLobbyScreen::JoinRoom() {
    const int row = m_window->SelectedRow();
    if (row < 0 || m_waitCursor) return;
    const RoomListRecord& room = m_rooms[static_cast<size_t>(row)];
    // An empty slot holds no room to join.
    if (room.state == 0) return;
    if (!CheckSpecFor(room.mode)) return;
    IScreenHost& host = Host();
    // The password box is read only for a locked room; an empty password moves focus to the box
    // instead of sending.
    const std::string password = room.password == 1 ? m_password->Edit()->GetText() : "";
    if (room.password == 1 && password.empty()) {
        host.Ui().SetFocus(m_password->Edit());
        return;
    }
    SetBusy(true);
    host.Ui().SetFocus(nullptr);
    uint8_t payload[kJoinRoomSize];
    const size_t length = WriteJoinRoom(payload, sizeof payload, room.number, password, host.SumMapChecks());
    CNetClient* net = Net();
    // As with making a room, a zero length counts as a failed send.
    if (!net || !length || !net->SendPacket(PK_JOIN_ROOM, payload, static_cast<int>(length))) ShowErrorPopup(1);
}

void CLobbyScreen::QuickJoin() {
    if (m_waitCursor) return;
    const CRoomSettings& settings = m_quickJoin->Settings();
    if (!CheckSpecFor(settings.Mode())) return;
    IScreenHost& host = Host();
    SetBusy(true);
    host.Ui().SetFocus(nullptr);
    uint8_t payload[kQuickJoinSize];
    const size_t length = WriteQuickJoin(payload, sizeof payload, settings.Choice() == 0, host.SumMapChecks(),
                                         static_cast<uint8_t>(settings.Mode()), m_quickJoin->RandomTeams() ? 1 : 0);
    CNetClient* net = Net();
    // Quick join sends its settings without a room; the answer's room number is used in
    // OnRoomAnswer.
    if (!net || !length || !net->SendPacket(PK_QUICK_JOIN, payload, static_cast<int>(length))) ShowErrorPopup(1);
}

// Runs once the leaving fade is done. For each m_next it releases what that target needs and
// pushes the new screen. A screen that cannot be made leaves the lobby running in
// PHASE_ROOM_JOINED.
int CLobbyScreen::Leave() {
    IScreenHost& host = Host();
    host.MessageBox().HideBox();
    host.Input().Reset();
    CClientSession& session = Session();
    // Only the channel screen keeps the lobby music.
    if (m_next != NEXT_CHANNEL) host.StopBgm();
    CScreen* nextScreen = nullptr;
    switch (m_next) {
        case NEXT_CHANNEL:
            // The channel screen is reached with the connection closed and the session marked as
            // returning.
            host.CloseConnection();
            session.returnedToLobby = true;
            session.returning = true;
            nextScreen = host.ScreenTable().Make(ScreenId::Channel, host);
            break;
        case NEXT_QUIT:
            // The server's answer to a quit ends the program, asked for or not.
            platform::NoteEndReason(m_quitAsked ? "the player quit in the lobby"
                                                : "the server sent the lobby's quit answer (message 3001) unasked");
            host.CloseConnection();
            return SCREEN_FINISHED;
        case NEXT_MARKET:
        case NEXT_MYINFO:
            nextScreen = host.ScreenTable().Make(m_next == NEXT_MARKET ? ScreenId::Market : ScreenId::MyInfo, host);
            break;
        case NEXT_LOADING:
            nextScreen = host.ScreenTable().Make(ScreenId::Loading, host);
            break;
        // Covers the room targets: a made room (practice included), a joined room and a
        // quick-joined room.
        default:
            session.leaveToLobby = false;
            // The room's record comes from the server behind its answer (a
            // practice room builds its own): the record an earlier room left
            // is not this room's, and neither is the map list of its mode.
            session.roomRefresh = false;
            nextScreen = host.ScreenTable().Make(ScreenId::WaitRoom, host);
            break;
    }
    if (!nextScreen) {
        SetPhase(PHASE_ROOM_JOINED);
        return SCREEN_RUNNING;
    }
    host.Screens().PushScreen(nextScreen);
    return SCREEN_FINISHED;
}


// Handles the answer to a first entry. The player record and money go to the session, guild state
// to the community window, and a pending notice code is kept.
void CLobbyScreen::OnLobbyEntered(const LobbyEnterResult& result) {
    CClientSession& session = Session();
    session.player = result.record;
    session.money = result.record.Cra();
    m_community.TakeEntryGuild(result.record.GuildState(), result.record.GuildNumber(), result.record.GuildMaster(),
                               result.record.GuildName());
    if (IsPendingLobbyNotice(result.reason)) session.pendingNotice = result.reason;
    // On failure m_entered stays false and the community requests are not sent.
    if (!RequestRoomList()) return;
    // m_entered lets the fade-in phase end only after this answer and its room list request.
    m_entered = true;
    CNetClient* net = Net();
    if (!net || !SendEntryCommunityRequests(*net, session.nickname, result.record)) ShowErrorPopup(1);
}

void CLobbyScreen::OnRoomList(const RoomPage& rooms) {
    // The page is kept so that JoinRoom and OnRoomAnswer can index it by the selected row.
    m_rooms = rooms;
    m_window->ShowRoomList(m_rooms, m_pager.Kind(), m_pager.Page(ROOM_LIST_ALL), m_pager.Page(ROOM_LIST_WAITING),
                           m_icons);
}

void CLobbyScreen::OnLobbyUsers(const LobbyUserList& users) { m_window->ShowLobbyUsers(users, Session().nickname); }

void CLobbyScreen::OnChatLine(const std::string& line, uint32_t colour) {
    AddChatLine(m_window->ChatList(), line, colour);
}

void CLobbyScreen::OnRoomAnswer(uint16_t id, uint8_t result, uint8_t reason, uint16_t room) {
    CClientSession& session = Session();
    CUiManager& ui = Host().Ui();
    // A success ends any practice state and leaves for the room; only a made room makes this
    // client the host.
    if (result == 1) {
        ui.SetFocus(nullptr);
        // A room on the server: whatever practice came before is over.
        {
            World().practiceGame = 0;
            World().gameMode = GameMode::Online;
        }
        if (id == PK_MAKE_ROOM_RESULT) {
            World().host = 1;
            session.roomNumber = room;
            m_makeRoom->Close();
            BeginLeave(NEXT_ROOM_MADE);
        } else if (id == PK_JOIN_ROOM_RESULT) {
            const int row = m_window->SelectedRow();
            // A join answer carries no room number, so it comes from the selected row, or 0 when
            // none is selected.
            session.roomNumber = row >= 0 ? m_rooms[static_cast<size_t>(row)].number : 0;
            m_password->Close();
            BeginLeave(NEXT_ROOM_JOINED);
        } else {
            session.roomNumber = room;
            m_quickJoin->Close();
            BeginLeave(NEXT_QUICK_JOINED);
        }
        return;
    }
    // A refusal clears the wait cursor, empties the password box for a join and closes a shown
    // quick-join window. It then shows the text for the server's reason.
    SetBusy(false);
    if (id == PK_JOIN_ROOM_RESULT) m_password->Edit()->SetText("");
    if (id == PK_QUICK_JOIN_RESULT && Shown(m_quickJoin)) m_quickJoin->Close();
    ReportServerResult(reason);
    ShowBoxText(ErrorReport().Text());
}

void CLobbyScreen::OnQuitAnswer() { BeginLeave(NEXT_QUIT); }

// The packet loop's ReadsOn also asks this after every packet, so a phase change made by a
// callback stops reading at once.
bool CLobbyScreen::Reading() const {
    const int phase = Phase();
    return phase == PHASE_FADE_IN || phase == PHASE_LOBBY || phase == PHASE_COMMUNITY;
}

int CLobbyScreen::OnOtherPacket(const NetPacket& packet) {
    // The community window sees the packet first, and a negative result means it did not take it.
    // AfterSharedMessage follows the shared handler for every other id.
    const int community = m_community.HandleAnswer(packet);
    if (community >= 0) return community;
    const int result = lobby::HandleOtherMessage(*this, Session(), packet, m_window->ChatList());
    m_community.AfterSharedMessage(packet.id);
    return result;
}
