/*
 * The market side screen loads its six layouts, its icons and its music. It then runs phases from
 * the fade-in, through the shop, a held card, the combination and the market, to a fade out
 * towards my-info, the waiting room or the lobby. Each action is checked here first, then asked as
 * a question in the message box with a pending packet id, and sent through BuildItemRequest once
 * answered; m_waitCursor blocks input until a reply clears it. Replies come in through OnPacket
 * and the common handlers, which call back into the result, table and inventory methods. m_req
 * holds the selection, held card, combination, listing choices and registration shared by every
 * step.
 */
#include "screens/lobby/MarketScreen.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "engine/sound/ZEMSound.h"
#include "engine/sound/ZEMSoundManager.h"
#include "net/ByteReader.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/RoomRecord.h"
#include "net/RoomSenders.h"
#include "net/SharedRoomPackets.h"
#include "platform/Input.h"
#include "screens/game/PlayResources.h"
#include "screens/game/ImageBoxWindow.h"
#include "screens/lobby/CardRecord.h"
#include "screens/lobby/CombineWindow.h"
#include "screens/lobby/ConnecterPopup.h"
#include "screens/lobby/ItemChecks.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/MarketOverlay.h"
#include "screens/lobby/MarketWindows.h"
#include "screens/lobby/RoomChat.h"
#include "ui/NextDue.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"

namespace {

// Listed in the same order as the windows array in Load: name i is bound to window i.
constexpr const char* kLayoutNames[6] = {"SHOP.DUI",   "COMB.DUI",   "ISOLATION.DUI",
                                         "MARKET.DUI", "SEARCH.DUI", "IMAGE_BOX.DUI"};
constexpr const char* kMusic = "BGM-MARKET.OGG";
constexpr int kPriceChars = 8;
constexpr int kChatChars = 80;
constexpr int kSplitDigits = 5;
// Listed in the order the two messages are given to the popup's Fill.
enum PopupItem { POPUP_SPLIT, POPUP_TO_UNUSED };

const CGameDataRegistry& Registry() { return *g_pGameDataRegistry; }
// A null window counts as not shown.
bool Shown(const CUiWindow* w) { return w && !w->HasFlags(UI_HIDDEN); }

// A resource that is not a sound effect is skipped. The index must lie within the sounds table.
void PlayResourceSound(int sound) {
    if (auto* effect = dynamic_cast<CSoundEffect*>(g_pPlayResources->sounds[static_cast<size_t>(sound)]))
        effect->Play(false);
}

std::string Text(int entry) { return GetMessageText(entry); }

// The decimal value of an edit's text, cut to its digits; the edit keeps the
// normalised text so that what the player sees is what is sent.
int64_t NormaliseNumber(CUiEditBox* edit, size_t maxDigits) {
    if (!edit) return 0;
    std::string digits;
    // Non-digits are skipped, and the cap counts only the digits kept. "0a12" gives the digits
    // "012", the value 12 and the text "12". Text with no digits gives 0 and an empty edit.
    for (const char* p = edit->GetText(); *p && digits.size() < maxDigits; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int64_t value = digits.empty() ? 0 : std::strtoll(digits.c_str(), nullptr, 10);
    const std::string shown = digits.empty() ? std::string() : std::to_string(value);
    // The edit is written only when its text differs, so an already normal number is left
    // untouched each frame.
    if (shown != edit->GetText()) edit->SetText(shown.c_str());
    return value;
}

}  // namespace

CScreen* NewMarketScreen(IScreenHost& host, CMatch& match) { return new CMarketScreen(host, match); }

InventoryTable& CMarketScreen::Inventory() const { return Session().inventory; }

CMarketScreen::CMarketScreen(IScreenHost& host, CMatch& match)
    : CLobbySideScreen(host, match, "The market", kClearColor) {
    // The market waits only for its answers: its fade-in already takes input.
    m_waitCursor = false;
    // A zero code marks a shop place with no entry; Buy refuses such a place.
    m_shopCodes.fill(0);
    m_req.combine.Reset();
}

// The popup and the held window are made in Load outside HoldLayout, and the screen deletes them
// itself.
CMarketScreen::~CMarketScreen() {
    if (m_popup) g_pUiManager->DeleteWindow(m_popup);
    if (m_heldWindow) g_pUiManager->DeleteWindow(m_heldWindow);
}

// Returns 0 as soon as a layout, an icon, the prize images or (with sound enabled) the music
// cannot be had. The screen then fails in its first update.
int CMarketScreen::Load() {
    IScreenHost& host = Host();
    // Read once here. When the market was entered from a room, my-market and my-info stay hidden,
    // and Exit fades back to the room without a message.
    m_fromRoom = Session().wentToMarket;
    m_shop = new CShopWindow();
    m_combine = new CCombineWindow();
    m_isolation = new CIsolationWindow(host.Input());
    m_market = new CMarketWindow();
    m_search = new CMarketSearchWindow(host.Input());
    m_imageBox = new CImageBoxWindow();
    CUiWindow* windows[6] = {m_shop, m_combine, m_isolation, m_market, m_search, m_imageBox};
    for (int i = 0; i < 6; ++i)
        if (!HoldLayout(kLayoutNames[i], windows[i])) return 0;
    CUiManager& ui = host.Ui();
    m_shop->AddFlags(0x1000000u);
    for (CUiWindow* w : {static_cast<CUiWindow*>(m_combine), static_cast<CUiWindow*>(m_isolation),
                         static_cast<CUiWindow*>(m_market), static_cast<CUiWindow*>(m_search),
                         static_cast<CUiWindow*>(m_imageBox)})
        ui.ShowWindow(w, false);
    // The image box waits at the back, hidden, until ShowResult brings it forward.
    ui.SendToBack(m_imageBox);
    // The held window goes among the manager's upper windows and stays hidden until a card is
    // picked up.
    m_heldWindow = new CMarketHeldItemWindow();
    ui.AddUpperWindow(m_heldWindow);
    ui.ShowWindow(m_heldWindow, false);
    m_market->PriceEdit()->SetByteLimit(kPriceChars);
    m_market->ClearSelection();
    m_search->Edit()->SetByteLimit(static_cast<int>(kMarketSearchNameMax));
    m_isolation->Edit()->SetByteLimit(kSplitDigits);
    m_popup = new CConnecterPopup(m_shop);
    m_popup->Create("OUTSIDESHOP_POPUP");
    m_popup->Fill({MSG_COMBINATION_ITEM_ISOLITION, MSG_COMBINATION_NOT_USE_CHANGE});
    ui.ShowWindow(m_popup, false);
    // Every card and shop entry's icon, so that a reply never waits for a texture.
    const CGameDataRegistry& registry = Registry();
    // Empty names and names already held pass without loading anything. A texture that fails to
    // load makes Load fail.
    auto addIcon = [this](const std::string& name) {
        if (name.empty() || m_icons.count(name)) return true;
        CResource* icon = HoldTexture(name.c_str());
        if (!icon) return false;
        m_icons[name] = icon;
        return true;
    };
    for (const auto& entry : registry.Catalogue().Entries())
        if (!addIcon(card::Icon(*entry))) return 0;
    for (const auto& entry : registry.ItemTexts().Entries())
        if (!addIcon(card::Icon(*entry))) return 0;
    // Missing music is fatal only while the sound manager is enabled. Otherwise the error report
    // keeps its code, gets the text, and loading goes on.
    if (!host.PlayBgmByName(kMusic)) {
        if (g_pSoundManager->IsEnabled()) return 0;
        ErrorReport().Set(ErrorReport().GetCode(), FormatText("Sound load fail %s\n", kMusic));
    }
    // The two prize images are kept apart from m_icons; ShowResult chooses them by their names.
    m_craImage = HoldTexture(kPrizeCraImage);
    m_crapImage = HoldTexture(kPrizeNothingImage);
    if (!m_craImage || !m_crapImage) return 0;
    SetUpFade(host, true);
    // Search is shown only in market mode (see EnterMarketMode).
    SetShown(m_shop->ButtonAt(CShopWindow::BTN_SEARCH), false);
    if (m_fromRoom) {
        SetShown(m_shop->ButtonAt(CShopWindow::BTN_MYMARKET), false);
        SetShown(m_shop->ButtonAt(CShopWindow::BTN_SHOP_MYINFO), false);
    }
    return 1;
}

CResource* CMarketScreen::Icon(const std::string& name) const {
    auto it = m_icons.find(name);
    return it == m_icons.end() ? nullptr : it->second;
}

int CMarketScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD: {
            // Loading happens in the first update, under the wait cursor.
            lobby::SelectCursor(Host(), lobby::kWaitCursor);
            if (!Load()) return SCREEN_FATAL;
            // The codes and the combination are cleared again after Load. Then the shop page (0)
            // and the inventory row (1) are filled.
            m_shopCodes.fill(0);
            m_req.combine.Reset();
            RefreshItemSlots(0);
            RefreshItemSlots(1);
            m_shop->ChatEdit()->SetByteLimit(kChatChars);
            CClientSession& session = Session();
            // A pending notice is shown once and then cleared from the session, so a later return
            // does not show it again.
            if (session.pendingNotice) {
                ShowMessageBox(host.MessageBox(),
                               FormatText(Text(MSG_OUTSHOTP_NOT_USE_CASHSHOP), session.pendingNotice).c_str(), 1, 1);
                session.pendingNotice = 0;
            }
            SetPhase(PHASE_FADE_IN);
            return SCREEN_RUNNING;
        }
        case PHASE_FADE_IN:
            if (m_fade.Done()) {
                SetPhase(PHASE_SHOP);
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
            }
            break;
        case PHASE_SHOP:
        case PHASE_HELD:
        case PHASE_COMBINE:
        case PHASE_MARKET:
            // No input is handled while a sent request awaits its reply.
            if (!m_waitCursor) {
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                HandleInput();
            }
            break;
        case PHASE_TO_LOBBY:
        case PHASE_TO_MYINFO:
        case PHASE_TO_ROOM:
            if (m_fade.Done()) return UpdateLeaving();
            break;
        // The error popup phases, kPhaseErrorPopup and above; a non-zero result ends the screen's
        // run with that value.
        default: {
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    // Packets are pumped every frame. ReadsPackets decides which phases read them, and a failed
    // pump opens the error popup.
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    const int phase = Phase();
    // The leaving phases are left out, so the common update takes no input once a fade out has
    // begun.
    const bool inputPhase = phase == PHASE_FADE_IN || phase == PHASE_SHOP || phase == PHASE_HELD ||
                            phase == PHASE_COMBINE || phase == PHASE_MARKET || phase >= kPhaseErrorPopup;
    // The server's shut-down notices are lines of the shop's chat.
    CChatListLines notices(m_shop->ChatList());
    UpdateCommon(!m_waitCursor && inputPhase && host.HasWindowFocus() ? 1 : 0, &notices, 1);
    return SCREEN_RUNNING;
}

// Runs once the fade out is done. It hides the box and stops the music before the next screen is
// pushed.
int CMarketScreen::UpdateLeaving() {
    IScreenHost& host = Host();
    host.MessageBox().HideBox();
    host.StopBgm();
    CClientSession& session = Session();
    CScreen* next = nullptr;
    if (Phase() == PHASE_TO_MYINFO) {
        next = host.ScreenTable().Make(ScreenId::MyInfo, host);
    } else if (Phase() == PHASE_TO_ROOM) {
        session.returning = true;
        // The room record stayed current through the shared room handler:
        // the room shows it again at once.
        session.roomRefresh = true;
        next = host.ScreenTable().Make(ScreenId::WaitRoom, host);
    }
    // Reached for the lobby phase, and as a fallback when my-info or the waiting room could not be
    // made.
    if (!next) {
        // The lobby: after a room too when no waiting room can be made.
        session.returning = true;
        session.returnedToLobby = true;
        next = host.ScreenTable().Make(ScreenId::Lobby, host);
    }
    // With no screen made at all, the screen still finishes, without a successor.
    if (!next) return SCREEN_FINISHED;
    host.Screens().PushScreen(next);
    return SCREEN_FINISHED;
}

// Leaving for the room still reads packets, which keeps the room record current. Loading and the
// other two leaving phases read none.
bool CMarketScreen::ReadsPackets() {
    const int phase = Phase();
    return phase != PHASE_LOAD && phase != PHASE_TO_LOBBY && phase != PHASE_TO_MYINFO;
}

CUiListBox* CMarketScreen::SharedChatList() { return m_shop->ChatList(); }

// Chat lines are shown and reading goes on. The item handler's 0 or 1 is returned as it is.
// Anything else goes to the shared room handler: its 0 becomes 1, and any other result is kShared.
int CMarketScreen::OnPacket(const NetPacket& packet) {
    if (packet.id == PK_CHAT_LINE) {
        room_chat::ShowReceivedLine(packet, m_shop->ChatList(), Session(), -1);
        return kReadOn;
    }
    const int item = HandleItemResultPackets(Host(), Session(), this, packet);
    if (item == 0) return 0;
    if (item == 1) return 1;
    if (HandleSharedRoomPackets(*this, Session(), packet, m_shop->ChatList(), this) == 0) return 1;
    return kShared;
}

void CMarketScreen::OnOwnSlotRemoved() {
    // Already on its way out, the screen goes where it was going.
    const int phase = Phase();
    // Otherwise the screen fades out to the lobby.
    if (phase == PHASE_TO_LOBBY || phase == PHASE_TO_MYINFO || phase == PHASE_TO_ROOM || phase >= kPhaseErrorPopup)
        return;
    FadeOutTo(PHASE_TO_LOBBY);
}

// Returns 1 when the shared handler took the packet or an error popup is up.
int CMarketScreen::AfterShared(const NetPacket&, int handled) {
    return handled || Phase() >= kPhaseErrorPopup ? 1 : 0;
}

// Called when a reply arrives: input is taken again from the next frame.
void CMarketScreen::ClearRequestPending() {
    m_waitCursor = false;
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
}

bool CMarketScreen::ItemWindowHidden() const { return !Shown(m_market); }

// Table 2 fills the own listings; any other table fills the search results.
void CMarketScreen::StoreMarketTable(int table, const uint8_t* bytes, size_t size) {
    if (table == 2) {
        ReadMarketRecords(bytes, size, m_req.own.data(), m_req.own.size());
    } else {
        ReadMarketRecords(bytes, size, m_req.search.data(), m_req.search.size());
    }
}

// The created card's id is read at offset 2. A short payload shows the result for id 0. The
// combination is emptied and its places redrawn before the result is shown.
void CMarketScreen::RebuildItemLists(const uint8_t* payload, size_t size) {
    CByteReader in(payload, size);
    in.Seek(2);
    const uint32_t created = in.ReadU32();
    m_req.combine.Reset();
    RefreshItemSlots(2);
    ShowItemResult(in.Ok() ? created : 0);
}

void CMarketScreen::ShowPrizeResult(const uint8_t* payload, size_t size) {
    constexpr size_t kPrizeAt = 374, kInventoryAt = 2;
    CByteReader in(payload, size);
    // The prize value is read at offset 374. A payload too short for it shows nothing and changes
    // no money.
    in.Seek(kPrizeAt);
    const uint32_t value = in.ReadU32();
    if (!in.Ok()) return;
    int64_t cra = 0;
    const ItemResultView content = PrizeContent(value, &Registry(), &cra);
    // A card won arrives in the reply's inventory; an amount is added to the money.
    if (value > 1000000000u) ReadInventory(Inventory(), payload + kInventoryAt, size - kInventoryAt);
    Session().money += cra;
    ShowResult(content);
}

void CMarketScreen::ShowItemResult(uint32_t createdId) { ShowResult(CombineContent(createdId, &Registry())); }

// The result is stored and the money label refreshed first. The image is a prize image chosen by
// name, or else a card icon, which may be null.
void CMarketScreen::ShowResult(const ItemResultView& content) {
    m_lastResult = content;
    ShowMoney();
    if (!m_imageBox) return;
    // The picture is a whole texture: the box shows its first frame.
    CResource* image = content.image == kPrizeCraImage       ? m_craImage
                       : content.image == kPrizeNothingImage ? m_crapImage
                                                             : Icon(content.image);
    if (m_imageBox->image) {
        // One reference is added per SetImage, as the held window does.
        if (image) image->AddRef();
        m_imageBox->image->SetImage(image, content.image);
    }
    m_imageBox->SetContent(content.message, 0, content.caption, content.bonus);
    // The focus is taken from any edit while the box is up.
    g_pUiManager->SetFocus(nullptr);
    g_pUiManager->ShowWindow(m_imageBox, true);
    g_pUiManager->BringToFront(m_imageBox);
}

bool CMarketScreen::ResultShown() const { return Shown(m_imageBox); }

void CMarketScreen::CloseResult() {
    if (!m_imageBox) return;
    g_pUiManager->ShowWindow(m_imageBox, false);
    // Sent back, as after Load, so a hidden box stays behind the other windows.
    g_pUiManager->SendToBack(m_imageBox);
}

void CMarketScreen::ShowMoney() {
    if (m_shop) lobby::SetLabel(m_shop->Money(), FormatText("%d", Session().money));
}

// The box opens in mode 2, which SendPendingRequest polls. The answer is reset to -1, and the
// count-down delays the send by kQuestionDelay.
void CMarketScreen::Ask(int pendingId, const std::string& question) {
    ShowMessageBox(Host().MessageBox(), question.c_str(), 2, 1);
    m_pendingId = pendingId;
    m_answer = -1;
    m_countdown = kQuestionDelay;
}

void CMarketScreen::Refuse(int entry) { ShowMessageBox(Host().MessageBox(), Text(entry).c_str(), 1, 1); }

int CMarketScreen::SendItemRequest(uint16_t id) {
    // Room for the largest request, the combination items, plus 8 bytes.
    uint8_t payload[kCombineItemsSize + 8] = {};
    const BuiltRequest built = BuildItemRequest(m_req, Inventory(), Registry(), id, payload, sizeof payload);
    const bool fromHeld = m_req.saleFromHeld;
    auto clearHeld = [this] {
        m_req.held = {};
        m_req.heldCount = 0;
        m_req.saleFromHeld = false;
    };
    // A refusal is shown and nothing is sent. A refused stack also lets the held card go.
    if (built.refusal >= 0) {
        if (id == PK_STACK_ITEM) clearHeld();
        Refuse(built.refusal);
        return 1;
    }
    CNetClient* net = Net();
    // Counts as sent only with a non-empty payload, a client and a successful SendPacket.
    const bool sent = built.length && net && net->SendPacket(id, payload, static_cast<int>(built.length));
    // Opening a prize card sets the wait cursor even when the send fails; the error popup follows.
    if (id == PK_SHOP_OPEN_PRIZE_CARD || sent) {
        m_waitCursor = true;
        lobby::SelectCursor(Host(), lobby::kWaitCursor);
    }
    if (!sent) {
        ShowErrorPopup(1);
        return 1;
    }
    switch (id) {
        case PK_SHOP_BUY_CARD:
            PlayResourceSound(CPlayResources::SND_GET_ITEM);
            break;
        case PK_SHOP_SELL_CARD:
            PlayResourceSound(CPlayResources::SND_SELL_ITEM);
            // The held card is cleared after a sale only when the sale began by dropping it on the
            // shop.
            if (fromHeld) clearHeld();
            break;
        case PK_INVENTORY_MOVE:
        case PK_COMBINE_ITEMS:
        case PK_STACK_ITEM:
        case PK_CARD_TO_UNUSED:
        case PK_MARKET_REGISTER:
        case PK_MARKET_LIST:
        case PK_MARKET_BUY:
        case PK_MARKET_CANCEL:
            clearHeld();
            break;
        default:
            break;
    }
    // Opening a prize card redraws the inventory row.
    if (id == PK_SHOP_OPEN_PRIZE_CARD) RefreshItemSlots(1);
    return 1;
}

// Returns 1 while it uses the frame: during the count-down, while the question waits, or once an
// answer is taken. Example: Enter pressed during the count-down stores answer 1 and hides the box;
// when the count-down runs out, the next frame sends the request.
int CMarketScreen::SendPendingRequest() {
    IMessageBoxHost& box = Host().MessageBox();
    // The box reports a press for one frame only: an answer given while the
    // countdown runs is kept until it has run out.
    if (m_pendingId && box.Mode() == 2 && m_answer < 0) {
        const int result = PollMessageBoxResult(box);
        if (result >= 0) {
            m_answer = result;
        } else if (box.Visible() && lobby::EnterPressed(Host().Input())) {
            m_answer = 1;
            box.HideBox();
        }
    }
    if (m_countdown > 0.0f) {
        m_countdown -= Dt();
        // The request waits out the count-down, then goes.
        NoteDueIn(m_countdown);
        return 1;
    }
    // Nothing pending: 0, so the rest of the input is handled.
    if (!m_pendingId) return 0;
    const int answer = m_answer;
    // The box still waits for a press: the frame is used and nothing is sent.
    if (answer < 0 && box.Visible() && box.Mode() == 2) return 1;
    const int id = m_pendingId;
    m_pendingId = 0;
    m_answer = -1;
    // Only answer 1 sends; any other answer drops the request.
    if (answer == 1) SendItemRequest(static_cast<uint16_t>(id));
    return answer >= 0 ? 1 : 0;
}

// Null unless the selection is valid. The row and column index the inventory table directly.
const InventorySlot* CMarketScreen::SelectedSlot() const {
    return m_req.selected.Valid()
               ? &Inventory()[static_cast<size_t>(m_req.selected.row)][static_cast<size_t>(m_req.selected.column)]
               : nullptr;
}

// Modes are phase values. m_mode remembers the one ReleaseHeld returns to.
void CMarketScreen::SetMode(int mode) {
    m_mode = mode;
    SetPhase(mode);
}

// fromPlace is -1 for a card from the inventory, or the combination place it came from. With no
// catalogue record the window holds a null image and Render draws nothing.
void CMarketScreen::PickUp(InventorySlotRef slot, uint32_t count, int fromPlace) {
    m_req.held = slot;
    m_req.heldCount = count;
    m_heldPlace = fromPlace;
    m_shop->SetHolding(true);
    m_combine->SetHolding(true);
    const InventorySlot& card = Inventory()[static_cast<size_t>(slot.row)][static_cast<size_t>(slot.column)];
    const ItemCatalogueEntry* record = card.cardId ? Registry().FindItemRecord(card.cardId) : nullptr;
    platform::CursorPoint cursor{};
    Host().Input().GetCursor(&cursor);
    m_heldWindow->Hold(record ? Icon(card::Icon(*record)) : nullptr, static_cast<float>(cursor.x),
                       static_cast<float>(cursor.y));
    PlayResourceSound(CPlayResources::SND_PICKUP_ITEM);
    SetPhase(PHASE_HELD);
}

void CMarketScreen::ReleaseHeld() {
    m_heldWindow->Release();
    m_shop->SetHolding(false);
    m_combine->SetHolding(false);
    m_heldPlace = -1;
    // While a sent request awaits its reply, the held reference is left as it is.
    if (m_req.held.Valid() && !m_waitCursor) m_req.held = {};
    SetPhase(m_mode);
}

// Checked in order: the result box, the message box, the pending request, the popup, the split
// window, then the inventory latches. Returns 1 once one of them has used the frame.
int CMarketScreen::HandleOverlayInput() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CUiManager& ui = host.Ui();
    if (m_imageBox && m_imageBox->TakeOk()) {
        CloseResult();
        return 1;
    }
    if (ResultShown() && (input.KeyPressed(platform::DIK_ESCAPE) || lobby::EnterPressed(Host().Input()))) {
        CloseResult();
        return 1;
    }
    if (CheckMessageBoxConfirm()) return 1;
    if (SendPendingRequest()) return 1;
    if (input.MousePressed(0) || input.MousePressed(1)) {
        // A press outside the popup closes it and acts on the item last chosen in it.
        if (Shown(m_popup) && !m_popup->PointerInside()) {
            const int chosen = m_popup->TakeSelected();
            ui.ShowWindow(m_popup, false);
            const InventorySlot* slot = SelectedSlot();
            // Splitting needs a selected slot holding a card.
            if (chosen == POPUP_SPLIT && slot && slot->cardId) {
                m_isolation->Open();
                m_splitLength = 0;
            } else if (chosen == POPUP_TO_UNUSED) {
                int64_t refund = 0;
                const ItemCatalogueEntry* record = slot ? Registry().FindItemRecord(slot->cardId) : nullptr;
                const int refusal = CheckReturnToUnused(slot, record, &refund);
                if (refusal >= 0) {
                    Refuse(refusal);
                } else {
                    Ask(PK_CARD_TO_UNUSED,
                        FormatText(Text(MSG_COMBINATION_CHANGE_NOT_USE), card::Name(*record), refund));
                }
            }
            return 1;
        }
        // A press away from the count takes the typing from it (the edit has
        // lost the focus by now) and closes the split window; its own buttons
        // still answer.
        if (Shown(m_isolation) && !m_isolation->PointerInside() && ui.Focus() != m_isolation->Edit())
            m_isolation->Close();
    }
    ScrollInventory();
    if (Shown(m_isolation)) {
        const size_t length = std::string(m_isolation->Edit()->GetText()).size();
        // The text is normalised only when its length changes. Typing "12a" gives length 3 against
        // 2, which is cut back to "12" and length 2.
        if (length != m_splitLength) {
            NormaliseNumber(m_isolation->Edit(), kSplitDigits);
            m_splitLength = std::string(m_isolation->Edit()->GetText()).size();
        }
        if (m_isolation->OkLatch().Taken()) {
            const int64_t count = NormaliseNumber(m_isolation->Edit(), kSplitDigits);
            const InventorySlot* slot = SelectedSlot();
            // The count must lie in 1..remaining: with 5 left, 7 or 0 are refused and the edit is
            // emptied.
            if (!slot || count <= 0 || count > slot->remaining) {
                Refuse(MSG_COMBINATION_INPUT_WRONG_NUMBER);
                m_isolation->Edit()->SetText("");
                return 1;
            }
            m_isolation->Close();
            PickUp(m_req.selected, static_cast<uint32_t>(count), -1);
            return 1;
        }
        if (m_isolation->CancelLatch().Taken() || input.KeyReleased(platform::DIK_ESCAPE)) m_isolation->Close();
        // While the split window shows, nothing else in the shop acts.
        return 1;
    }
    // A right click on an inventory card takes the whole slot up.
    const int taken = m_shop->SecondInventoryLatch().Take();
    if (taken >= 0) {
        const InventorySlotRef slot{m_row, taken};
        const InventorySlot& card = Inventory()[static_cast<size_t>(m_row)][static_cast<size_t>(taken)];
        if (card.cardId && Icon(Registry().FindItemRecord(card.cardId) ? card::Icon(*Registry().FindItemRecord(card.cardId)) : ""))
            PickUp(slot, card.remaining, -1);
        return 1;
    }
    const int pick = m_shop->InventoryPickLatch().Take();
    if (pick >= 0) {
        m_req.selected = {m_row, pick};
        // Shift with a left pick opens the card's menu at the pointer.
        if (input.KeyDown(platform::DIK_LSHIFT)) {
            platform::CursorPoint cursor{};
            input.GetCursor(&cursor);
            m_popup->SetPosition(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
            ui.ShowWindow(m_popup, true);
            ui.BringToFront(m_popup);
        }
        return 1;
    }
    return 0;
}

void CMarketScreen::ScrollInventory() {
    const bool prev = m_shop->ButtonLatch(CShopWindow::BTN_INVEN_PREV).Taken();
    const bool next = m_shop->ButtonLatch(CShopWindow::BTN_INVEN_NEXT).Taken();
    // Next and Previous in the same frame cancel out, and the row is kept within 0..kLastRow. From
    // row 0, Previous leaves the row unchanged and nothing is redrawn.
    const int row = std::clamp(m_row + (next ? 1 : 0) - (prev ? 1 : 0), 0, kLastRow);
    if (row == m_row) return;
    m_row = row;
    // The picks and the selection belonged to the old row, so they are cleared before it is
    // redrawn.
    m_shop->ClearPicks();
    m_req.selected = {};
    RefreshItemSlots(1);
    if (Shown(m_combine)) RefreshItemSlots(2);
}

void CMarketScreen::HandleInput() {
    if (Phase() != PHASE_HELD) {
        // The area and icon latches are places to let a held card go: raised
        // with nothing held they mean nothing, and must not act on the next
        // card taken up.
        m_shop->ShopAreaLatch().Take();
        m_shop->InventoryAreaLatch().Take();
        m_market->IconLatch().Take();
        if (HandleOverlayInput()) return;
    }
    // A held card skips the overlay checks and goes straight to UpdateHeld.
    switch (Phase()) {
        case PHASE_SHOP:
            return UpdateShop();
        case PHASE_HELD:
            return UpdateHeld();
        case PHASE_COMBINE:
            return UpdateCombine();
        case PHASE_MARKET:
            return UpdateMarket();
        default:
            return;
    }
}

void CMarketScreen::UpdateChat() {
    // A card's menu open over the shop keeps the typed line in the edit.
    if (Shown(m_popup)) return;
    CClientSession& session = Session();
    const ChatRecord* record = nullptr;
    const int typed = room_chat::TakeTypedLine(Host().MessageBox(), m_shop->ChatEdit(), m_shop->ChatModeLabel(),
                                               m_shop->ChatList(), session, !m_fromRoom, &record, {0xffffffu, false});
    if (typed == room_chat::TYPED_ERROR) return ShowErrorPopup(1);
    // A line typed with no client, or whose send fails, opens the error popup.
    if (typed == room_chat::TYPED_SEND &&
        (!session.net || !SendRoomChatLine(*session.net, kChatAudienceAll, session.nickname, record->text)))
        ShowErrorPopup(1);
}

// Returns true when chat or a category click has used the frame.
bool CMarketScreen::UpdateShopChatAndCategory() {
    IScreenHost& host = Host();
    CShopWindow& w = *m_shop;
    if (host.Ui().Focus() == w.ChatEdit() && lobby::EnterPressed(Host().Input())) {
        UpdateChat();
        return true;
    }
    // Escape in the chat edit empties it and leaves the focus there.
    if (host.Ui().Focus() == w.ChatEdit() && host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        w.ChatEdit()->SetText("");
        return true;
    }
    if (!w.TakeCategoryClick()) return false;
    m_req.selected = {};
    // A new category starts again at its first page with nothing selected.
    m_shopPage = 0;
    RefreshItemSlots(0);
    return true;
}

void CMarketScreen::UpdateShop() {
    IScreenHost& host = Host();
    CShopWindow& w = *m_shop;
    if (UpdateShopChatAndCategory()) return;
    auto taken = [&w](CShopWindow::Button b) { return w.ButtonLatch(b).Taken(); };
    // Paging stays within 0..m_shopLastPage; at either end the button does nothing.
    if (taken(CShopWindow::BTN_SHOP_NEXT) && m_shopPage < m_shopLastPage) {
        ++m_shopPage;
        RefreshItemSlots(0);
    }
    if (taken(CShopWindow::BTN_SHOP_PREV) && m_shopPage > 0) {
        --m_shopPage;
        RefreshItemSlots(0);
    }
    if (taken(CShopWindow::BTN_SHOP_MYINFO)) return FadeOutTo(PHASE_TO_MYINFO);
    if (taken(CShopWindow::BTN_MYMARKET)) return EnterMarketMode();
    if (taken(CShopWindow::BTN_COMB)) {
        // The combination's kind comes from the shop's second category choice.
        const int kind = w.SecondCategory();
        m_req.combine.SetKind(kind);
        m_combine->SetTitle(kind);
        host.Ui().ShowWindow(m_combine, true);
        host.Ui().BringToFront(m_combine);
        RefreshItemSlots(2);
        SetMode(PHASE_COMBINE);
        // The card buttons are disabled while the combination is open.
        return w.EnableCardButtons(false, Phase() == PHASE_COMBINE);
    }
    const InventorySlot* slot = SelectedSlot();
    const ItemCatalogueEntry* record = slot && slot->cardId ? Registry().FindItemRecord(slot->cardId) : nullptr;
    const std::string name = record ? card::Name(*record) : std::string();
    if (taken(CShopWindow::BTN_BUY)) {
        const int pick = w.ShopPick();
        // A shop place needs a non-zero code. The entry's code is stored in m_req for the buy
        // request.
        if (pick < 0 || !m_shopCodes[static_cast<size_t>(pick)]) return Refuse(MSG_OUTSHOP_SELECT_BUY_CARD);
        const ItemTextEntry* entry = Registry().FindTextEntry(m_shopCodes[static_cast<size_t>(pick)]);
        if (!entry) return Refuse(MSG_OUTSHOP_WRONG_CARD_KEY);
        m_req.shopCode = entry->code;
        return Ask(PK_SHOP_BUY_CARD, FormatText(Text(MSG_OUTSHOP_BUY_CARD_QUESTION), card::Name(*entry)));
    }
    if (taken(CShopWindow::BTN_SELL)) {
        int64_t price = 0;
        // CheckSell gets the selected slot only while an inventory place is picked; otherwise it
        // gets null.
        const int refusal = CheckSell(w.InventoryPick() >= 0 ? slot : nullptr, record, &price);
        if (refusal >= 0) return Refuse(refusal);
        // A sale from the selection: the held card is not touched after it is sent.
        m_req.saleFromHeld = false;
        return Ask(PK_SHOP_SELL_CARD, FormatText(Text(MSG_OUTSHOP_SELL_CARD), name, price));
    }
    if (taken(CShopWindow::BTN_DELETE)) {
        const int refusal = CheckDelete(slot);
        if (refusal >= 0) return Refuse(refusal);
        return Ask(PK_SHOP_DELETE_CARD, FormatText(Text(MSG_OUTSHOP_DELETE_CARD), name));
    }
    if (taken(CShopWindow::BTN_USE)) {
        int pending = 0;
        // CheckUse also chooses the packet id that the answer will send.
        const int refusal = CheckUse(slot, record, &pending);
        if (refusal >= 0) return Refuse(refusal);
        return Ask(pending, FormatText(Text(MSG_OUTSHOP_USE_SELECT_CARD), name));
    }
    if (taken(CShopWindow::BTN_SHOP_EXIT)) {
        // From a room the screen fades back without a message. Otherwise back-to-lobby is sent
        // first, and a failed send opens the error popup instead of fading.
        if (m_fromRoom) return FadeOutTo(PHASE_TO_ROOM);
        uint8_t payload[kBackToLobbySize];
        CNetClient* net = Net();
        if (!net || !net->SendPacket(PK_BACK_TO_LOBBY, payload, static_cast<int>(WriteBackToLobby(payload, sizeof payload))))
            return ShowErrorPopup(1);
        return FadeOutTo(PHASE_TO_LOBBY);
    }
}

// Checked in order: an inventory place, a combination place, the market icon, the shop area, then
// the inventory area or Escape. The first that applies lets the card go.
void CMarketScreen::UpdateHeld() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CShopWindow& w = *m_shop;
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    m_heldWindow->Follow(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    // Either button lets the card go on an inventory entry.
    const int clicked = w.InventoryPickLatch().Take();
    const int rightClicked = w.SecondInventoryLatch().Take();
    const int target = clicked >= 0 ? clicked : rightClicked;
    if (target >= 0) {
        const InventorySlotRef to{m_row, target};
        w.ClearPicks();
        // A request goes out only for a card from the inventory dropped on another slot. On its
        // own slot the card is simply put down. DropRequestId chooses the packet from both slots.
        if (m_heldPlace < 0 && (to.row != m_req.held.row || to.column != m_req.held.column)) {
            m_req.target = to;
            const InventoryTable& inv = Inventory();
            const InventorySlot& held = inv[static_cast<size_t>(m_req.held.row)][static_cast<size_t>(m_req.held.column)];
            const InventorySlot& dest = inv[static_cast<size_t>(to.row)][static_cast<size_t>(to.column)];
            SendItemRequest(DropRequestId(held, dest, Registry()));
        }
        // A card taken back out of the combination and put down on the
        // inventory leaves the combination and keeps its place: a move now
        // would leave the other entries naming slots the server has swapped.
        if (m_heldPlace >= 0) {
            m_req.combine.Remove(m_heldPlace);
            RefreshItemSlots(2);
        }
        PlayResourceSound(CPlayResources::SND_PUTDOWN_ITEM);
        return ReleaseHeld();
    }
    // A combination place counts only while that window shows.
    const int place = Shown(m_combine) ? m_combine->TakePick() : -1;
    if (place >= 0) {
        // A card from the combination swaps places. A card from the inventory is placed, and Place
        // may refuse it.
        if (m_heldPlace >= 0) {
            m_req.combine.Swap(m_heldPlace, place);
        } else {
            const int refusal =
                m_req.combine.Place(place, m_req.held.row, m_req.held.column, Inventory(), Registry());
            if (refusal >= 0) Refuse(refusal);
        }
        m_combine->ClearSlotMarks();
        RefreshItemSlots(2);
        return ReleaseHeld();
    }
    if (Shown(m_market) && m_market->IconLatch().Taken()) {
        const InventorySlot& held =
            Inventory()[static_cast<size_t>(m_req.held.row)][static_cast<size_t>(m_req.held.column)];
        // Only a card not in use can be registered. The count is the card's full count, 0 with no
        // catalogue record.
        if (held.inUse) {
            Refuse(MSG_MARKET_ONLY_NOT_USE_ITEM_REGISTRATION);
        } else {
            m_req.registration = m_req.held;
            const ItemCatalogueEntry* record = Registry().FindItemRecord(held.cardId);
            m_req.registrationCount = static_cast<uint16_t>(record ? card::FullCount(*record) : 0);
            RefreshItemSlots(4);
        }
        return ReleaseHeld();
    }
    // Selling by drop works only for a card from the inventory, in shop mode.
    if (w.ShopAreaLatch().Taken() && m_heldPlace < 0 && m_mode == PHASE_SHOP) {
        const InventorySlot& held =
            Inventory()[static_cast<size_t>(m_req.held.row)][static_cast<size_t>(m_req.held.column)];
        const ItemCatalogueEntry* record = Registry().FindItemRecord(held.cardId);
        int64_t price = 0;
        const int refusal = CheckSell(&held, record, &price);
        if (refusal >= 0) {
            Refuse(refusal);
        } else {
            // The held reference is kept for the sale request while the icon and the holding marks
            // go. The phase returns to the mode without ReleaseHeld, which would clear the
            // reference.
            m_req.saleFromHeld = true;
            m_heldWindow->Release();
            m_shop->SetHolding(false);
            m_combine->SetHolding(false);
            SetPhase(m_mode);
            return Ask(PK_SHOP_SELL_CARD, FormatText(Text(MSG_OUTSHOP_SELL_CARD), card::Name(*record), price));
        }
        return ReleaseHeld();
    }
    // Any other drop, or Escape, just lets the card go.
    if (w.InventoryAreaLatch().Taken() || input.KeyReleased(platform::DIK_ESCAPE)) {
        // A card held from the combination and let go outside it leaves the combination.
        if (m_heldPlace >= 0) {
            m_req.combine.Remove(m_heldPlace);
            RefreshItemSlots(2);
        }
        return ReleaseHeld();
    }
}

void CMarketScreen::UpdateCombine() {
    IScreenHost& host = Host();
    const int place = m_combine->TakePick();
    if (place >= 0) {
        const CCombineTable::Entry& e = m_req.combine.At(place);
        // An empty place does nothing; a filled one takes its card up with its remaining count.
        if (!e.Empty()) {
            const InventorySlot& card = Inventory()[static_cast<size_t>(e.row)][static_cast<size_t>(e.column)];
            return PickUp({e.row, e.column}, card.remaining, place);
        }
        return;
    }
    if (m_combine->CombineLatch().Taken()) {
        const int result = m_req.combine.Check(Inventory());
        // Check returns MSG_COMBINATION_OK on success, and that text is also the question.
        if (result != MSG_COMBINATION_OK) return Refuse(result);
        return Ask(PK_COMBINE_ITEMS, Text(MSG_COMBINATION_OK));
    }
    // Closing empties the combination and returns to shop mode.
    if (m_combine->CloseLatch().Taken() || host.Input().KeyReleased(platform::DIK_ESCAPE)) {
        m_req.combine.Reset();
        RefreshItemSlots(2);
        host.Ui().ShowWindow(m_combine, false);
        host.Ui().SendToBack(m_combine);
        SetMode(PHASE_SHOP);
        return m_shop->EnableCardButtons(true, Phase() == PHASE_SHOP);
    }
    // The shop list stays on show beside the combination and follows its
    // category buttons; the shop's other buttons mean nothing here, and a
    // click on one must not act once the window is closed.
    UpdateShopChatAndCategory();
    for (int b = 0; b < CShopWindow::BTN_COUNT; ++b) m_shop->ButtonLatch(static_cast<CShopWindow::Button>(b)).Take();
}

// The kind, name and page are kept in m_req for BuildItemRequest and for later paging.
void CMarketScreen::RequestList(uint32_t kind, const std::string& name, int page) {
    m_req.listKind = kind;
    m_req.listName = name;
    m_req.listPage = page;
    SendItemRequest(PK_MARKET_LIST);
}

// In market mode, my-market reads as the shop (the way back), and the combination button becomes
// registration.
void CMarketScreen::EnterMarketMode() {
    CShopWindow& w = *m_shop;
    lobby::SetLabel(w.LeftTitle(), Text(MSG_MARKET));
    SetShown(w.ButtonAt(CShopWindow::BTN_SEARCH), true);
    w.ButtonAt(CShopWindow::BTN_MYMARKET)->SetCaption(Text(MSG_LOBBY_UI_BUTTON_SHOP));
    w.ButtonAt(CShopWindow::BTN_COMB)->SetCaption(Text(MSG_MARKET_REGISTRATION_OK));
    SetMode(PHASE_MARKET);
    w.SelectCategory(0);
    m_shopPage = 0;
    RequestList(0, "", 0);
}

// Undoes the relabelling of EnterMarketMode and returns to the shop's first page.
void CMarketScreen::LeaveMarketMode() {
    IScreenHost& host = Host();
    CShopWindow& w = *m_shop;
    lobby::SetLabel(w.LeftTitle(), Text(MSG_LOBBY_UI_BUTTON_SHOP));
    host.Ui().ShowWindow(m_market, false);
    host.Ui().ShowWindow(m_search, false);
    SetShown(w.ButtonAt(CShopWindow::BTN_SEARCH), false);
    w.ButtonAt(CShopWindow::BTN_MYMARKET)->SetCaption(Text(MSG_MARKET));
    w.ButtonAt(CShopWindow::BTN_COMB)->SetCaption(Text(MSG_COMBINATION));
    SetMode(PHASE_SHOP);
    m_shopPage = 0;
    RefreshItemSlots(0);
}

// The registration window takes the input first, then the search window, then the market list.
void CMarketScreen::UpdateMarket() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CShopWindow& w = *m_shop;
    const bool escape = input.KeyReleased(platform::DIK_ESCAPE) != 0;
    if (Shown(m_market)) {
        // Normalised every frame, so "1,500" shows as "1500" while typing.
        NormaliseNumber(m_market->PriceEdit(), kPriceChars);
        m_market->RowLatch().Take();
        if (m_market->AcceptLatch().Taken()) {
            // No card dropped on the icon yet: there is nothing to register.
            if (!m_req.registration.Valid()) return;
            const int64_t price = NormaliseNumber(m_market->PriceEdit(), kPriceChars);
            int64_t fee = 0;
            const int refusal = CheckRegister(price, m_ownListings, &fee);
            // Too many listings shows the limit in the text rather than a plain refusal.
            if (refusal == MSG_MARKET_REGISTRATION_OVER)
                return lobby::ShowBox(Host(), FormatText(Text(refusal), kMarketMaxListings).c_str(), 1);
            if (refusal >= 0) return Refuse(refusal);
            // Eight digits at most (99999999) fit in 32 bits.
            m_req.registrationPrice = static_cast<int32_t>(price);
            return Ask(PK_MARKET_REGISTER, FormatText(Text(MSG_MARKET_REGISTRATION_BROKERAGE), fee, fee));
        }
        if (m_market->CancelLatch().Taken()) {
            m_req.chosenOwn = m_market->SelectedRow();
            if (m_req.chosenOwn < 0) return Refuse(MSG_MARKET_ITEM_REGISTRATION_CANCEL_SELECT);
            --m_ownListings;
            return Ask(PK_MARKET_CANCEL, Text(MSG_MARKET_ITEM_REGISTRATION_CANCEL));
        }
        if (m_market->QuitLatch().Taken() || escape) {
            m_req.ResetRegistration();
            host.Ui().ShowWindow(m_market, false);
            w.ButtonAt(CShopWindow::BTN_MYMARKET)->SetEnabled(1);
            RequestList(static_cast<uint32_t>(w.Category()), "", 0);
        }
        return;
    }
    if (Shown(m_search)) {
        if (m_search->OkLatch().Taken()) {
            const std::string name = m_search->Edit()->GetText();
            m_search->Close();
            // An empty search clears the category and asks for the list by name with no name.
            if (name.empty()) {
                w.SelectCategory(-1);
                return RequestList(kMarketListByName, "", 0);
            }
            // With no category chosen (-1), category 0 is searched.
            return RequestList(static_cast<uint32_t>(std::max(w.Category(), 0)), name, 0);
        }
        if (m_search->CancelLatch().Taken() || escape) m_search->Close();
        return;
    }
    if (host.Ui().Focus() == w.ChatEdit() && lobby::EnterPressed(Host().Input())) return UpdateChat();
    const int category = w.CategoryLatch().Take();
    // The second group and the inventory's button choose nothing in the market.
    w.TakeCategoryClick();
    if (category >= 0) {
        m_req.chosenListing = -1;
        return RequestList(static_cast<uint32_t>(category), "", 0);
    }
    auto taken = [&w](CShopWindow::Button b) { return w.ButtonLatch(b).Taken(); };
    if (taken(CShopWindow::BTN_BUY)) {
        // Only a place that shows a listing can be bought: an empty place or
        // a card this client does not know offers nothing.
        const int pick = w.ShopPick();
        // The pick indexes the search results.
        const MarketRecord* listing = pick >= 0 ? &m_req.search[static_cast<size_t>(pick)] : nullptr;
        const ItemCatalogueEntry* record =
            listing && listing->cardId ? Registry().FindItemRecord(listing->cardId) : nullptr;
        m_req.chosenListing = record ? pick : -1;
        if (!record) return Refuse(MSG_OUTSHOP_SELECT_BUY_CARD);
        // A listing whose seller is the player's own nickname is refused.
        if (listing->seller == Session().nickname) return Refuse(MSG_MARKET_NOT_BUY_MY_REGISTRATION_ITEM);
        return Ask(PK_MARKET_BUY, FormatText(Text(MSG_OUTSHOP_BUY_CARD_QUESTION), card::Name(*record)));
    }
    if (taken(CShopWindow::BTN_COMB)) {
        // My-market is disabled while registering, so the mode cannot be left mid-registration;
        // the player's own listings are requested.
        w.ButtonAt(CShopWindow::BTN_MYMARKET)->SetEnabled(0);
        m_market->Reset();
        host.Ui().ShowWindow(m_market, true);
        host.Ui().BringToFront(m_market);
        host.Ui().SetFocus(m_market->PriceEdit());
        return RequestList(kMarketListOwn, "", 0);
    }
    if (taken(CShopWindow::BTN_SEARCH)) return m_search->Open();
    const bool next = taken(CShopWindow::BTN_SHOP_NEXT);
    const bool prev = taken(CShopWindow::BTN_SHOP_PREV);
    if (next || prev) {
        // The page never goes below 0. On page 0, Previous gives 0 again and nothing is sent.
        const int page = std::max(0, m_req.listPage + (next ? 1 : -1));
        if (page != m_req.listPage) RequestList(m_req.listKind, m_req.listName, page);
        return;
    }
    // My-market (labelled as the shop here) or Escape returns to the shop.
    if (taken(CShopWindow::BTN_MYMARKET) || escape) return LeaveMarketMode();
}
