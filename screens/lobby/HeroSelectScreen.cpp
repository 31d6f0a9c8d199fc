/*
 * Runs the hero pick between the waiting room and the loading screen. Load and BuildHeroLists fill
 * one list per race tab with the heroes of the player's side, and Prepare resets the slots and
 * shows the first page. Update then moves through loading, fade-in, picking, and a fade either to
 * the match or back to the room, pumping packets every frame. While picking, UpdatePicking takes
 * at most one window latch a frame. A pick goes to the server with the pick buttons locked until
 * its result, and the choices the server sends back fill m_choices, which ShowPage and
 * RefreshPlayerRows draw from. Single play keeps the choice locally and goes straight to the
 * match.
 */
#include "screens/lobby/HeroSelectScreen.h"

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "net/ChatCommand.h"
#include "net/ChatInputProcess.h"
#include "net/ChatLines.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/RoomSenders.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "screens/game/PlayResources.h"
#include "screens/lobby/LobbySteps.h"
#include "screens/lobby/RankNames.h"
#include "screens/lobby/RoomChat.h"
#include "screens/lobby/WaitRoomScreen.h"
#include "ui/NextDue.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiButton.h"
#include "ui/UiCheckButton.h"
#include "ui/UiEditBox.h"
#include "ui/UiListBox.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/UnitData.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

constexpr uint32_t kWhite = 0xffffff;
constexpr uint32_t kOwnColour = 0xffcc00;
constexpr int kChatLimit = 131;
constexpr int kChatCap = 100;
// A choice of 1 stands for a random hero; larger values are hero record ids, which FindHero
// matches against the lists.
constexpr uint32_t kChoiceRandom = 1;
// Race bits in the order they are tested, and the tab each one fills.
constexpr struct {
    uint32_t bit;
    int tab;
} kRaceBits[] = {{0x8000000u, 4}, {0x400u, 0}, {0x100u, 1}, {0x800u, 2}, {0x200u, 3}};

// The first bit set, in table order, decides: flags holding both 0x400 and 0x100 go to tab 0. No
// race bit gives -1, and the hero is skipped.
int RaceOf(uint32_t flags) {
    for (const auto& race : kRaceBits)
        if (flags & race.bit) return race.tab;
    return -1;
}

void Lend(CUiStatic* target, CResource* image) {
    if (!target) return;
    // A reference is added for the static before it takes the image, so the screen's own hold on
    // the texture is not used up by it.
    if (image) image->AddRef();
    target->SetImage(image, "");
}

}  // namespace

CScreen* NewHeroSelectScreen(IScreenHost& host, CMatch& match) { return new CHeroSelectScreen(host, match); }

CHeroSelectScreen::~CHeroSelectScreen() {
    // The window may outlive the screen in the UI's care; the preview's picture does not.
    if (m_layout && m_window && m_window->Detail()) m_window->Detail()->SetImage(nullptr, std::string());
}

bool CHeroSelectScreen::SinglePlay() const { return World().gameMode == GameMode::SinglePlay; }

int CHeroSelectScreen::OwnSlot() const { return FindOwnRoomSlot(Session()); }

// The window is handed to the held layout; every step must succeed, or the screen fails to load.
int CHeroSelectScreen::Load() {
    IScreenHost& host = Host();
    m_window = new CHeroSelectWindow();
    m_layout = HoldLayout("SELECT_HERO.DUI", m_window);
    if (!m_layout) return 0;
    if (!BuildHeroLists()) return 0;
    // In single play the random button serves as a back button, since UpdatePicking returns to the
    // room on it there, and the starting tab's first hero is preselected.
    const char* randomLook = SinglePlay() ? "BUTTON_SIZE2_BACK.DDS" : "BUTTON_SIZE2_RANDOM.DDS";
    if (SinglePlay()) m_selectedIndex = 0;
    CResource* look = g_pResourceManager->GetResource(randomLook, RES_TEXTURE, nullptr, 1);
    if (!look) return 0;
    m_window->RandomButton()->SetImage(0, look, false, randomLook);
    PlayMusic(host, "BGM-HEROSEL.OGG");
    // Slots from kSlotsPerTeam on take the H backdrop, the others the V one.
    const char* backdrop = OwnSlot() >= kSlotsPerTeam ? "UI_CHA_SELECT_H_BG.DRC" : "UI_CHA_SELECT_V_BG.DRC";
    if (!m_preview.SetUp({backdrop}, m_window->Detail())) return 0;
    // The fade starts once the page is prepared.
    SetUpFade(host, false);
    return 1;
}

int CHeroSelectScreen::BuildHeroLists() {
    const int own = OwnSlot();
    // The side is the own slot's team, or 0 without a slot.
    m_side = own >= 0 ? Session().room.SlotTeam(own) : 0;
    const CGameDataRegistry& registry = *g_pGameDataRegistry;
    for (CGameDataRecord* record : registry.Records(CAT_UNIT).Records()) {
        const uint32_t flags = record->flags;
        if (!(flags & UF_HERO) || (flags & kNotListedBit)) continue;
        // The side bit, taken as 0 or 1, must equal the player's side.
        if (((flags & kSideBit) ? 1 : 0) != m_side) continue;
        const int race = RaceOf(flags);
        if (race < 0) continue;
        const auto* unit = dynamic_cast<const CUnitData*>(record);
        if (!unit) continue;
        HeroEntry hero;
        hero.record = unit;
        hero.stats = hero_stats::Level20Stats(*unit);
        int card = -1;
        // Catalogue entries are matched by the hash of their first text against the unit's id.
        // With several matches the last one's card counts; with none the card stays -1.
        for (const auto& entry : registry.Catalogue().Entries())
            if (NameHash(entry->texts[0].c_str()) == unit->id)
                card = hero_stats::FindHeroCard(Session().inventory, entry->code);
        hero.owned = hero_stats::IsHeroOwned(flags, card);
        // Only a positive card value is kept as the level; anything else shows as 0.
        hero.cardLevel = card > 0 ? card : 0;
        if (!unit->icon.empty()) {
            hero.portrait = HoldTexture(unit->icon.c_str());
            // A portrait that cannot be read fails the whole list with error 10003 and the icon's
            // name.
            if (!hero.portrait) {
                ErrorReport().SetError(10003, GetMessageText(MSG_ERROR_FILE_NOT_READ), unit->icon);
                return 0;
            }
        }
        m_lists[static_cast<size_t>(race)].push_back(hero);
    }
    for (CUiStatic* s : {m_window->Portrait(), m_window->Title()}) SetShown(s, false);
    m_randomPortrait = HoldTexture("ICON_CHA_C_RANDOM.DDS");
    return m_randomPortrait ? 1 : 0;
}

int CHeroSelectScreen::Prepare() {
    CHeroSelectWindow& w = *m_window;
    const bool teamChoice = World().teamChoice != 0;
    const int own = OwnSlot();
    // The half buttons show only with team choice, and the one for the own slot's half is checked.
    for (int i = 0; i < 2; ++i) {
        SetShown(w.HalfButton(i), teamChoice);
        if (teamChoice && w.HalfButton(i)) w.HalfButton(i)->SetChecked((own >= kSlotsPerTeam) == (i == 1));
    }
    // Every slot's hero, card level and random mark is cleared, so nothing from an earlier pick
    // shows.
    for (CPlayerSlot& slot : Session().slots) {
        slot.heroId = 0;
        slot.cardLevel = 0;
        slot.randomHero = 0;
    }
    w.ClearRaceTabs();
    // Side 0 loses race tab 0 and the hunter label and starts on tab 1; the other side loses tab 1
    // and starts on tab 0.
    if (m_side == 0) {
        SetShown(w.RaceTabButton(0), false);
        SetShown(w.HunterLabel(), false);
        w.SelectRaceTab(1);
    } else {
        SetShown(w.RaceTabButton(1), false);
        w.SelectRaceTab(0);
    }
    m_page = 1;
    m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 1.0f), 1, lobby::kFadeRate);
    SetShown(w.Detail(), false);
    ClearHeroDetails();
    lobby::SetLabel(w.LimitText(), FormatText(GetMessageText(MSG_TIME_SEC), 60));
    // Taken from the starting tab, so single play's index 0 means that tab's first hero.
    m_selectedRace = w.RaceTab();
    // Single play starts on the tab's first hero: shown at once, since a
    // click on a hero already chosen changes nothing.
    if (SinglePlay() && Selected()) ShowSelectedHero();
    ShowPage();
    RefreshPlayerRows();
    return 1;
}

int CHeroSelectScreen::Update() {
    m_timer.Update();
    IScreenHost& host = Host();
    switch (Phase()) {
        case PHASE_LOAD: {
            // Every slot starts as present; the statements after this block still belong to the
            // load phase.
            std::fill(std::begin(World().slotGone), std::end(World().slotGone), false);
        }
            lobby::SelectCursor(Host(), lobby::kWaitCursor);
            // Window switching is blocked only while the page loads.
            host.SetAltEnterAllowed(false);
            host.Input().Reset();
            if (!Load() || !Prepare()) return SCREEN_FATAL;
            host.SetAltEnterAllowed(true);
            if (OwnSlot() < 0 && !SinglePlay()) {
                // A room without the own player cannot pick for him.
                ReportNetError(28);
                ShowErrorPopup(1);
                break;
            }
            SetPhase(PHASE_FADE_IN);
            break;
        case PHASE_FADE_IN:
            if (m_fade.Done()) {
                // Picking starts once the fade is done: the cursor, chat focus and chat limit are
                // set, and the time limit counts from this moment.
                SetPhase(PHASE_PICKING);
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                m_waitCursor = false;
                host.Ui().SetFocus(m_window->ChatEdit());
                // The byte limit leaves room for the nickname: a 10-byte nickname allows min(100,
                // 121) = 100 bytes, a 40-byte one allows 91.
                m_window->ChatEdit()->SetByteLimit(
                    std::min(kChatCap, kChatLimit - static_cast<int>(Session().nickname.size())));
                // Single play marks the time as up at once, so no countdown runs and the limit
                // text shows the wait message.
                if (SinglePlay()) m_timeUp = true;
                m_startTick = platform::TimeGetTime();
            }
            break;
        case PHASE_PICKING:
            // Picking input waits while a message box awaits confirmation or the busy cursor
            // shows.
            if (!CheckMessageBoxConfirm() && host.Ui().CursorIndex() != lobby::kWaitCursor) {
                UpdatePicking();
                // backToRoom has already pushed the waiting room.
                if (m_leaveNow) return SCREEN_FINISHED;
            }
            break;
        case PHASE_TO_MATCH:
            if (m_fade.Done()) {
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                host.MessageBox().HideBox();
                host.Input().Reset();
                // Before the loading screen is pushed, the world leaves hero select and is marked
                // online.
                World().heroSelect = 0;
                World().online = 1;
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::Loading, host));
                return SCREEN_FINISHED;
            }
            break;
        case PHASE_TO_ROOM:
            if (m_fade.Done()) {
                lobby::SelectCursor(Host(), lobby::kNormalCursor);
                host.MessageBox().HideBox();
                host.Input().Reset();
                // The room refresh and the auto-start cancel are both set before the waiting room
                // is pushed.
                Session().roomRefresh = true;
                Session().autoStartCancelled = true;
                host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::WaitRoom, host));
                return SCREEN_FINISHED;
            }
            break;
        // Every other phase belongs to the error popup, which may end the screen with its result.
        default: {
            const int result = UpdateErrorPopup();
            if (result) return result;
            break;
        }
    }
    if (!PumpPackets(Net(), Session(), *this)) ShowErrorPopup(1);
    // Under the busy cursor or a fade a click must not latch: a hero pressed
    // while the pick waits would be taken over once the reply is in.
    const bool reads = host.Ui().CursorIndex() == lobby::kNormalCursor &&
                       (Phase() == PHASE_PICKING || Phase() == kPhaseErrorPopup);
    // The server's shut-down notices are lines of the screen's chat.
    CChatListLines notices(m_window->ChatList());
    UpdateCommon(!m_waitCursor && reads && host.HasWindowFocus() ? 1 : 0, &notices, 1);
    if (Phase() == PHASE_PICKING) TickTimers();
    // From the first frame after loading, the name plates are hidden on every frame.
    if (Phase() != PHASE_LOAD) ClearNamePlates();
    return SCREEN_RUNNING;
}

void CHeroSelectScreen::ClearNamePlates() {
    // Kept every frame, so that nothing which sets a static's colour later
    // brings a plate back under a name.
    if (!m_window) return;
    for (int i = 0; i < CHeroSelectWindow::kRows; ++i)
        if (CUiStatic* nick = m_window->Row(i).nick) nick->SetAlpha(0.0f, false);
    if (CUiStatic* name = m_window->HeroName()) name->SetAlpha(0.0f, false);
}

// Handles at most one input a frame, in this order: Escape in single play, Enter, a hero button,
// random, OK, a race tab, page back and forward, a half button, cancel. Each handled input
// returns, so later latches wait for a following frame.
void CHeroSelectScreen::UpdatePicking() {
    IScreenHost& host = Host();
    CZEMDXInput& input = host.Input();
    CHeroSelectWindow& w = *m_window;
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    // Leaves picking for the waiting room: the room refreshes, and m_leaveNow makes Update finish
    // in this same frame.
    auto backToRoom = [&] {
        host.MessageBox().HideBox();
        Session().roomRefresh = true;
        host.Screens().PushScreen(host.ScreenTable().Make(ScreenId::WaitRoom, host));
        m_leaveNow = true;
    };
    if (input.KeyPressed(platform::DIK_ESCAPE) && SinglePlay()) return backToRoom();
    // Enter is used up either way: in the chat box it sends the line, and elsewhere it moves focus
    // to the chat, except in single play.
    if (lobby::EnterPressed(Host().Input())) {
        if (host.Ui().Focus() == w.ChatEdit())
            SendChat();
        else if (!SinglePlay())
            host.Ui().SetFocus(w.ChatEdit());
        return;
    }
    const int hero = w.TakeHeroButton();
    if (hero >= 0) {
        // The hero's index in the tab's whole list: on page 2, button 3 is kHeroesPerPage + 3.
        const int index = (m_page - 1) * hero_stats::kHeroesPerPage + hero;
        // A click on the hero already chosen, or on a slot past the end of the list, changes
        // nothing.
        if (w.RaceTab() != m_selectedRace || index != m_selectedIndex) {
            if (index < static_cast<int>(m_lists[static_cast<size_t>(w.RaceTab())].size())) {
                m_selectedRace = w.RaceTab();
                m_selectedIndex = index;
                ShowSelectedHero();
                ShowPage();
                w.HeroButton(hero)->SetColor(UiColor(0.6f, 0.9f, 0.6f, 1.0f));
            }
        }
        return;
    }
    if (w.TakeCommand(CHeroSelectWindow::FLAG_RANDOM)) {
        // In single play this button means back: the room's auto-start is cancelled and the screen
        // returns to the room.
        if (SinglePlay()) {
            Session().autoStartCancelled = true;
            return backToRoom();
        }
        // Choosing random swaps the preview to the random model and clears the detail panel;
        // choosing it again does nothing.
        if (m_selectedIndex != kRandom) {
            m_selectedIndex = kRandom;
            ShowSelectedHero();
            ShowPage();
            ClearHeroDetails();
        }
        return;
    }
    if (w.TakeCommand(CHeroSelectWindow::FLAG_OK)) return PickOk();
    const int tab = w.TakeRaceTab();
    if (tab >= 0) {
        // A new tab starts on its first page; the chosen hero keeps its own race, so it stays
        // chosen on its own tab.
        m_page = 1;
        ShowPage();
        return;
    }
    const int pages = hero_stats::PageCount(static_cast<int>(m_lists[static_cast<size_t>(w.RaceTab())].size()));
    if (w.TakeCommand(CHeroSelectWindow::FLAG_BEFORE)) {
        // Paging stops at the first and the last page.
        if (m_page > 1) --m_page;
        ShowPage();
        return;
    }
    if (w.TakeCommand(CHeroSelectWindow::FLAG_NEXT)) {
        if (m_page < pages) ++m_page;
        ShowPage();
        return;
    }
    // The half buttons only change whose rows are shown.
    if (w.TakeHalfButton() >= 0) return RefreshPlayerRows();
    // Cancel withdraws a confirmed pick: PK_HERO_SELECT goes out with id 0, and the buttons stay
    // locked until its result arrives.
    if (w.TakeCommand(CHeroSelectWindow::FLAG_CANCEL) && m_selectedIndex != kNothing && m_confirmed) {
        lobby::SelectCursor(Host(), lobby::kWaitCursor);
        LockPickButtons();
        if (!SendHeroChoice(*Session().net, PK_HERO_SELECT, static_cast<int8_t>(m_side), 0)) ShowErrorPopup(1);
    }
}

void CHeroSelectScreen::PickOk() {
    if (m_selectedIndex == kNothing) return;
    const HeroEntry* hero = Selected();
    const int own = OwnSlot();
    // Single play records the pick for the own slot (slot 0 when there is none) with card level 0,
    // and fades to the match without sending a packet.
    if (SinglePlay()) {
        if (!hero) return;
        const int slot = std::max(own, 0);
        m_choices[static_cast<size_t>(slot)] = hero->record->id;
        Session().slots[static_cast<size_t>(slot)].heroId = hero->record->id;
        Session().slots[static_cast<size_t>(slot)].cardLevel = 0;
        RefreshPlayerRows();
        Host().Ui().SetFocus(nullptr);
        StartFadeOut(PHASE_TO_MATCH);
        return;
    }
    if (hero) {
        // A hero on the hidden race tab without team choice, or one the player does not own, is
        // refused with a message box.
        if ((m_selectedRace == kHiddenRace && !World().teamChoice) || !hero->owned)
            return lobby::ShowBox(Host(), GetMessageText(MSG_HEROSEL_NOT_USE_CARD), 1);
        // Duplicates are checked in the own slot's half, or, with team choice, in the half the
        // second half button selects; a hero that another slot of that half chose is refused.
        int half = own >= kSlotsPerTeam ? 1 : 0;
        if (World().teamChoice && m_window->HalfButton(1) && m_window->HalfButton(1)->Checked()) half = 1;
        for (int slot = half * kSlotsPerTeam; slot < (half + 1) * kSlotsPerTeam; ++slot)
            if (slot != own && m_choices[static_cast<size_t>(slot)] == hero->record->id)
                return lobby::ShowBox(Host(), GetMessageText(MSG_HEROSEL_SLELECTED_HERO), 1);
    } else if (own >= 0 && Session().slots[static_cast<size_t>(own)].randomHero) {
        // Choosing random again while the own slot is already random sends nothing.
        return;
    }
    SendHeroPick();
}

void CHeroSelectScreen::SendHeroPick() {
    lobby::SelectCursor(Host(), lobby::kWaitCursor);
    LockPickButtons();
    const HeroEntry* hero = m_selectedIndex == kRandom ? nullptr : Selected();
    // Random sends the id kChoiceRandom in place of a hero id.
    const uint32_t id = hero ? hero->record->id : kChoiceRandom;
    if (!SendHeroChoice(*Session().net, PK_HERO_PICK, static_cast<int8_t>(m_side), id)) ShowErrorPopup(1);
}

void CHeroSelectScreen::LockPickButtons() {
    m_window->OkButton()->SetEnabled(0);
    m_window->CancelButton()->SetEnabled(0);
    // The buttons stay disabled until the server has answered and kPickWait has run down in
    // TickTimers, whichever comes last.
    m_pickPending = true;
    m_pickWait = kPickWait;
}

void CHeroSelectScreen::UnlockPickButtons() {
    m_pickPending = false;
    // While the wait still runs, TickTimers enables the buttons once it is over.
    if (m_pickWait > 0) return;
    m_window->OkButton()->SetEnabled(1);
    m_window->CancelButton()->SetEnabled(1);
}

void CHeroSelectScreen::TickTimers() {
    if (!m_timeUp) {
        m_elapsedMs = platform::TimeGetTime() - m_startTick;
        if (m_elapsedMs < kTimeLimitMs) {
            // With 12345 ms left the label shows 12, and a redraw is noted as due in 346 ms.
            lobby::SetLabel(m_window->LimitText(), FormatText(GetMessageText(MSG_TIME_SEC),
                                                              static_cast<int>((kTimeLimitMs - m_elapsedMs) / 1000)));
            // The seconds shown step down when the time left passes a whole second.
            NoteDueInMs((kTimeLimitMs - m_elapsedMs) % 1000 + 1);
        } else {
            m_timeUp = true;
            // When time runs out without a confirmed pick, a random pick is sent at once and
            // counts as confirmed.
            if (!m_confirmed) {
                m_confirmed = true;
                m_selectedIndex = kRandom;
                SendHeroPick();
            }
        }
    }
    if (m_timeUp) lobby::SetLabel(m_window->LimitText(), GetMessageText(MSG_HEROSEL_SELECT_WAIT));
    // The preview runs only while picking, and it switches idle actions only when a real hero is
    // chosen.
    m_preview.Update(Dt(), Selected() != nullptr);
    NoteDueInMs(m_preview.MsUntilNextPicture());
    if (m_pickWait > 0) {
        m_pickWait -= Dt();
        // The pick buttons come back once the wait is over.
        NoteDueIn(m_pickWait);
        return;
    }
    // The buttons come back only when no pick is waiting for its answer.
    if (!m_pickPending) {
        m_window->OkButton()->SetEnabled(1);
        m_window->CancelButton()->SetEnabled(1);
    }
}

const HeroEntry* CHeroSelectScreen::Selected() const {
    // Null for a negative index, a race outside the tabs, or an index past the end of the list.
    if (m_selectedIndex < 0 || m_selectedRace < 0 || m_selectedRace >= kRaces) return nullptr;
    const auto& list = m_lists[static_cast<size_t>(m_selectedRace)];
    return m_selectedIndex < static_cast<int>(list.size()) ? &list[static_cast<size_t>(m_selectedIndex)] : nullptr;
}

const HeroEntry* CHeroSelectScreen::FindHero(uint32_t id) const {
    // Searches every race list; the first entry with the id wins.
    for (const auto& list : m_lists)
        for (const HeroEntry& hero : list)
            if (hero.record->id == id) return &hero;
    return nullptr;
}

void CHeroSelectScreen::ShowPage() {
    CHeroSelectWindow& w = *m_window;
    const int race = w.RaceTab();
    const auto& list = m_lists[static_cast<size_t>(race)];
    const int pages = hero_stats::PageCount(static_cast<int>(list.size()));
    // The page is kept between 1 and the tab's page count, and the label shows it as page/pages.
    m_page = std::clamp(m_page, 1, pages);
    lobby::SetLabel(w.PageText(), FormatText("%d/%d", m_page, pages));
    const int own = OwnSlot();
    // Taken heroes are looked up in the own half: slots 6 to 11 from slot 6 on, otherwise slots 0
    // to 5.
    const int half = own >= 6 ? 6 : 0;
    for (int i = 0; i < CHeroSelectWindow::kHeroButtons; ++i) {
        CUiButton* button = w.HeroButton(i);
        const int index = (m_page - 1) * hero_stats::kHeroesPerPage + i;
        const bool shown = index < static_cast<int>(list.size());
        SetShown(button, shown);
        // The marks are reset first, so a button left hidden keeps no overlay or level.
        w.notOwned[static_cast<size_t>(i)] = false;
        w.cardLevel[static_cast<size_t>(i)] = 0;
        if (!shown) continue;
        const HeroEntry& hero = list[static_cast<size_t>(index)];
        bool taken = false;
        for (int slot = half; slot < half + 6; ++slot)
            if (slot != own && m_choices[static_cast<size_t>(slot)] == hero.record->id) taken = true;
        w.notOwned[static_cast<size_t>(i)] = !hero.owned;
        w.cardLevel[static_cast<size_t>(i)] = hero.cardLevel;
        // The added reference goes to the button, as in Lend.
        if (hero.portrait) hero.portrait->AddRef();
        button->SetImage(0, hero.portrait, false);
        const bool selected = race == m_selectedRace && index == m_selectedIndex;
        // The chosen hero's green takes precedence over the grey of a hero that another slot of
        // the half took.
        button->SetColor(selected ? UiColor(0.6f, 0.9f, 0.6f, 1.0f)
                         : taken  ? UiColor(0.4f, 0.4f, 0.4f, 1.0f)
                                  : UiColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
}

void CHeroSelectScreen::ShowSelectedHero() {
    const HeroEntry* hero = Selected();
    if (!hero) {
        // No hero entry means the random model, seen from a fixed goal.
        m_preview.LoadModel(CHeroPreview::kRandomModel, platform::Vec3{0, 5.0f, 20.0f},
                            platform::Vec3{-0.4f, 1.0f, 0});
        return;
    }
    m_preview.LoadHero(*hero->record);
    ShowHeroDetails(*hero);
}

void CHeroSelectScreen::ShowHeroDetails(const HeroEntry& hero) {
    CHeroSelectWindow& w = *m_window;
    const CUnitData& unit = *hero.record;
    if (w.Portrait()) {
        Lend(w.Portrait(), hero.portrait);
        SetShown(w.Portrait(), true);
    }
    g_pPlayResources->SetClassIcon(w.ClassIcon(), &unit);
    g_pPlayResources->SetRaceIcon(w.RaceIcon(), &unit);
    lobby::SetLabel(w.HeroName(), "Lv20 " + unit.name);
    SetShown(w.HeroName(), true);
    lobby::SetLabel(w.Title(), unit.unitText3);
    SetShown(w.Title(), true);
    // Stats 0 to 6 show as whole numbers; stat label 7 shows stats[9] with one decimal.
    for (int k = 0; k <= 6; ++k)
        if (w.Stat(k)) w.Stat(k)->SetNumber(hero_stats::WholeStat(hero.stats[static_cast<size_t>(k)]));
    lobby::SetLabel(w.Stat(7), FormatText("%.1f", hero.stats[9]));
    for (int k : {5, 6, 8}) SetShown(w.Stat(k), true);
    if (w.Description()) {
        w.Description()->ClearItems();
        AddChatLine(w.Description(), unit.unitText4, kWhite);
    }
}

void CHeroSelectScreen::ClearHeroDetails() {
    CHeroSelectWindow& w = *m_window;
    // Cleared labels read as a dash, while stats 5, 6 and 8 are hidden instead.
    for (int k : {0, 3, 1, 4, 2, 7}) lobby::SetLabel(w.Stat(k), "-");
    for (int k : {5, 6, 8}) SetShown(w.Stat(k), false);
    for (CUiStatic* s : {w.HeroName(), w.Title(), w.Portrait(), w.RaceIcon(), w.ClassIcon()})
        SetShown(s, false);
    if (w.Description()) w.Description()->ClearItems();
}

void CHeroSelectScreen::RefreshPlayerRows() {
    CHeroSelectWindow& w = *m_window;
    const int own = OwnSlot();
    int half = own >= 6 ? 1 : 0;
    // With team choice, the second half button decides which half is shown; otherwise the own
    // slot's half is shown.
    if (World().teamChoice && w.HalfButton(1)) half = w.HalfButton(1)->Checked() ? 1 : 0;
    const RoomRecord& room = Session().room;
    for (int row = 0; row < CHeroSelectWindow::kRows; ++row) {
        const CHeroSelectWindow::PlayerRow& r = w.Row(row);
        // Row r shows slot half * kSlotsPerTeam + r.
        const int slot = half * kSlotsPerTeam + row;
        const std::string nickname(room.MemberNickname(slot));
        const CPlayerSlot& player = Session().slots[static_cast<size_t>(slot)];
        // Card levels show only for an occupied slot that is not random.
        w.rowCardLevel[static_cast<size_t>(row)] =
            !nickname.empty() && !player.randomHero ? static_cast<int>(player.cardLevel) : 0;
        for (CUiStatic* s : {r.nick, r.grade, r.raceName, r.portrait}) SetShown(s, !nickname.empty());
        if (nickname.empty()) continue;
        // The own nickname is drawn in kOwnColour, and a nickname containing '[' in the operator
        // colour.
        if (nickname == Session().nickname)
            lobby::SetLabel(r.nick, FormatText("</C=%06x>%s", kOwnColour, nickname));
        else if (nickname.find('[') != std::string::npos)
            lobby::SetLabel(r.nick, FormatText("</C=%06x>%s", chat_colour::kOperator, nickname));
        else
            lobby::SetLabel(r.nick, nickname);
        // The record text goes only with the own row.
        ShowRank(r.grade, room.MemberRank(slot), room.MemberRankPoints(slot),
                 nickname == Session().nickname ? RecordText(Session().player) : "");
        const uint32_t choice = m_choices[static_cast<size_t>(slot)];
        // Choice 1 shows the random portrait. A larger id shows the hero's portrait and race name
        // if the hero is in the lists; otherwise the row shows neither.
        const HeroEntry* hero = choice > kChoiceRandom ? FindHero(choice) : nullptr;
        SetShown(r.raceName, hero != nullptr);
        SetShown(r.portrait, choice == kChoiceRandom || hero);
        if (choice == kChoiceRandom) Lend(r.portrait, m_randomPortrait);
        if (hero) {
            // The race names are the game's own table, as the detail's race icon reads it.
            lobby::SetLabel(r.raceName, CPlayResources::ListEntry(g_pPlayResources->raceNames,
                                                                  CPlayResources::RaceIndex(hero->record->flags)));
            Lend(r.portrait, hero->portrait);
        }
    }
}

void CHeroSelectScreen::StartFadeOut(int phase) {
    lobby::SelectCursor(Host(), lobby::kNormalCursor);
    m_fade.Start(UiColor(0.0f, 0.0f, 0.0f, 0.0f), 0, lobby::kFadeRate);
    SetPhase(phase);
}

void CHeroSelectScreen::SendChat() {
    CClientSession& session = Session();
    CHeroSelectWindow& w = *m_window;
    const ChatRecord* record = nullptr;
    const int typed = room_chat::TakeTypedLine(Host().MessageBox(), w.ChatEdit(), w.ChatPrompt(), w.ChatList(), session,
                                               SinglePlay(), &record);
    if (typed == room_chat::TYPED_ERROR) return ShowErrorPopup(1);
    if (typed != room_chat::TYPED_SEND) return;
    const int own = OwnSlot();
    // Chat goes to everyone when the record mode is nonzero or team choice is on; otherwise it
    // goes to the own team, 1 from kSlotsPerTeam on and 0 below.
    const uint16_t audience = record->mode != 0 || World().teamChoice
                                  ? kChatAudienceAll
                                  : static_cast<uint16_t>(own >= kSlotsPerTeam ? 1 : 0);
    if (!SendRoomChatLine(*session.net, audience, session.nickname, record->text)) ShowErrorPopup(1);
}

bool CHeroSelectScreen::ApplyChoices(const NetPacket& packet, bool final) {
    CByteReader in = packet.Reader();
    std::array<uint32_t, kPlayerSlots> choices{};
    std::array<uint8_t, kPlayerSlots> levels{};
    // The payload holds kPlayerSlots 32-bit choices followed by kPlayerSlots byte card levels; a
    // short read leaves everything as it was yet still reports success.
    for (uint32_t& c : choices) c = in.ReadU32();
    for (uint8_t& l : levels) l = in.ReadU8();
    if (!in.Ok()) return true;
    // A choice naming a hero the game data does not hold is not shown while
    // picking goes on; the final list is the server's word, and the loading
    // names the position whose hero it cannot make.
    if (!final)
        for (uint32_t c : choices)
            if (c > kChoiceRandom && !FindGameRecord(CAT_UNIT, c)) return false;
    // The packet is taken whole: the choices and levels of all slots are replaced together.
    m_choices = choices;
    m_cardLevels = levels;
    for (size_t slot = 0; slot < choices.size(); ++slot) {
        CPlayerSlot& player = Session().slots[slot];
        if (choices[slot] > kChoiceRandom) {
            player.heroId = choices[slot];
            player.cardLevel = levels[slot];
            // Random marks change only while picking; the final list keeps the marks already set.
            if (!final) player.randomHero = 0;
        } else if (!final && choices[slot] == kChoiceRandom) {
            player.randomHero = 1;
        }
    }
    return true;
}

bool CHeroSelectScreen::ReadsPackets() {
    const int phase = Phase();
    // Packets wait during loading and the two fades, in and to the match; the fade back to the
    // room still reads them.
    return phase != PHASE_LOAD && phase != PHASE_FADE_IN && phase != PHASE_TO_MATCH;
}

CUiListBox* CHeroSelectScreen::SharedChatList() { return m_window ? m_window->ChatList() : nullptr; }

int CHeroSelectScreen::OnPacket(const NetPacket& packet) {
    CClientSession& session = Session();
    CByteReader in = packet.Reader();
    switch (packet.id) {
        // Ignored in single play; the rows are refreshed only for a room record that was assigned.
        case PK_ROOM_INFO:
            if (!SinglePlay() && session.room.Assign(packet.payload.data(), packet.length))
                RefreshPlayerRows();
            break;
        case PK_HERO_CHOICES:
            if (SinglePlay()) break;
            if (!ApplyChoices(packet, false)) {
                // Nothing of it is taken; picking goes on with the choices before it.
                ReportNetError(MSG_ERROR_NETWORK_WRONG_PARAM);
                lobby::ShowBox(Host(), ErrorReport().Text().c_str(), 1);
                return kReadOn;
            }
            RefreshPlayerRows();
            ShowPage();
            // The cursor returns to normal once the new choices are shown.
            lobby::SelectCursor(Host(), lobby::kNormalCursor);
            break;
        case PK_HERO_FINAL:
            // Single play and payloads under 60 bytes are ignored; otherwise the fade to the match
            // starts whatever ApplyChoices finds.
            if (SinglePlay() || packet.length < 60) break;
            ApplyChoices(packet, true);
            Host().Ui().SetFocus(nullptr);
            StartFadeOut(PHASE_TO_MATCH);
            return 1;
        case PK_CHAT_LINE:
            room_chat::ShowReceivedLine(packet, m_window->ChatList(), session, m_side);
            break;
        case PK_PLAYER_OUT: {
            const uint16_t slot = in.ReadU16();
            // A short packet or a slot outside kPlayerSlots is ignored; otherwise the leaver is
            // named in the chat and marked gone.
            if (SinglePlay() || !in.Ok() || slot >= kPlayerSlots) break;
            AddChatLineFormat(m_window->ChatList(), GetMessageText(MSG_GAMEPLAY_OUT_PLAYER),
                              FormatArg(std::string(session.room.MemberNickname(slot))), kWhite);
            World().slotGone[slot] = true;
            break;
        }
        case PK_HOST_SLOT: {
            const uint16_t slot = in.ReadU16();
            // Only a notice naming the own slot makes this client the host.
            if (in.Ok() && slot < kPlayerSlots && static_cast<int>(slot) == OwnSlot()) World().host = 1;
            break;
        }
        case PK_HERO_SELECT_CANCELLED:
            Host().Ui().SetFocus(nullptr);
            // The screen fades back to the waiting room.
            StartFadeOut(PHASE_TO_ROOM);
            // The music dies away with the picture; the room's own music takes over from it.
            if (CZEMSound* music = Host().Bgm()) music->FadeOut(100);
            return 1;
        case PK_HERO_PICK_RESULT: {
            const uint8_t ok = in.ReadU8();
            const uint8_t code = in.ReadU8();
            // A short reply is reported as error 28.
            if (!in.Ok()) return ReportNetError(28);
            lobby::SelectCursor(Host(), lobby::kNormalCursor);
            // Accepted: the buttons unlock, the pick counts as confirmed, and the own slot is
            // marked random when random was sent.
            if (ok == 1) {
                UnlockPickButtons();
                m_confirmed = true;
                const int own = OwnSlot();
                if (own >= 0)
                    session.slots[static_cast<size_t>(own)].randomHero = m_selectedIndex == kRandom ? 1 : 0;
            } else if (code == 2) {
                // Code 2 ends in the server result's report with the buttons still locked; other
                // refusals unlock the buttons and show the report in a box.
                return ReportServerResult(code);
            } else {
                UnlockPickButtons();
                ReportServerResult(code);
                lobby::ShowBox(Host(), ErrorReport().Text().c_str(), 1);
            }
            break;
        }
        case PK_HERO_SELECT_RESULT: {
            const uint8_t ok = in.ReadU8();
            const uint8_t code = in.ReadU8();
            if (!in.Ok()) return ReportNetError(28);
            // A refused cancel goes to the server-result report; an accepted one unlocks the
            // buttons and clears both the confirmation and the own random mark.
            if (ok != 1) return ReportServerResult(code);
            lobby::SelectCursor(Host(), lobby::kNormalCursor);
            UnlockPickButtons();
            m_confirmed = false;
            const int own = OwnSlot();
            if (own >= 0) session.slots[static_cast<size_t>(own)].randomHero = 0;
            break;
        }
        default:
            return kShared;
    }
    return kReadOn;
}

void CHeroSelectScreen::RenderScene() {
    // The preview is drawn only once a layout and a window exist.
    if (m_layout && m_window) m_preview.Render(m_window->Detail());
}

int CHeroSelectScreen::RestoreDeviceObjects() { return m_preview.Restore(); }

int CHeroSelectScreen::InvalidateDeviceObjects() {
    // Always 1; the target comes back in RestoreDeviceObjects.
    m_preview.Invalidate();
    return 1;
}
