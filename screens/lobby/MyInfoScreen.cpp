/*
 * Runs the player's own page. CMyInfoWindow binds the page's controls and turns clicks into
 * latches and a ShownHero record. CMyInfoScreen's Update moves through the phases: load, fade-in,
 * the page, then a fade-out to the market or the lobby. Load builds the hero lists once, holds
 * their icon textures and sets up the 3D preview. FillPlayerCard and FillHeroButtons copy those
 * lists into the labels, the button images and the window's owned and cardLevel arrays, which
 * Render reads to draw the marks. UpdatePage takes each latch once per frame, so each click is
 * acted on once.
 */
#include "screens/lobby/MyInfoScreen.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/ItemRequests.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "platform/Input.h"
#include "screens/game/PlayResources.h"
#include "screens/lobby/HeroTooltip.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/RoomChat.h"
#include "ui/NextDue.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiGauge.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/UnitData.h"

namespace {

// The names must stay in the order of CMyInfoWindow::Label, because the same index l picks the
// name and the slot in m_labels.
constexpr const char* kLabelNames[CMyInfoWindow::LABEL_COUNT] = {
    "ID_STATIC_MYINFO_PLAYER",  "ID_STATIC_MYINFO_LEVEL",     "ID_STATIC_MYINFO_BATTLE", "ID_STATIC_MYINFO_DISGRADE",
    "ID_STATIC_MYINFO_HEROCHA", "ID_STATIC_MYINFO_HIDDENCHR", "ID_STATIC_MYINFO_GUILD",  "ID_STATIC_EXP"};
constexpr const char* kMusic = "BGM-MYBOX.OGG";

}  // namespace

// Fails with 0 as soon as any label, hero button, tab, the shop or back button, or the chat list
// or edit is missing. The detail, message-to, gauge and gauge-shell controls are bound but not
// required here.
int CMyInfoWindow::OnLayoutLoaded() {
    for (int l = 0; l < LABEL_COUNT; ++l) {
        m_labels[static_cast<size_t>(l)] = static_cast<CUiStatic*>(Bind(kLabelNames[l], UI_TYPE_STATIC));
        if (!m_labels[static_cast<size_t>(l)]) return 0;
    }
    for (int i = 0; i < kMyInfoSideButtons; ++i) {
        m_heroes[static_cast<size_t>(i)] =
            static_cast<CUiButton*>(Bind(lobby::NumberedName("ID_BUTTON_CHA_%d", i).c_str(), UI_TYPE_BUTTON));
        if (!m_heroes[static_cast<size_t>(i)]) return 0;
    }
    for (int i = 0; i < kMyInfoHiddenButtons; ++i) {
        m_hiddenHeroes[static_cast<size_t>(i)] =
            static_cast<CUiButton*>(Bind(lobby::NumberedName("ID_BUTTON_HIDDENCHA_%d", i).c_str(), UI_TYPE_BUTTON));
        if (!m_hiddenHeroes[static_cast<size_t>(i)]) return 0;
    }
    m_tabs[0] = static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_TAB_L", UI_TYPE_CHECKBUTTON));
    m_tabs[1] = static_cast<CUiCheckButton*>(Bind("ID_CHECKBUTTON_TAB_D", UI_TYPE_CHECKBUTTON));
    m_shopButton = static_cast<CUiButton*>(Bind("ID_BUTTON_SHOP", UI_TYPE_BUTTON));
    m_backButton = static_cast<CUiButton*>(Bind("ID_BUTTON_BACK", UI_TYPE_BUTTON));
    m_detail = static_cast<CUiStatic*>(Bind("ID_STATIC_DETAIL", UI_TYPE_STATIC));
    m_chatList = static_cast<CUiListBox*>(Bind("ID_LIST_CHAT", UI_TYPE_LISTBOX));
    m_chatEdit = static_cast<CUiEditBox*>(Bind("ID_EDIT_CHAT", UI_TYPE_EDITBOX));
    m_messageTo = static_cast<CUiStatic*>(Bind("ID_STATIC_MESSAGE_TO", UI_TYPE_STATIC));
    m_xpGauge = static_cast<CUiGauge*>(Bind("ID_PROGRESS_XP", UI_TYPE_GAUGE));
    m_gaugeShell = static_cast<CUiStatic*>(Bind("ID_STATIC_GAUGESHELL", UI_TYPE_STATIC));
    if (!m_tabs[0] || !m_tabs[1] || !m_shopButton || !m_backButton || !m_chatList || !m_chatEdit) return 0;
    if (!m_marks.Load()) return 0;
    // Every place starts as owned, so no not-owned overlay is drawn until FillHeroButtons sets the
    // real values.
    owned.fill(true);
    m_tabs[0]->SetChecked(true);
    SetShown(m_detail, true);
    return 1;
}

// Places below kMyInfoSideButtons are side buttons; the rest map into the hidden row. For example,
// if there were 10 side buttons, place 12 would be hidden button 2. Out-of-range places give
// nullptr.
CUiButton* CMyInfoWindow::CardButton(int place) const {
    if (place < 0 || place >= kCardButtons) return nullptr;
    return place < kMyInfoSideButtons ? Hero(place) : HiddenHero(place - kMyInfoSideButtons);
}

void CMyInfoWindow::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return;
    CUiWindow::Render();
    // The highlight shows only while the tab the hero was picked on is up. A hidden hero therefore
    // loses its highlight on the other tab, even though the hidden row is shown on both tabs.
    if (m_shown.tab == m_tabIndex)
        CHeroCardMarks::DrawHighlight(CardButton(m_shown.hidden ? kMyInfoSideButtons + m_shown.index : m_shown.index));
    // The marks are drawn after the base window so they lie over the button images.
    for (int place = 0; place < kCardButtons; ++place)
        m_marks.DrawCard(CardButton(place), owned[static_cast<size_t>(place)], cardLevel[static_cast<size_t>(place)]);
}

// Each match records what was clicked and sets one latch, then returns. A hero click stores the
// current tab in m_shown before the latch is set, so UpdatePage reads a complete record.
void CMyInfoWindow::OnLButtonClick(CUiObject* control) {
    if (!control) return;
    for (int i = 0; i < kMyInfoSideButtons; ++i) {
        if (control != m_heroes[static_cast<size_t>(i)]) continue;
        m_shown = {m_tabIndex, false, i};
        return m_hero.Set(i);
    }
    for (int i = 0; i < kMyInfoHiddenButtons; ++i) {
        if (control != m_hiddenHeroes[static_cast<size_t>(i)]) continue;
        m_shown = {m_tabIndex, true, i};
        return m_hidden.Set(i);
    }
    for (int t = 0; t < 2; ++t) {
        if (control != m_tabs[static_cast<size_t>(t)]) continue;
        // Both check states are set outright, so exactly one tab stays checked even if the click
        // toggled the clicked tab off.
        m_tabs[0]->SetChecked(t == 0);
        m_tabs[1]->SetChecked(t == 1);
        m_tabIndex = t;
        return m_tab.Set(t);
    }
    if (control == m_shopButton) return m_shop.Set();
    if (control == m_backButton) return m_back.Set();
    // Reached for any control that none of the loops or buttons above matched.
    g_pUiManager->SetFocus(m_chatEdit);
}

void CMyInfoWindow::OnTab(CUiObject*) {
    // Tab does nothing here unless the chat edit already has the focus.
    if (g_pUiManager->Focus() != m_chatEdit) return;
    // The page's chat only goes to everyone.
    lobby::SetLabel(m_messageTo, GetMessageText(MSG_CHAT_SEND_TO_ALL));
    g_pUiManager->SetFocus(m_chatEdit);
}

CScreen* NewMyInfoScreen(IScreenHost& host, CMatch& match) { return new CMyInfoScreen(host, match); }

CMyInfoScreen::~CMyInfoScreen() {
    // The window may outlive the screen in the UI's care; the preview's picture does not.
    if (m_layout && m_window && m_window->Detail()) m_window->Detail()->SetImage(nullptr, std::string());
}

int CMyInfoScreen::Load() {
    IScreenHost& host = Host();
    // The window is handed to HoldLayout; a failed hold fails the whole load.
    m_window = new CMyInfoWindow();
    m_layout = HoldLayout("MYINFO.DUI", m_window);
    if (!m_layout) return 0;
    // The lists are built once, so the owned flags and card levels shown are those at load time.
    m_lists = BuildMyInfoHeroLists(*g_pGameDataRegistry, Session().inventory);
    for (const auto& list : m_lists)
        for (const MyInfoHero& hero : list) {
            // Heroes without an icon are skipped. The first icon that cannot be held records an
            // error naming that icon and fails the load.
            if (hero.record->icon.empty()) continue;
            if (!HoldTexture(hero.record->icon.c_str())) {
                ErrorReport().SetError(10003, GetMessageText(MSG_ERROR_FILE_NOT_READ), hero.record->icon);
                return 0;
            }
        }
    PlayMusic(host, kMusic);
    // The preview draws into the detail static over the two background files given here.
    if (!m_preview.SetUp({"UI_CHA_SELECT_H_BG.DRC", "UI_CHA_SELECT_V_BG.DRC"}, m_window->Detail())) return 0;
    SetUpFade(host, true);
    return 1;
}

// Owned heroes in row 2 count as hidden, and owned heroes in rows 0 and 1 count as heroes. Only
// heroes that made it into the capped lists are counted.
void CMyInfoScreen::FillPlayerCard() {
    int owned = 0, hidden = 0;
    for (size_t row = 0; row < m_lists.size(); ++row)
        for (const MyInfoHero& hero : m_lists[row]) (row == 2 ? hidden : owned) += hero.owned ? 1 : 0;
    const MyInfoCard card = BuildMyInfoCard(Session().player, Session().nickname, owned, hidden);
    CMyInfoWindow& w = *m_window;
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_PLAYER), card.player);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_LEVEL), card.level);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_BATTLE), card.battle);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_DISGRADE), card.disconnection);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_HEROCHA), card.heroes);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_HIDDENCHR), card.hidden);
    lobby::SetLabel(w.LabelAt(CMyInfoWindow::LABEL_GUILD), card.guild);
    // The experience is the gauge, with its percentage over it.
    if (w.ExperienceGauge()) w.ExperienceGauge()->SetPercent(static_cast<float>(card.experiencePercent));
    lobby::SetLabel(w.GaugeShell(), card.experience);
}

void CMyInfoScreen::FillHeroButtons(int tab) {
    CMyInfoWindow& w = *m_window;
    // Every refill starts from all-owned; fill below also zeroes each place's level before
    // deciding.
    w.owned.fill(true);
    auto fill = [&w](int place, const MyInfoHero* hero) {
        CUiButton* button = w.CardButton(place);
        w.cardLevel[static_cast<size_t>(place)] = 0;
        // An empty place hides its button and keeps owned true and level 0.
        if (!hero) return SetShown(button, false);
        const std::string& icon = hero->record->icon;
        CResource* portrait =
            icon.empty() ? nullptr : g_pResourceManager->GetResource(icon.c_str(), RES_TEXTURE, nullptr, 1);
        button->SetImage(0, portrait, false, icon);
        button->CUiObject::SetText(BuildHeroTooltip(*hero->record, hero->stats,
                                                     g_pPlayResources->raceNames, g_pPlayResources->classNames));
        w.owned[static_cast<size_t>(place)] = hero->owned;
        // A hero the player does not own always shows level 0, whatever card was found for it.
        w.cardLevel[static_cast<size_t>(place)] = hero->owned ? hero->cardLevel : 0;
        SetShown(button, true);
    };
    // Tab 1 shows row 1 and any other value shows row 0. The hidden row fills the remaining places
    // under both tabs.
    const auto& side = m_lists[static_cast<size_t>(tab == 1 ? 1 : 0)];
    for (int i = 0; i < kMyInfoSideButtons; ++i)
        fill(i, static_cast<size_t>(i) < side.size() ? &side[static_cast<size_t>(i)] : nullptr);
    const auto& hidden = m_lists[2];
    for (int i = 0; i < kMyInfoHiddenButtons; ++i)
        fill(kMyInfoSideButtons + i,
             static_cast<size_t>(i) < hidden.size() ? &hidden[static_cast<size_t>(i)] : nullptr);
}

int CMyInfoScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD:
            // The wait cursor and the blocked Alt+Enter last through the load. Alt+Enter is
            // allowed again only if every step below succeeds.
            lobby::SelectCursor(Host(), lobby::kWaitCursor);
            host.SetAltEnterAllowed(false);
            if (!Load()) return SCREEN_FATAL;
            SetPhase(PHASE_FADE_IN);
            FillPlayerCard();
            FillHeroButtons(0);
            // Row 0, index 0 matches ShownHero's defaults, so the preview and the highlight agree
            // from the first frame. An empty row returns 1 and shows nothing.
            if (!ShowPreview(0, 0)) return SCREEN_FATAL;
            host.SetAltEnterAllowed(true);
            break;
        case PHASE_FADE_IN:
            if (m_fade.Done()) {
                SetPhase(PHASE_PAGE);
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
            }
            break;
        case PHASE_PAGE:
            // A pending message-box confirmation takes the whole frame, so the page does not act
            // on input behind the box.
            if (!CheckMessageBoxConfirm()) UpdatePage();
            break;
        case PHASE_TO_LOBBY:
        case PHASE_TO_MARKET:
            if (m_fade.Done()) {
                host.MessageBox().HideBox();
                host.StopBgm();
                CClientSession& session = Session();
                // The market screen is made only when leaving for the market. If that fails, or
                // when leaving for the lobby, the lobby screen is made with the session's refresh
                // flags set.
                CScreen* next = Phase() == PHASE_TO_MARKET ? host.ScreenTable().Make(ScreenId::Market, host) : nullptr;
                if (!next) {
                    session.roomRefresh = true;
                    session.returnedToLobby = true;
                    next = host.ScreenTable().Make(ScreenId::Lobby, host);
                }
                // If no screen could be made, nothing is pushed, but this screen still finishes.
                if (next) host.Screens().PushScreen(next);
                return SCREEN_FINISHED;
            }
            break;
        default: {
            // The remaining phases belong to the error popup; a nonzero result ends the frame with
            // it.
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    // A failed pump shows popup 1, but the rest of the frame still runs.
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    // The server's shut-down notices are lines of the page's chat.
    CChatListLines notices(m_window->ChatList());
    UpdateCommon(host.HasWindowFocus() ? 1 : 0, &notices, 1);
    // The hero moves on while the page fades in or out, not only while it is up.
    m_preview.Advance(Dt(), false);
    // Reports when the preview's next picture is due.
    NoteDueInMs(m_preview.MsUntilNextPicture());
    return SCREEN_RUNNING;
}

void CMyInfoScreen::UpdatePage() {
    IScreenHost& host = Host();
    CMyInfoWindow& w = *m_window;
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    m_preview.Glide(Dt());
    // Sending a chat line ends the frame early. Latches set this frame are not taken and stay set
    // until the next one.
    if (host.Ui().Focus() == w.ChatEdit() && lobby::EnterPressed(Host().Input())) {
        // The page's chat is only shown here; slash commands go out through the chat layer.
        // The own line in white; one the word filter drops stays in the edit.
        const int typed = room_chat::TakeTypedLine(Host().MessageBox(), w.ChatEdit(), w.ChatModeLabel(), w.ChatList(),
                                                   Session(), true, nullptr, {0xffffffu, true});
        if (typed == room_chat::TYPED_ERROR) ShowErrorPopup(1);
        return;
    }
    // Both hero latches are emptied together. The preview uses m_shown from the click, so after a
    // hidden pick made on tab 1, ShownRow is 2.
    const int hero = w.HeroLatch().Take();
    const int hidden = w.HiddenLatch().Take();
    if ((hero >= 0 || hidden >= 0) && !ShowPreview(ShownRow(), ShownIndex())) ShowErrorPopup(1);
    const int tab = w.TabLatch().Take();
    // A tab change only refills the buttons; the preview keeps the hero last shown.
    if (tab >= 0) FillHeroButtons(tab);
    // A shop click wins over a back click in the same frame.
    if (w.ShopLatch().Taken()) return FadeOutTo(PHASE_TO_MARKET);
    if (w.BackLatch().Taken() || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        uint8_t payload[kBackToLobbySize];
        CNetClient* net = Net();
        const size_t length = WriteBackToLobby(payload, sizeof payload);
        // The back payload is written and the fade started before sending; a missing client or a
        // failed send shows popup 1.
        FadeOutTo(PHASE_TO_LOBBY);
        if (!net || !net->SendPacket(PK_BACK_TO_LOBBY, payload, static_cast<int>(length))) ShowErrorPopup(1);
    }
}

// Packets are read in every phase except load and the two fade-outs.
bool CMyInfoScreen::ReadsPackets() {
    const int phase = Phase();
    return phase != PHASE_LOAD && phase != PHASE_TO_LOBBY && phase != PHASE_TO_MARKET;
}

CUiListBox* CMyInfoScreen::SharedChatList() { return m_window->ChatList(); }

int CMyInfoScreen::ShownRow() const {
    if (!m_window) return -1;
    // A hidden pick gives row 2; otherwise the row is the tab it was picked on. With no window the
    // row is -1.
    return m_window->Shown().hidden ? 2 : m_window->Shown().tab;
}

int CMyInfoScreen::ShownIndex() const { return m_window ? m_window->Shown().index : -1; }

int CMyInfoScreen::ShowPreview(int row, int index) {
    // An out-of-range row or index returns 1 and leaves the preview as it was, so the caller
    // treats it as success.
    if (row < 0 || static_cast<size_t>(row) >= m_lists.size()) return 1;
    const auto& list = m_lists[static_cast<size_t>(row)];
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return 1;
    return m_preview.LoadHero(*list[static_cast<size_t>(index)].record);
}

void CMyInfoScreen::RenderScene() {
    // Nothing is drawn until the layout and window exist.
    if (m_layout && m_window) m_preview.Render(m_window->Detail());
}

// The preview's device objects follow the device's loss and restore; Invalidate cannot fail here.
int CMyInfoScreen::RestoreDeviceObjects() { return m_preview.Restore(); }

int CMyInfoScreen::InvalidateDeviceObjects() {
    m_preview.Invalidate();
    return 1;
}
