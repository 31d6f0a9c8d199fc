/*
 * Drives the waiting room through its phases: loading layouts and textures, fading in, running the
 * room, and fading out to hero select, the market or the lobby. Player input in UpdateRoom and
 * room packets in OnPacket both work on the session's room record. A practice room changes that
 * record locally. An online room sends a request, shows the wait cursor and waits for the server's
 * answer, which restores the normal cursor. RefreshAll and RefreshSlots redraw the window from the
 * record, and map indexes only mean something after ShowMapChoice has built the map list.
 */
#include "screens/lobby/WaitRoomScreen.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/core/TextList.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "net/ChatCommand.h"
#include "net/ChatInputProcess.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/RoomSenders.h"
#include "platform/Input.h"
#include "screens/lobby/HeroSelectScreen.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/MakeRoomWindow.h"
#include "screens/lobby/RankNames.h"
#include "screens/lobby/RoomChat.h"
#include "screens/lobby/RoomSlotView.h"
#include "screens/lobby/WaitRoomPopup.h"
#include "ui/NextDue.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiComboBox.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/MapScenario.h"
#include "world/WorldObjectManager.h"
#include "world/ZEMMap.h"

namespace {

constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kYellow = 0xffff00;
// Bytes allowed for a whole chat line, including the sender's nickname; EnterRoom takes the
// nickname's length off this.
constexpr int kChatLimit = 111;
// Upper cap on the chat edit's byte limit, whatever the nickname's length.
constexpr int kChatCap = 100;
// Text of the map combo's last row, at index m_maps.size(), which stands for no listed map.
constexpr const char* kRandomMapName = "Random Map";
// The message box with one OK button.
constexpr int kOkBox = 1;

// The map's image name: its file name without folder and extension, as a DDS.
std::string MapImageName(const std::string& fileName) {
    std::string stem = fileName;
    // For "maps\Desert.zmp" the folder goes at the last slash or backslash and the extension at
    // the last dot, giving "Desert.DDS"; a name with neither keeps that part.
    const size_t slash = stem.find_last_of("\\/");
    if (slash != std::string::npos) stem.erase(0, slash + 1);
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) stem.erase(dot);
    return FormatText("%s.%s", stem, "DDS");
}

}  // namespace

CScreen* NewWaitRoomScreen(IScreenHost& host, CMatch& match) { return new CWaitRoomScreen(host, match); }

CWaitRoomScreen::~CWaitRoomScreen() {
    if (m_popup) g_pUiManager->DeleteWindow(m_popup);
    // Each image was taken by ShowMapChoice with its own reference, so each is released one by
    // one.
    for (CResource* image : m_mapImages) g_pResourceManager->ReleaseResource(image);
}

// Returns 0 when a data file, layout or texture fails. The phase then stays PHASE_LOAD, so Update
// calls Load again on its next frame.
int CWaitRoomScreen::Load() {
    IScreenHost& host = Host();
    // The combo rows follow the list's order, so a combo index is the guardian choice value that
    // is sent or stored.
    if (!ReadTextList("GUARDIANTIME.DAT", m_guardianChoices)) return 0;
    m_window = new CWaitRoomWindow(Session());
    if (!HoldLayout("WAITROOM.DUI", m_window)) return 0;
    // Drawn from the frame it holds its players on, not as a bare frame of
    // buttons during the fade before.
    m_window->AddFlags(UI_HIDDEN);
    m_settings = new CMakeRoomWindow(host.Input(), false);
    if (!HoldLayout("MAKEROOM2.DUI", m_settings)) return 0;
    lobby::CentreWindow(m_settings, host);
    host.Ui().ShowWindow(m_settings, false);
    m_settings->DisableArrows();
    // Owned by the screen and deleted in the destructor.
    m_popup = new CWaitRoomPopup(m_window);
    m_randomMap = HoldTexture("WAITROOM_RANDOMMAP.DDS");
    m_guildMark = HoldTexture("GUILDMARK.DDS");
    if (!m_randomMap || !m_guildMark) return 0;
    for (const std::string& choice : m_guardianChoices)
        m_window->GuardianCombo()->AddItem(choice, UiColor(1.0f, 1.0f, 1.0f, 1.0f));
    PlayMusic(host, "BGM-ROOM.OGG");
    SetUpFade(host, true);
    return 1;
}

int CWaitRoomScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD: {
            // What the match left up goes, but not a box that waits for the
            // player's OK: the screen before told him something over this one
            // (a replay that could not be written), and it stays to be read.
            IMessageBoxHost& box = host.MessageBox();
            if (!box.Visible() || box.Mode() != kOkBox) box.HideBox();
            WaitCursor();
            // Resetting input keeps a key or click from the screen before from being taken in the
            // room.
            host.Input().Reset();
            if (!Load()) return SCREEN_RUNNING;
            // Every player row starts hidden until RefreshSlots fills it from the room record.
            for (int slot = 0; slot < kPlayerSlots; ++slot) {
                const CWaitRoomWindow::SlotRow& row = m_window->Row(slot);
                for (CUiObject* c : std::initializer_list<CUiObject*>{row.ready, row.nick, row.rank, row.disgrace,
                                                                      row.guild, row.slide, row.winPoint})
                    SetShown(c, false);
            }
            SetShown(m_window->StartButton(), false);
            SetShown(m_window->MapImage(), false);
            SetShown(m_window->MapCombo(), false);
            SetShown(m_window->GuardianCombo(), false);
            if (m_window->ReplayCheck()) m_window->ReplayCheck()->SetChecked(Session().saveReplay != 0);
            Session().wentToMarket = false;
            SetPhase(PHASE_FADE_IN);
            // An online room that is not refreshing builds its map list later: the room record
            // packet reaches OnRoomRecord, whose RefreshAll builds it.
            if (Session().roomRefresh || World().practiceGame == 1) {
                if (!ShowMapChoice()) return SCREEN_RUNNING;
                m_mapListBuilt = true;
            }
            // A pending leave replaces the fade-in just set: BeginLeave switches to PHASE_LEAVING
            // before the room is ever entered.
            if (Session().leaveToLobby) {
                Session().leaveToLobby = false;
                host.Ui().SetFocus(nullptr);
                BeginLeave(NEXT_LOBBY);
            }
            break;
        }
        case PHASE_FADE_IN:
            // Runs once, because EnterRoom moves the phase on to PHASE_ROOM.
            if (m_fade.Done()) EnterRoom();
            break;
        case PHASE_ROOM:
            // Only one of these runs per frame: the popup first, then a message-box confirmation,
            // then room input.
            if (!UpdatePopup() && !CheckMessageBoxConfirm()) UpdateRoom();
            break;
        case PHASE_LEAVING:
            if (m_fade.Done()) {
                CScreen* next = nullptr;
                if (m_next == NEXT_HERO_SELECT) {
                    // Clamped to 0 when the own nickname is in no slot.
                    World().localSlot = std::max(FindOwnRoomSlot(Session()), 0);
                    World().heroSelect = 1;
                    // Hero select of a practice room talks to no server.
                    if (Practice()) World().gameMode = GameMode::SinglePlay;
                    next = host.ScreenTable().Make(ScreenId::HeroSelect, host);
                } else if (m_next == NEXT_MARKET) {
                    next = host.ScreenTable().Make(ScreenId::Market, host);
                }
                // When there is no next screen, or it could not be made, the player falls back to
                // the lobby, with a room refresh flagged for it.
                if (!next) {
                    Session().roomRefresh = true;
                    Session().returnedToLobby = true;
                    next = host.ScreenTable().Make(ScreenId::Lobby, host);
                }
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                host.Screens().PushScreen(next);
                return SCREEN_FINISHED;
            }
            break;
        default: {
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    // No packets are read while loading.
    if (Phase() == PHASE_LOAD) return SCREEN_RUNNING;
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    // The first argument is 1 only when no request is awaiting an answer and the host window has
    // focus.
    UpdateCommon(!m_waitCursor && host.HasWindowFocus() ? 1 : 0, nullptr, 1);
    TickTimers();
    return SCREEN_RUNNING;
}

void CWaitRoomScreen::EnterRoom() {
    IScreenHost& host = Host();
    CClientSession& session = Session();
    SetPhase(PHASE_ROOM);
    if (Practice()) {
        // A practice room whose map id is not in a non-empty list only unhides the window. It
        // returns before the chat limit, focus and cursor below are set.
        const int index = FindMapIndex(session.room.MapId());
        if (index < 0 && !m_maps.empty()) {
            m_window->ClearFlags(UI_HIDDEN);
            return;
        }
        // A practice room's record is built locally, with the player's own entry at localSlot.
        BuildPracticeRoom(session.room, World().localSlot, session.ownEntry, session.room.MapId(),
                          session.room.GuardianChoice());
        RefreshAll();
    }
    const int ownLength = static_cast<int>(session.nickname.size());
    // A nickname of 8 bytes gives min(100, 103) = 100; one of 20 bytes gives min(100, 91) = 91.
    m_window->ChatEdit()->SetByteLimit(std::min(kChatCap, kChatLimit - ownLength));
    host.Ui().SetFocus(m_window->ChatEdit());
    if (session.roomRefresh) {
        session.roomRefresh = false;
        if (!Practice()) {
            // Marking the record received lets later slot-state packets redraw the slots.
            m_recordReceived = true;
            RefreshAll();
        }
    }
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    m_waitCursor = false;
    m_window->ClearFlags(UI_HIDDEN);
    host.Ui().BringToFront(m_window);
    if (session.autoStartCancelled) {
        session.autoStartCancelled = false;
        Line(MSG_GAMEPLAY_AUTO_GAME_CANCEL, kRed);
    }
}

void CWaitRoomScreen::UpdateRoom() {
    IScreenHost& host = Host();
    // The wait cursor means a request is still unanswered, so no room input is taken until a
    // packet restores it.
    if (host.Ui().CursorIndex() == lobby::kWaitCursor) return;
    CZEMDXInput& input = host.Input();
    CWaitRoomWindow& w = *m_window;
    // Input for the settings window comes first and uses up the frame. Each branch below returns,
    // so at most one action runs per frame.
    if (UpdateRoomSettings()) return;
    if (input.KeyReleased(platform::DIK_ESCAPE) || w.TakeCommand(CWaitRoomWindow::CMD_QUIT)) return Quit();
    if (w.TakeCommand(CWaitRoomWindow::CMD_CHANGETEAM)) {
        // The button is disabled during the team cool-down, and the command is then dropped.
        if (w.ChangeTeamButton()->HasFlags(UI_DISABLED)) return;
        return ChangeTeam();
    }
    if (w.TakeCommand(CWaitRoomWindow::CMD_START)) return Start();
    if (input.KeyReleased(platform::DIK_TAB)) {
        Session().chat.mode = CHAT_MODE_ALL;
        if (w.ChatModeLabel()) w.ChatModeLabel()->SetText(GetMessageText(MSG_CHAT_SEND_TO_ALL));
        return;
    }
    if (lobby::EnterPressed(Host().Input())) {
        if (host.Ui().Focus() == w.ChatEdit()) {
            if (*w.ChatEdit()->GetText()) SendChat();
        } else {
            host.Ui().SetFocus(w.ChatEdit());
        }
        return;
    }
    const int map = w.TakeMapChange();
    if (map >= 0) {
        w.SetLastChoices(map, w.GuardianCombo()->Selected());
        if (Practice()) {
            // The random row, at index m_maps.size(), stores map id 0, and ShowGameMode shows the
            // random map image for it.
            Session().room.SetMapId(map < static_cast<int>(m_maps.size())
                                        ? static_cast<uint16_t>(m_maps[static_cast<size_t>(map)]->key)
                                        : 0);
            ShowGameMode(map);
        } else {
            const uint16_t id = map < static_cast<int>(m_maps.size())
                                    ? static_cast<uint16_t>(m_maps[static_cast<size_t>(map)]->key)
                                    : 0;
            // Picking the room's current map sends nothing and leaves the cursor normal.
            if (id == Session().room.MapId()) return;
            WaitCursor();
            Sent(SendRoomValue(*Session().net, PK_ROOM_MAP_CHANGE, id));
        }
        return;
    }
    const int guardian = w.TakeGuardianChange();
    if (guardian >= 0) {
        w.SetLastChoices(w.MapCombo()->Selected(), guardian);
        if (Practice()) {
            Session().room.SetGuardianChoice(static_cast<uint16_t>(guardian));
            SetTimeLimit(guardian);
        } else {
            WaitCursor();
            Sent(SendRoomValue(*Session().net, PK_ROOM_TIME_CHANGE, static_cast<uint16_t>(guardian)));
        }
        return;
    }
    if (w.TakeCommand(CWaitRoomWindow::CMD_SLOT)) {
        const int slot = w.PressedSlot();
        // Only the host of an online room toggles slots. The buttons stay off until TickTimers
        // ends the slot cool-down.
        if (!IsHost() || Practice() || !w.SlotButtonsEnabled() || slot < 0) return;
        m_slotCoolDown = kSlotCoolDown;
        w.EnableSlotButtons(false);
        WaitCursor();
        // A slot shown as closed is asked to open (0); any other state is asked to close (1).
        const uint32_t close = Session().room.SlotShownState(slot) == RoomRecord::kClosed ? 0 : 1;
        Sent(SendSlotToggle(*Session().net, static_cast<uint16_t>(slot), close));
        return;
    }
    if (w.TakeCommand(CWaitRoomWindow::CMD_MARKET)) {
        // A non-host who is ready, or a player changing team, cannot go to the market.
        if ((w.StartCheck()->Checked() && !IsHost()) || OwnChangingTeam()) {
            Line(MSG_WAITROOM_NOT_ENTER_SHOP, kRed);
            return;
        }
        host.Ui().SetFocus(nullptr);
        Session().wentToMarket = true;
        BeginLeave(NEXT_MARKET);
    }
}

void CWaitRoomScreen::Quit() {
    IScreenHost& host = Host();
    if (OwnChangingTeam()) return Line(MSG_WAITROOM_TEAM_CHAINGE_STATE, kRed);
    if (OwnReady() && !IsHost()) return lobby::ShowBox(Host(), GetMessageText(MSG_WAITROOM_NOT_EXIT), 1);
    if (Practice()) {
        // When the leave notice cannot be sent, Sent shows the error popup and the player stays in
        // the room.
        if (!Sent(SendRoomNotice(*Session().net, PK_PRACTICE_ROOM_LEAVE))) return;
        // The lobby and the rooms after it are the server's again.
        World().practiceGame = 0;
        World().gameMode = GameMode::Online;
        host.Ui().SetFocus(nullptr);
        BeginLeave(NEXT_LOBBY);
        return;
    }
    // An online room leaves only when PK_LEAVE_ROOM_RESULT accepts the request.
    WaitCursor();
    Sent(SendRoomValue(*Session().net, PK_LEAVE_ROOM, Session().roomNumber));
}

void CWaitRoomScreen::ChangeTeam() {
    // The cool-down starts before any check, so even a refused change keeps the button off until
    // TickTimers enables it.
    m_teamCoolDown = kTeamCoolDown;
    m_window->ChangeTeamButton()->SetEnabled(0);
    RoomRecord& room = Session().room;
    if (Practice()) {
        const int own = FindOwnRoomSlot(Session());
        // A practice player moves between slots 0 and 6; from any other slot the move is to 0.
        const int to = own == 0 ? 6 : 0;
        const MemberEntry entry = Session().ownEntry;
        BuildPracticeRoom(room, to, entry, room.MapId(), room.GuardianChoice());
        World().localSlot = to;
        RefreshSlots();
        return;
    }
    if (OwnReady() && !IsHost()) return Line(MSG_WAITROOM_NO_CHANGE_TEAM, kYellow);
    const int own = FindOwnRoomSlot(Session());
    // Asks for team 1 from team 0, and team 0 otherwise, also when no own slot is found.
    const uint16_t team = own >= 0 && room.SlotTeam(own) == 0 ? 1 : 0;
    WaitCursor();
    Sent(SendRoomValue(*Session().net, PK_ROOM_TEAM_CHANGE, team));
}

void CWaitRoomScreen::Start() {
    CWaitRoomWindow& w = *m_window;
    if (OwnChangingTeam()) {
        Line(MSG_WAITROOM_TEAM_CHAINGE_STATE, kRed);
        m_startCoolDown = kStartCoolDown;
        m_disableStart = true;
        w.StartCheck()->SetChecked(false);
        return;
    }
    // A non-host's start check toggles ready. m_disableStart makes TickTimers disable the check on
    // its next run.
    if (!IsHost()) {
        if (w.StartCheck()->HasFlags(UI_DISABLED)) return;
        m_startCoolDown = kStartCoolDown;
        m_disableStart = true;
        Sent(SendRoomNotice(*Session().net, PK_ROOM_READY_TOGGLE));
        return;
    }
    CClientSession& session = Session();
    if (Practice()) {
        int index = w.MapCombo()->Selected();
        // The random map of a practice room is drawn here, as no server draws it.
        if (index < 0 || index >= static_cast<int>(m_maps.size()))
            index = m_maps.empty() ? -1 : static_cast<int>(m_maps.size()) - 1;
        if (index < 0) return;
        const MapListEntry& map = *m_maps[static_cast<size_t>(index)];
        session.room.SetMapId(static_cast<uint16_t>(map.key));
        session.room.SetGuardianChoice(static_cast<uint16_t>(std::max(0, w.GuardianCombo()->Selected())));
        session.mapFile = map.fileName;
        session.mapId = static_cast<uint32_t>(map.key);
        BeginLeave(NEXT_HERO_SELECT);
        return;
    }
    // A nonzero reason refuses the start: the map-limit reason goes to the chat, and any other
    // reason to a message box.
    const int reason = room_view::StartTestEntry(session.room, m_mode);
    if (reason == MSG_WAITROOM_MAP_LIMIT_ERROR) return Line(reason, kRed);
    if (reason) return lobby::ShowBox(Host(), GetMessageText(reason), 1);
    WaitCursor();
    Sent(SendRoomNotice(*session.net, PK_GAME_START));
}

void CWaitRoomScreen::SendChat() {
    CClientSession& session = Session();
    CWaitRoomWindow& w = *m_window;
    const ChatRecord* record = nullptr;
    const int typed = room_chat::TakeTypedLine(Host().MessageBox(), w.ChatEdit(), w.ChatModeLabel(), w.ChatList(),
                                               session, Practice(), &record);
    if (typed == room_chat::TYPED_ERROR) return ShowErrorPopup(1);
    // The record is read only for TYPED_SEND, the case in which TakeTypedLine gives one.
    if (typed == room_chat::TYPED_SEND)
        Sent(SendRoomChatLine(*session.net, kChatAudienceAll, session.nickname, record->text));
}

void CWaitRoomScreen::TickTimers() {
    if (!m_window) return;
    const float dt = Dt();
    // A cool-down that runs out enables its controls again.
    auto count = [dt](float& timer) {
        if (timer > 0) timer -= dt;
        if (timer > 0) NoteDueIn(timer);
        return timer <= 0;
    };
    CUiButton* team = m_window->ChangeTeamButton();
    // The team button comes back only when the room allows team changes, or in practice.
    if (count(m_teamCoolDown) && team->HasFlags(UI_DISABLED) &&
        (Session().room.TeamChange() == RoomRecord::kTeamChangeAllowed || Practice()))
        team->SetEnabled(1);
    if (count(m_slotCoolDown) && !m_window->SlotButtonsEnabled()) m_window->EnableSlotButtons(true);
    if (count(m_startCoolDown)) m_window->StartCheck()->SetEnabled(1);
    // This runs after the enabling above, so a start check just pressed stays disabled on this
    // tick.
    if (m_disableStart) {
        m_disableStart = false;
        m_window->StartCheck()->SetEnabled(0);
    }
}

int CWaitRoomScreen::FindMapIndex(int mapId) const {
    for (size_t i = 0; i < m_maps.size(); ++i)
        if (m_maps[i]->key == mapId) return static_cast<int>(i);
    // -1 when no listed map has the id, as for map id 0.
    return -1;
}

int CWaitRoomScreen::ShowMapChoice() {
    IScreenHost& host = Host();
    CClientSession& session = Session();
    const uint8_t modeByte = session.room.Mode();
    // Mode bytes 0 and 1 pick their own list, and any other byte picks World().mapListIndex. For
    // example, byte 2 with index 3 gives list 3 and m_mode 0.
    int list = modeByte <= 1 ? modeByte : World().mapListIndex;
    if (World().practiceGame == 1) {
        list = 0;
        m_mode = kPracticeMode;
    } else {
        m_mode = modeByte <= 1 ? modeByte : 0;
    }
    // An out-of-range list falls back to list 0.
    if (list < 0 || list >= IScreenHost::kMapListCount) list = 0;
    // References from an earlier build are released before the list is rebuilt.
    for (CResource* image : m_mapImages) g_pResourceManager->ReleaseResource(image);
    m_mapImages.clear();
    m_maps.clear();
    m_window->MapCombo()->List().ClearItems();
    m_window->MapCombo()->SelectItem(-1);
    for (size_t i = 0; i < host.MapCount(list); ++i) {
        const MapListEntry& map = host.Map(list, i);
        const std::string image = MapImageName(map.fileName);
        CResource* texture = g_pResourceManager->GetResource(image.c_str(), RES_TEXTURE, nullptr, 1);
        // A missing map image stops the build with the list only partly filled, and m_mapListBuilt
        // is not set here.
        if (!texture) return 0;
        m_maps.push_back(&map);
        m_mapImages.push_back(texture);
        m_window->MapCombo()->AddItem(map.text1, UiColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
    // The random row always comes last, at index m_maps.size().
    m_window->MapCombo()->AddItem(kRandomMapName, UiColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_mapListBuilt = true;
    return 1;
}

// Any message box is hidden, the music stops and input is reset, so nothing from the room carries
// over. Update makes the next screen once the fade is done.
void CWaitRoomScreen::BeginLeave(int next) {
    IScreenHost& host = Host();
    WaitCursor();
    m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
    SetPhase(PHASE_LEAVING);
    m_next = next;
    host.MessageBox().HideBox();
    host.StopBgm();
    host.Input().Reset();
}

void CWaitRoomScreen::ShowGameMode(int mapIndex) {
    CWaitRoomWindow& w = *m_window;
    SetShown(w.MapImage(), true);
    SetShown(w.MapCombo(), true);
    w.MapCombo()->SelectItem(mapIndex);
    w.SetLastChoices(mapIndex, w.GuardianCombo()->Selected());
    // False for the random row and for -1, and both show the random map image with an empty name.
    const bool real = mapIndex >= 0 && mapIndex < static_cast<int>(m_maps.size());
    if (w.MapImage()) {
        CResource* image = real ? m_mapImages[static_cast<size_t>(mapIndex)] : m_randomMap;
        // A reference is added before the image is handed to the control. The screen keeps its own
        // references in m_mapImages and m_randomMap for release.
        if (image) image->AddRef();
        w.MapImage()->SetImage(image, "");
    }
    if (w.MapName()) w.MapName()->SetText(real ? m_maps[static_cast<size_t>(mapIndex)]->text1 : std::string());
    // Mode 1 shows team labels and the member limit, and leaves out the guardian time.
    if (m_mode == 1) {
        w.ShowTeamLabels(Session().room);
        if (w.LimitText())
            w.LimitText()->SetText(FormatText(GetMessageText(MSG_WAITROOM_LIMIT_USER), Session().room.MemberLimit()));
        w.ChangeTeamButton()->SetEnabled(
            Session().room.TeamChange() == RoomRecord::kTeamChangeAllowed && m_teamCoolDown <= 0 ? 1 : 0);
    }
    w.RefreshRoleControls(Session().room, Context(), IsHost());
}

void CWaitRoomScreen::SetTimeLimit(int choice) {
    CWaitRoomWindow& w = *m_window;
    SetShown(w.GuardianCombo(), true);
    // A choice beyond the list leaves no row selected, but the guardian time below is still set
    // from it.
    w.GuardianCombo()->SelectItem(choice < static_cast<int>(m_guardianChoices.size()) ? choice : -1);
    w.SetLastChoices(w.MapCombo()->Selected(), w.GuardianCombo()->Selected());
    Match().Map().scenario.guardianTime = static_cast<float>(GuardianSeconds(choice));
    if (!Practice()) {
        SetShown(w.ReplayCheck(), true);
        SetShown(w.SaveReplayLabel(), true);
        // The session's replay flag follows the check each time the time limit is shown.
        if (w.ReplayCheck()) Session().saveReplay = w.ReplayCheck()->Checked() ? 1 : 0;
    }
    w.RefreshRoleControls(Session().room, Context(), IsHost());
}

CWaitRoomWindow::SlotContext CWaitRoomScreen::Context() const {
    CWaitRoomWindow::SlotContext context;
    context.ownNickname = Session().nickname;
    context.ownSlot = FindOwnRoomSlot(Session());
    context.ownRecord = RecordText(Session().player);
    context.mode = m_mode;
    context.guildMark = m_guildMark;
    return context;
}

bool CWaitRoomScreen::IsHost() const {
    // False when the own nickname is in no slot.
    const int own = FindOwnRoomSlot(Session());
    return own >= 0 && own == Session().room.HostSlotIndex();
}

bool CWaitRoomScreen::OwnReady() const {
    const int own = FindOwnRoomSlot(Session());
    return own >= 0 && Session().room.SlotReady(own);
}

bool CWaitRoomScreen::OwnChangingTeam() const {
    const int own = FindOwnRoomSlot(Session());
    return own >= 0 && Session().room.SlotChangingTeam(own);
}

void CWaitRoomScreen::RefreshSlots() {
    m_window->ShowRoomInfo(Session().room, Practice());
    m_window->ShowPlayerSlots(Session().room, Context());
    // The world's host flag is refreshed together with the slots, since a slot change can move the
    // host.
    World().host = IsHost() ? 1 : 0;
    m_window->RefreshRoleControls(Session().room, Context(), IsHost());
}

void CWaitRoomScreen::RefreshAll() {
    // The map list is built on demand; when that fails nothing is redrawn.
    if (!m_mapListBuilt && !ShowMapChoice()) return;
    RefreshSlots();
    const int map = FindMapIndex(Session().room.MapId());
    // A map id not in the list selects the random row.
    ShowGameMode(map >= 0 ? map : static_cast<int>(m_maps.size()));
    if (m_mode != 1) SetTimeLimit(Session().room.GuardianChoice());
}

void CWaitRoomScreen::OnRoomRecord() {
    if (!m_window) return;
    m_recordReceived = true;
    RefreshAll();
}

void CWaitRoomScreen::OnSlotStates() {
    // Slot states that arrive before the first room record are ignored.
    if (m_window && m_recordReceived) RefreshSlots();
}

void CWaitRoomScreen::OnOwnSlotRemoved() {
    Session().leaveToLobby = false;
    Host().Ui().SetFocus(nullptr);
    BeginLeave(NEXT_LOBBY);
}

// The redraw waits for RefreshThenReadOn, after the packet has been handled.
void CWaitRoomScreen::OnMapChanged() { m_refreshPending = true; }

void CWaitRoomScreen::OnGuardianChanged() {
    if (m_window && m_mode != 1) SetTimeLimit(Session().room.GuardianChoice());
}

bool CWaitRoomScreen::Sent(int result) {
    if (!result) ShowErrorPopup(1);
    return result != 0;
}

void CWaitRoomScreen::WaitCursor() {
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    m_waitCursor = true;
}

void CWaitRoomScreen::Line(int entry, uint32_t colour) {
    if (m_window) AddChatLine(m_window->ChatList(), GetMessageText(entry), colour);
}

// Packets are read in every phase except loading and leaving.
bool CWaitRoomScreen::ReadsOn() { return Phase() != PHASE_LOAD && Phase() != PHASE_LEAVING; }

CUiListBox* CWaitRoomScreen::SharedChatList() { return m_window ? m_window->ChatList() : nullptr; }

int CWaitRoomScreen::OnPacket(const NetPacket& packet) {
    CClientSession& session = Session();
    CByteReader in = packet.Reader();
    const uint8_t ok = in.ReadU8();
    const uint8_t code = in.ReadU8();
    // True when the payload is shorter than the two leading bytes, in which case ok and code are
    // not used.
    const bool cut = !in.Ok();
    auto normal = [this] {
        lobby::SelectCursor(Host(), lobby::kNormalCursor);
        m_waitCursor = false;
    };
    switch (packet.id) {
        case PK_ROOM_READY_TOGGLE:
            normal();
            break;
        case PK_CHAT_LINE:
            room_chat::ShowReceivedLine(packet, m_window->ChatList(), session, -1);
            break;
        case PK_LEAVE_ROOM_RESULT:
            normal();
            // Only an accepted leave goes to the lobby; a cut or refused answer reports net error
            // 28.
            if (!cut && ok == 1) {
                Host().Ui().SetFocus(nullptr);
                BeginLeave(NEXT_LOBBY);
                return 1;
            }
            // Whatever the refusal, the room's connection is given up.
            if (!cut) ReportServerResult(code);
            return ReportNetError(28);
        case PK_GAME_START_RESULT: {
            normal();
            const uint16_t mapId = in.ReadU16();
            // A cut packet, or one that ends before the map id, is a net error.
            if (cut || !in.Ok()) return ReportNetError(28);
            if (ok != 1) return ReportServerResult(code);
            session.room.SetMapId(mapId);
            // Map id 0 and an id not in the list both report a net error, since no map file can be
            // chosen.
            const int index = mapId ? FindMapIndex(mapId) : -1;
            if (index < 0) return ReportNetError(28);
            Host().Ui().SetFocus(nullptr);
            session.mapFile = m_maps[static_cast<size_t>(index)]->fileName;
            session.mapId = mapId;
            BeginLeave(NEXT_HERO_SELECT);
            return 1;
        }
        case PK_ROOM_TEAM_CHANGE_RESULT:
        case PK_ROOM_CHANGE_RESULT:
            normal();
            // A settings-change answer closes the settings window whether it was accepted or
            // refused.
            if (packet.id == PK_ROOM_CHANGE_RESULT && m_settings) m_settings->Close();
            if (!cut && ok != 1) {
                ReportServerResult(code);
                lobby::ShowBox(Host(), ErrorReport().Text().c_str(), 1);
            }
            break;
        case PK_ROOM_SLOT_TOGGLE_RESULT:
            normal();
            if (cut || ok != 1) return cut ? ReportNetError(28) : ReportServerResult(code);
            break;
        default:
            // Packets shared with other room screens go to the shared handler, and kShared is
            // returned when it handled them.
            if (HandleSharedRoomPackets(*this, Session(), packet, SharedChatList(), this) == 0) break;
            return kShared;
    }
    return RefreshThenReadOn();
}

int CWaitRoomScreen::AfterShared(const NetPacket& packet, int handled) {
    const int result = IPacketHandler::AfterShared(packet, handled);
    // A shared packet that lets reading go on also applies a pending map refresh.
    return result == kReadOn ? RefreshThenReadOn() : result;
}

int CWaitRoomScreen::RefreshThenReadOn() {
    // What the packet changed shows at once, before the next one is read.
    if (m_refreshPending) {
        m_refreshPending = false;
        RefreshAll();
    }
    return kReadOn;
}

