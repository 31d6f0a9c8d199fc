/*
 * Runs the nickname choice after login, with a select window listing the account's nicknames and a
 * centred create window, driven phase by phase from Update. After the fade-in the screen asks the
 * server for the list. Create and delete go out as fixed-size packets carrying the account id and
 * the nickname. Their result packets either refresh the list or show the server's error in a box.
 * m_waitCursor also gates the page: while it is set, UpdateChoosing does not run and UpdateCommon
 * gets 0. Joining stores the nickname, rank and tutorial setting in the session, then fades out to
 * the channel screen.
 */
#include "screens/lobby/NicknameScreen.h"

#include <array>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/core/TutorialProgress.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "net/AccountSeal.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/RoomRecord.h"
#include "net/Nickname.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "screens/lobby/ChannelScreen.h"
#include "screens/lobby/CreateNicknameWindow.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/SelectNicknameWindow.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"

namespace {
// The list request carries the account id; the nickname packets carry the account id followed by
// the nickname. Unused bytes stay zero.
constexpr int kListRequestSize = 53;
constexpr int kNicknamePacketSize = 70;
// The delete refusal code after which the list is asked for again.
constexpr uint8_t kDeleteRefusedRelist = 8;
}  // namespace

int CNicknameScreen::Load() {
    IScreenHost& host = Host();
    // Without a network client the screen records an error and stops as fatal.
    if (!Net()) {
        ErrorReport().SetError(ERR_DATA, "The nickname screen runs without its application");
        return SCREEN_FATAL;
    }
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    host.SetAltEnterAllowed(false);
    m_waitCursor = true;
    // Resetting input keeps keys held on the previous screen from acting here.
    host.Input().Reset();
    m_select = new CSelectNicknameWindow();
    if (!HoldLayout("SELECT_NICKNAME.DUI", m_select)) return SCREEN_FATAL;
    m_create = new CCreateNicknameWindow(this);
    if (!HoldLayout("CREATE_NICKNAME.DUI", m_create)) return SCREEN_FATAL;
    host.Ui().ShowWindow(m_create, false);
    const float width = static_cast<float>(host.BackBufferWidth());
    const float height = static_cast<float>(host.BackBufferHeight());
    // The create window is centred in whole pixels; for example, a 1024-wide buffer and a 400-wide
    // window give x = 312.
    m_create->SetPosition(std::trunc((width - m_create->Size().x) * 0.5f),
                          std::trunc((height - m_create->Size().y) * 0.5f));
    // Failing to start the music is fatal only while sound is enabled.
    if (!host.PlayBgmByName("BGM-LOBBY.OGG") && g_pSoundManager->IsEnabled()) return SCREEN_FATAL;
    m_fade.SetUp(0.0f, 0.0f, width, height, nullptr);
    // A returning session fades the select window itself and leaves the screen fade at rate 0.
    // Otherwise a full black fade runs at kFadeRate. Update ends the fade-in on whichever fade was
    // chosen.
    m_windowFade = Session().returning;
    if (m_windowFade) {
        m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 1, 0.0f);
        m_select->StartFade(lobby::kFadeRate, 1);
    } else {
        m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 1, lobby::kFadeRate);
    }
    host.SetAltEnterAllowed(true);
    SetPhase(PHASE_FADE_IN);
    return SCREEN_RUNNING;
}

void CNicknameScreen::RequestList() {
    uint8_t payload[kListRequestSize] = {};
    lobby::WriteAccountId(Session(), payload);
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    // The wait cursor stays until the list packet arrives or the flag is cleared elsewhere.
    m_waitCursor = true;
    if (!Net()->SendPacket(PK_NICKNAME_LIST_REQUEST, payload, kListRequestSize)) ShowErrorPopup(1);
}

int CNicknameScreen::SendNicknamePacket(uint16_t id, const std::string& nickname) {
    uint8_t payload[kNicknamePacketSize] = {};
    lobby::WriteAccountId(Session(), payload);
    // The nickname is cut to kNicknameSize - 1 bytes after the account id; the zeroed buffer
    // supplies the terminator.
    std::memcpy(payload + kAccountIdSize, nickname.data(), std::min(nickname.size(), NicknameList::kNicknameSize - 1));
    return Net()->SendPacket(id, payload, kNicknamePacketSize);
}

int CNicknameScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD:
            if (Load() != SCREEN_RUNNING) return SCREEN_FATAL;
            break;
        case PHASE_FADE_IN:
            if (m_windowFade ? !m_select->FadeActive() : m_fade.Done()) {
                Session().returning = false;
                m_select->SetSlotTextAlpha(1.0f);
                SetPhase(PHASE_CHOOSING);
                RequestList();
                // The normal cursor comes back only if the phase is still choosing, that is,
                // RequestList did not hand the frame to an error popup.
                if (Phase() == PHASE_CHOOSING) {
                    lobby::SelectCursor(Host(), lobby::kNormalCursor);
                    m_waitCursor = false;
                }
            }
            break;
        case PHASE_CHOOSING:
            // Nothing is chosen while a box awaits confirmation or a reply is awaited.
            if (CheckMessageBoxConfirm() || m_waitCursor) break;
            UpdateChoosing();
            break;
        case PHASE_CREATING:
            UpdateCreating();
            break;
        case PHASE_JOINING:
            // Joining lasts one frame: the box is hidden and the select window's fade, started in
            // UpdateChoosing, runs on in the leaving phase.
            host.MessageBox().HideBox();
            SetPhase(PHASE_LEAVING);
            break;
        case PHASE_LEAVING:
            if (!m_select->FadeActive()) {
                // The channel screen is pushed only once the select window has finished fading.
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Channel, host));
                return SCREEN_FINISHED;
            }
            break;
        case PHASE_DELETE_QUESTION:
            UpdateDeleteQuestion();
            break;
        default: {
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    const int phase = Phase();
    // No packets are read while loading or leaving.
    if (phase != PHASE_LOAD && phase != PHASE_LEAVING && !PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    UpdateCommon(!m_waitCursor && host.HasWindowFocus() ? 1 : 0, nullptr, 0);
    // The slot texts stay invisible during the fades in and out.
    if (phase == PHASE_FADE_IN || phase == PHASE_JOINING || phase == PHASE_LEAVING) m_select->SetSlotTextAlpha(0.0f);
    return SCREEN_RUNNING;
}

void CNicknameScreen::UpdateChoosing() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    // Escape or Back fades the music, closes the connection and hands over to the error-return
    // phase.
    if (input.KeyReleased(platform::DIK_ESCAPE) || m_select->TakeRequest(CSelectNicknameWindow::REQUEST_BACK)) {
        m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
        if (CZEMSound* music = host.Bgm()) music->FadeOut(100);
        host.CloseConnection();
        SetPhase(kPhaseErrorReturn);
        return;
    }
    // The selection moves between slots 0 and 2 and stops at either end.
    if (input.KeyPressed(platform::DIK_UP)) m_select->SelectSlot(std::max(m_select->Selected() - 1, 0));
    if (input.KeyPressed(platform::DIK_DOWN)) m_select->SelectSlot(std::min(m_select->Selected() + 1, 2));
    if (m_select->TakeRequest(CSelectNicknameWindow::REQUEST_MAKE)) {
        host.Ui().BringToFront(m_create);
        host.Ui().ShowWindow(m_create, true);
        m_create->Edit()->SetText("");
        host.Ui().SetFocus(m_create->Edit());
        SetPhase(PHASE_CREATING);
        return;
    }
    const std::string& nickname = m_select->SelectedNickname();
    // The delete request is taken first, so a request on an empty slot is used up and ignored.
    if (m_select->TakeRequest(CSelectNicknameWindow::REQUEST_DELETE) && !nickname.empty()) {
        lobby::ShowBox(Host(), FormatText(GetMessageText(MSG_NICKNAME_DELETE_NICK), nickname).c_str(), 2);
        SetPhase(PHASE_DELETE_QUESTION);
        return;
    }
    // A Join request is checked first; Enter is read only when there is no request.
    const bool join = m_select->TakeRequest(CSelectNicknameWindow::REQUEST_JOIN) || lobby::EnterPressed(Host().Input());
    if (join && !nickname.empty()) {
        Session().nickname = nickname;
        // The rank is bounded before being narrowed to 16 bits.
        Session().rankNumber = static_cast<uint16_t>(BoundedRank(m_select->SelectedRank()));
        lobby::SelectCursor(Host(), lobby::kWaitCursor);
        m_waitCursor = true;
        // The setting file is named after the nickname: only a valid one is read.
        CTutorialProgress tutorial;
        Session().tutorialCancel =
            IsValidNickname(nickname) && tutorial.LoadTutorialCancel(nickname) ? tutorial.TutorialCancel() : 0;
        m_select->StartFade(lobby::kFadeRate, 0);
        SetPhase(PHASE_JOINING);
        PlayScreenSound(m_select->Button(CSelectNicknameWindow::REQUEST_JOIN));
    }
}

void CNicknameScreen::UpdateCreating() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CUiManager& ui = host.Ui();
    IMessageBoxHost& box = host.MessageBox();
    if (box.Visible()) {
        // While a box is up, only an answer or Escape closes it, and the focus goes back to the
        // edit.
        if (PollMessageBoxResult(box) >= 0 || input.KeyReleased(platform::DIK_ESCAPE)) {
            box.HideBox();
            ui.SetFocus(m_create->Edit());
        }
        return;
    }
    if (input.KeyReleased(platform::DIK_ESCAPE)) {
        m_create->Close();
        return;
    }
    // Enter pulls the focus back to the edit when something else holds it.
    if (lobby::EnterPressed(Host().Input()) && ui.Focus() != m_create->Edit()) ui.SetFocus(m_create->Edit());
    if (!m_create->TakeCreate()) return;
    const std::string nickname = m_create->Edit()->GetText();
    // A name that is too short or invalid shows a box and clears the focus. The focus returns when
    // the box is dismissed.
    if (nickname.size() < kMinNickname || !IsValidNickname(nickname)) {
        lobby::ShowBox(Host(), GetMessageText(MSG_NICKNAME_MIN_NICK), 1);
        ui.SetFocus(nullptr);
        return;
    }
    // A sent request leaves the window open until the result packet arrives; a failed send closes
    // it and shows popup 1.
    if (!SendNicknamePacket(PK_NICKNAME_CREATE, nickname)) {
        m_create->Close();
        ShowErrorPopup(1);
    }
}

void CNicknameScreen::UpdateDeleteQuestion() {
    IScreenHost& host = Host();
    IMessageBoxHost& box = host.MessageBox();
    const int answer = PollMessageBoxResult(box);
    // Answer 1 confirms: the delete is sent under the wait cursor. Answer 0 or Escape hides the
    // box and only returns to choosing.
    if (answer == 1) {
        host.Input().Reset();
        lobby::SelectCursor(Host(), lobby::kWaitCursor);
        m_waitCursor = true;
        SetPhase(PHASE_CHOOSING);
        if (!SendNicknamePacket(PK_NICKNAME_DELETE, m_select->SelectedNickname())) ShowErrorPopup(1);
    } else if (answer == 0 || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        box.HideBox();
        SetPhase(PHASE_CHOOSING);
    }
}

int CNicknameScreen::OnPacket(const NetPacket& packet) {
    CNetClient* net = Net();
    CByteReader reader = packet.Reader();
    switch (packet.id) {
        case PK_NICKNAME_LIST: {
            NicknameList list;
            // A list the reader cannot parse closes the connection as malformed.
            if (!ReadNicknameList(packet.payload.data(), packet.length, &list))
                return net->CloseMalformed(packet.id, packet.length);
            // A refused list reports the server's code and leaves the wait cursor on.
            if (list.ok != 1) return ReportServerResult(list.code);
            m_select->Fill(list);
            lobby::SelectCursor(Host(), lobby::kNormalCursor);
            m_waitCursor = false;
            return ReadOnUnlessPopup();
        }
        case PK_NICKNAME_CREATE_RESULT:
        case PK_NICKNAME_DELETE_RESULT: {
            // Both results carry an ok byte and a code byte; a shorter payload fails reader.Ok.
            const uint8_t ok = reader.ReadU8();
            const uint8_t code = reader.ReadU8();
            if (!reader.Ok()) return net->CloseMalformed(packet.id, packet.length);
            const bool create = packet.id == PK_NICKNAME_CREATE_RESULT;
            // On success the create window closes, and either way the list is asked for again, so
            // the slots show the new state.
            if (ok == 1) {
                if (create) m_create->Close();
                SetPhase(PHASE_CHOOSING);
                RequestList();
                return ReadOnUnlessPopup();
            }
            // On failure the server's code becomes the error report's text, shown in a box.
            ReportServerResult(code);
            lobby::ShowBox(Host(), ErrorReport().GetText(), 1);
            // A refused create keeps the create window open so the name can be changed. A refused
            // delete asks for the list again only on kDeleteRefusedRelist.
            if (create) {
                Host().Ui().SetFocus(nullptr);
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                m_waitCursor = false;
            } else {
                SetPhase(PHASE_CHOOSING);
                if (code == kDeleteRefusedRelist) {
                    RequestList();
                } else {
                    lobby::SelectCursor(Host(), lobby::kNormalCursor);
                    m_waitCursor = false;
                }
            }
            return ReadOnUnlessPopup();
        }
        default:
            // Every other packet goes to the shared handling.
            return kShared;
    }
}

int CNicknameScreen::AfterShared(const NetPacket&, int handled) {
    // Reading continues only when the shared handling allows it and no popup is up; otherwise 0
    // stops it.
    return lobby::ReadOnAfterShared(*this, handled) ? ReadOnUnlessPopup() : 0;
}

