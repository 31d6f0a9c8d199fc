/*
 * Runs the screen shown after a match. Load fetches the hero pictures and the result, plain image
 * box and reward box windows, plays win or lose music, and starts writing the replay on the loader
 * thread (or inline). In reward matches it also asks the server for the reward. Update moves
 * through the phases fade-in, shown, countdown and leaving, and pumps server packets into
 * HandleResultMessage. Those handlers store money, inventory and room data in the session and
 * redraw the table through FillScores. Leaving waits for both the fade and the replay job, then
 * pushes the lobby or the wait room.
 */
#include "screens/game/ResultScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands/GameCommandManager.h"
#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/ZEMSound.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetClient.h"
#include "net/NetErrors.h"
#include "net/NetPacket.h"
#include "platform/GfxDevice.h"
#include "platform/Input.h"
#include "screens/game/ImageBoxWindow.h"
#include "screens/game/PlayResources.h"
#include "screens/game/ReplaySave.h"
#include "screens/game/ResultWindow.h"
#include "ui/LayoutResource.h"
#include "ui/ScreenHost.h"
#include "ui/ScreenTable.h"
#include "ui/ScreenManager.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/GameDataRegistry.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

namespace {

constexpr uint32_t kClearColour = 0xff404040u;
// The tutorial's end (and the reward's): the server takes the player back to the lobby.
constexpr uint16_t kMsgTutorialEnd = 1068;
// Sent with a four-byte zero payload when a reward match's reward has not been asked for yet; the
// reply arrives as kMsgRewardAnswer.
constexpr uint16_t kMsgRewardAsk = 1069;
constexpr uint16_t kMsgRewardAnswer = 1070;
// Error codes put into the error report when the result packet is rejected or a resource fails to
// load.
constexpr int kResultInvalid = 241;
constexpr int kErrorLoad = 10003;
// Upper limit on raw points in Score; kill points are added on top, uncapped.
constexpr int32_t kPointsCap = 6000;
// Values of world.matchKind that pick the reward flow and the kills-together scoring and money
// display.
constexpr int kRewardMode = 2;
constexpr int kKillsTogetherMode = 1;
// 1014's fields.
constexpr size_t kOwnEntryAt = 2, kMoneyAt = 73, kSecondMoneyAt = 77, kValuesAt = 81, kRewardKindAt = 273,
                 kCardRowsAt = 277;
// Bytes of card rows passed to ReadInventory when the result's reward kind is above 1.
constexpr size_t kCardRowsBytes = 360;
// 1070: code, then two items of u32 id, u8 row, u8 column.
constexpr size_t kRewardAnswerBytes = 1 + 2 * 6;
// Bounds of session.inventory that a reward item's row and column must fall inside.
constexpr int kRewardRows = 5, kRewardColumns = 9;

int RewardMode(const CWorldObjectManager& world) { return world.matchKind == kRewardMode; }

// A tutorial was entered from the lobby and joined no room: its end, like
// the reward's, goes back to the lobby, with the server told that it ended.
bool BackToLobby(const CWorldObjectManager& world) {
    // RewardMode returns the comparison as 0 or 1, so here it acts as a bool.
    return RewardMode(world) || (world.gameMode == GameMode::Tutorial);
}

// Nulls the pointer after release, so a second Drop on the same member does nothing.
void Drop(CResource*& r) {
    if (r) g_pResourceManager->ReleaseResource(r);
    r = nullptr;
}

template <typename W>
W* LoadWindow(const char* name, CResource** layout) {
    // The window is handed to the resource manager with its layout, and the existing comment
    // states how a failed layout treats it.
    auto* window = new W();
    *layout = g_pResourceManager->GetResource(name, RES_LAYOUT, window, 1);
    // A layout that failed took its window with it.
    return *layout ? window : nullptr;
}

// Players who left get one colour tag even if they are the local player; otherwise the local slot
// gets its own tag and everyone else a third.
const char* RowColour(const CWorldObjectManager& world, int position, bool left) {
    if (left) return "</C=888888>";
    return position == world.localSlot ? "</C=ffff00>" : "</C=ffffff>";
}

void Show(CUiObject* control, bool show) {
    if (!control) return;
    if (show)
        control->ClearFlags(UI_HIDDEN);
    else
        control->AddFlags(UI_HIDDEN);
}

}  // namespace

// Forwards to the replay save, which names its file from this clock.
void CResultScreen::SetTimeSource(TimeSource source) { CReplaySave::SetTimeSource(source); }

CWorldObjectManager& CResultScreen::World() const { return m_match.World(); }

CResultScreen::CResultScreen(IScreenHost& host, CMatch& match, int32_t winningTeam)
    : CScreen(host), m_match(match), m_winningTeam(winningTeam) {}

CResultScreen::~CResultScreen() {
    // The job writes from members of this screen: it ends first.
    if (!JobDone()) g_pResourceManager->WaitLoaderThread(0xFFFFFFFFu);
    // Resources are released only after any running replay job has returned.
    Drop(m_layout);
    Drop(m_plainLayout);
    Drop(m_rewardLayout);
    Drop(m_goldPicture);
    Drop(m_silverPicture);
    for (CResource*& r : m_heroPictures) Drop(r);
}

// For example, points 7000 (capped to 6000), 2 hero kills, 1 building kill, 10 unit kills and 5
// extra give 25×(16+12+10)=950, then (950+5)×2=1910, for 7910 in all. The sum is done in 64 bits
// and clamped into int32.
int32_t CResultScreen::Score(const CPlayerSlot& s) {
    const int64_t score = std::min(s.points, kPointsCap) +
                          2 * (25 * (8 * int64_t{s.heroKills} + 12 * int64_t{s.buildingKills} + s.unitKills) +
                               int64_t{s.extraPoints});
    return static_cast<int32_t>(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

// Only slots with a hero are listed. Players still present come before those gone; then come
// higher score, hero kills and building kills. The sort is stable, so full ties keep slot order.
std::vector<int> CResultScreen::TableOrder(const std::array<CPlayerSlot, kPlayerSlots>& slots,
                                           const bool gone[kPlayerSlots]) {
    std::vector<int> order;
    for (int p = 0; p < kPlayerSlots; ++p)
        if (slots[static_cast<size_t>(p)].heroId) order.push_back(p);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const CPlayerSlot& x = slots[static_cast<size_t>(a)];
        const CPlayerSlot& y = slots[static_cast<size_t>(b)];
        if (gone[a] != gone[b]) return !gone[a];
        if (x.score != y.score) return x.score > y.score;
        if (x.heroKills != y.heroKills) return x.heroKills > y.heroKills;
        return x.buildingKills > y.buildingKills;
    });
    return order;
}

// Rating difference d is the player's rank value minus the other team's average; slot team 0 is
// one side and any other team is the other.
int32_t CResultScreen::ComputeWinPoints(const RoomRecord& room, int position, int place, bool winner) {
    int64_t sum[2] = {0, 0};
    int count[2] = {0, 0};
    for (int s = 0; s < kPlayerSlots; ++s) {
        if (room.SlotState(s) != RoomRecord::kOccupied) continue;
        const int team = room.SlotTeam(s) == 0 ? 0 : 1;
        sum[team] += RoomRecord::I32(room.Member(s) + MemberEntry::kRankOffset);
        ++count[team];
    }
    const int own = room.SlotTeam(position) == 0 ? 0 : 1;
    const int32_t rating = RoomRecord::I32(room.Member(position) + MemberEntry::kRankOffset);
    // Nobody on the other side: nothing to compare with.
    const double d =
        count[1 - own] ? rating - static_cast<double>(sum[1 - own]) / static_cast<double>(count[1 - own]) : 0.0;
    // Example: with 8 occupied slots and place 1, x = 10×(16+1−1) = 160.
    const double x = 10.0 * (2.0 * (count[0] + count[1]) + 1.0 - place);
    // With d = 0 this gives 5×160 = 800. A positive d shrinks v by 1% per point; a negative d
    // raises it by about 9% per point.
    double v = d <= 0 ? 5.0 * x * (1.0 + std::abs(d) * 0.09090909) : 4.0 * x * (1.0 - 0.01 * d);
    int64_t whole;
    if (winner) {
        whole = static_cast<int64_t>(std::clamp(v, -1e12, 1e12));
    } else {
        v *= 0.1;
        // A loser keeps a tenth, halved: 800 becomes 80 and then 40. Clamping before the cast
        // keeps the conversion in range.
        whole = static_cast<int64_t>(std::clamp(v, -1e12, 1e12)) / 2;
    }
    if (whole < 0) whole = 0;
    // A negative result becomes 0, and every result is halved again: a winner's 800 shows as 400
    // and a loser's 40 as 20.
    return static_cast<int32_t>(std::min<int64_t>(whole / 2, INT32_MAX));
}

std::string CResultScreen::ReplayFileName(const std::string& folder, const std::tm& t) {
    return CReplaySave::FileName(folder, t);
}

// Runs on the loader thread, or on the main thread when that thread could not start. The release
// store publishes m_replayFailure, which is written before it, to a reader that loads m_jobDone
// with acquire ordering.
int CResultScreen::Job() {
    m_replayFailure.clear();
    if (!m_replay.Write()) m_replayFailure = ErrorReport().Text();
    m_jobDone.store(1, std::memory_order_release);
    return 1;
}

// Shows the failure at most once, and only after the job finished with an error text. If the
// message box is missing or already visible, a later call tries again; Update calls this each
// countdown frame and once more on leaving.
void CResultScreen::TellReplayFailure() {
    IScreenHost& host = Host();
    if (m_replayFailureTold || !JobDone() || m_replayFailure.empty() || !host.HasMessageBox()) return;
    IMessageBoxHost& box = host.MessageBox();
    if (box.Visible()) return;
    m_replayFailureTold = true;
    ShowMessageBox(box, m_replayFailure.c_str(), 1, 0);
}

// Any failure returns 0, and Update then raises the error popup. Members loaded so far are
// released by the destructor.
int CResultScreen::Load() {
    if (!g_pResourceManager->HasFactory(RES_LAYOUT)) {
        ErrorReport().SetError(kErrorLoad, "%s", "The result screen has no resources to load its windows from");
        return 0;
    }
    CClientSession& session = m_match.Session();
    CWorldObjectManager& world = World();
    // The heroes' pictures.
    for (const CPlayerSlot& slot : session.slots) {
        if (!slot.heroId) continue;
        const auto* unit = dynamic_cast<const CUnitData*>(FindGameRecord(CAT_UNIT, slot.heroId));
        if (!unit || unit->icon.empty()) continue;
        CResource* picture = g_pResourceManager->GetResource(unit->icon.c_str(), RES_TEXTURE, nullptr, 1);
        if (!picture) {
            // The message names the file itself: its format takes the name.
            ErrorReport().SetError(kErrorLoad, FileNotFoundFormat(), unit->icon.c_str());
            return 0;
        }
        m_heroPictures.push_back(picture);
    }
    if (!(m_window = LoadWindow<CResultWindow>("RESULT.DUI", &m_layout))) return 0;
    const bool won = m_winningTeam == world.localTeam;
    Host().PlayBgmByName(won ? "BGM-RESULT-WIN.OGG" : "BGM-RESULT-LOSE.OGG");
    if (!(m_plainBox = LoadWindow<CImageBoxWindow>("IMAGE_BOX.DUI", &m_plainLayout))) return 0;
    if (!(m_rewardBox = LoadWindow<CImageBox2Window>("IMAGE_BOX_2.DUI", &m_rewardLayout))) return 0;
    // Both image boxes start hidden and behind the result window until a reward or box content is
    // shown.
    for (CUiWindow* box : {static_cast<CUiWindow*>(m_plainBox), static_cast<CUiWindow*>(m_rewardBox)}) {
        g_pUiManager->ShowWindow(box, false);
        g_pUiManager->SendToBack(box);
    }
    m_goldPicture = g_pResourceManager->GetResource("GOLDRANDOM.DDS", RES_TEXTURE, nullptr, 1);
    m_silverPicture = g_pResourceManager->GetResource("SILVERRANDOM.DDS", RES_TEXTURE, nullptr, 1);
    m_window->SetPosition(0, 0);
    m_fade.Start(UiColor(0, 0, 0, 1), 1, 0.8f);
    SetPhase(PHASE_FADE_IN);

    // What the job writes, named after the local time now.
    m_replay.Prepare(Host(), m_match);
    m_jobDone.store(0, std::memory_order_release);
    if (!g_pResourceManager->StartLoaderThread(this, 1)) Job();

    // The first visit to a reward match asks for the reward. If the send fails, the error popup is
    // already raised, so the table is not filled. After the answer the table is drawn with win
    // points.
    if (RewardMode(World())) {
        if (!session.rewardFlag) {
            if (!Send(kMsgRewardAsk)) return 1;
        } else {
            FillScores(1);
        }
    }
    FillScores(m_resultReceived);
    return 1;
}

// Returns 1 only when the packet went out. Otherwise a missing connection is also reported as a
// disconnect, and every failure raises the error popup.
int CResultScreen::Send(uint16_t id) {
    const uint8_t zero[4] = {};
    CNetClient* net = m_match.Session().net;
    if (net && net->SendPacket(id, zero, 4)) return 1;
    if (!net) ReportNetError(MSG_ERROR_NETWORK_DISCONNECT);
    ShowErrorPopup(1);
    return 0;
}

bool CResultScreen::AnyImageBoxOpen() const {
    return (m_plainBox && !m_plainBox->HasFlags(UI_HIDDEN)) || (m_rewardBox && !m_rewardBox->HasFlags(UI_HIDDEN));
}

void CResultScreen::HideImageBoxes() {
    if (m_plainBox) g_pUiManager->ShowWindow(m_plainBox, false);
    if (m_rewardBox) g_pUiManager->ShowWindow(m_rewardBox, false);
}

int CResultScreen::Update() {
    m_timer.Update();
    const int phase = Phase();
    if (phase == PHASE_LOAD) {
        if (!Load()) {
            ShowErrorPopup(0);
            return UpdateErrorPopup();
        }
        return SCREEN_RUNNING;
    }
    // Past the error popup's phase nothing of the table runs, including packets, the countdown and
    // leaving.
    if (phase >= kPhaseErrorPopup) {
        // The connection is closed and the table stands still: only the box
        // and the fade after its answer move.
        UpdateUnderBox(1);
        return UpdateErrorPopup();
    }
    IScreenHost& host = Host();
    // Shown lasts a single frame, during which ReadsPackets is false; the countdown starts on the
    // next frame.
    if (phase == PHASE_SHOWN) {
        SetPhase(PHASE_COUNTDOWN);
    } else if (phase == PHASE_COUNTDOWN) {
        TellReplayFailure();
        // The clock never goes below 0, and the shown seconds are truncated, so 4.7 is shown as 4.
        m_countdown = std::max(0.0f, m_countdown - Dt());
        // The message names the room; on the way back to the lobby the seconds stand alone.
        const int countdownText = BackToLobby(World()) ? MSG_TIME_SEC : MSG_RESULT_GO_TO_WAITROOM;
        if (m_window && m_window->time)
            m_window->time->SetText(FormatText(GetMessageText(countdownText), static_cast<int>(m_countdown)));
        IMessageBoxHost* box = host.HasMessageBox() ? &host.MessageBox() : nullptr;
        // Both boxes give up their click in this frame, so that neither keeps one for the next.
        const bool plainClicked = m_plainBox && m_plainBox->TakeOk();
        const bool rewardClicked = m_rewardBox && m_rewardBox->TakeOk();
        const bool boxClicked = plainClicked || rewardClicked;
        if (boxClicked) HideImageBoxes();
        // Confirming the message box only closes it; leaving is left for a later frame.
        if (box && box->Result() == 1) {
            box->SetResult(-1);
            box->HideBox();
        } else if (!boxClicked && !AnyImageBoxOpen()) {
            // Enter counts only while neither Alt key is held.
            const bool enter =
                (host.Input().KeyPressed(platform::DIK_RETURN) || host.Input().KeyPressed(platform::DIK_NUMPADENTER)) &&
                !host.Input().KeyDown(platform::DIK_LMENU) && !host.Input().KeyDown(platform::DIK_RMENU);
            // Leaving starts when the window's OK is taken, the countdown reaches 0, or Enter is
            // pressed, and only while no image box is open.
            if ((m_window && m_window->TakeOk()) || m_countdown <= 0.0f || enter) {
                if (box) box->HideBox();
                m_fade.Start(UiColor(0, 0, 0, 0), 0, 0.8f);
                if (host.Bgm()) host.Bgm()->FadeOut(100);
                SetPhase(PHASE_LEAVING);
            }
        }
        if (host.Input().KeyPressed(platform::DIK_ESCAPE)) HideImageBoxes();
    } else if (phase == PHASE_LEAVING) {
        // Both the fade-out and the replay job must be done, so the next screen never starts while
        // the file is still being written.
        if (m_fade.Done() && JobDone()) {
            if (host.HasMessageBox()) host.MessageBox().HideBox();
            host.StopBgm();
            // If telling the server fails, the screen stays, and Send has already raised the error
            // popup.
            if (BackToLobby(World()) && !Send(kMsgTutorialEnd)) return SCREEN_RUNNING;
            // A job that failed after the player left the table is told over
            // the next screen, which confirms a box like any of its own.
            TellReplayFailure();
            Leave();
            return SCREEN_FINISHED;
        }
    }
    // Runs in every phase from fade-in to leaving. A pump failure raises the error popup, which
    // takes over from the next frame.
    if (!PumpPackets(m_match.Session().net, m_match.Session(), *this)) ShowErrorPopup(1);
    UpdateCommon(1, nullptr, 0);
    // Fade-in ends only after the frame's common update, so the table is first shown one frame
    // after the fade finishes.
    if (Phase() == PHASE_FADE_IN && m_fade.Done()) SetPhase(PHASE_SHOWN);
    return SCREEN_RUNNING;
}

void CResultScreen::Leave() {
    IScreenHost& host = Host();
    CScreen* next = nullptr;
    // Tutorial and reward matches return to the lobby. All others go to the wait room, and both
    // routes mark the session as returning from a match.
    if (BackToLobby(World())) {
        next = host.ScreenTable().Make(ScreenId::Lobby, host);
        m_match.Session().returnedToLobby = true;
    } else {
        // The room shows the record the server sent after the match at once;
        // without one it is drawn when the server's comes, as on a join: the
        // record of before the match holds ready marks and players now gone.
        m_match.Session().roomRefresh = m_roomRecordTaken;
        next = host.ScreenTable().Make(ScreenId::WaitRoom, host);
    }
    m_match.Session().returningFromMatch = true;
    if (next)
        host.Screens().PushScreen(next);
    else
        delete next;
}

void CResultScreen::Render() {
    platform::CGfxDevice* device = GetDevice();
    if (!device) return;
    // Behind the error box a frame is drawn only when the box or the fade changes.
    if (Phase() >= kPhaseErrorPopup && KeepFrameUnderBox()) return;
    // Each frame clears, draws the windows, then draws the fade on top so it covers them.
    device->Clear(0, nullptr, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kClearColour, 1.0f, 0);
    if (device->BeginScene() != platform::GFX_OK) return;
    g_pUiManager->RenderWindows();
    g_pUiManager->BeginDraw();
    m_fade.Render();
    g_pUiManager->EndDraw();
    device->EndScene();
}

// No packets are read in the shown and leaving phases.
bool CResultScreen::ReadsPackets() { return Phase() != PHASE_SHOWN && Phase() != PHASE_LEAVING; }

// kPollNext keeps reading this frame's packets, 1 ends the poll, and 0 comes from a rejected
// result after the connection is closed. Any other id returns kShared.
int CResultScreen::HandleResultMessage(const NetPacket& packet) {
    CClientSession& session = m_match.Session();
    const uint8_t* p = packet.payload.data();
    switch (packet.id) {
        case PK_GAME_RESULT:
            return OnGameResult(packet);
        case PK_ROOM_INFO:
            // Only a record that Assign accepts marks the room as taken, which Leave uses to
            // decide whether the wait room redraws from it at once.
            if (session.room.Assign(p, packet.length)) m_roomRecordTaken = true;
            return kPollNext;
        case PK_ROOM_SLOT_STATES:
            // A shorter packet is ignored entirely, so the slot states are never partly
            // overwritten.
            if (packet.length >= kPlayerSlots * RoomRecord::kSlotBytes)
                std::memcpy(session.room.Slot(0), p, kPlayerSlots * RoomRecord::kSlotBytes);
            return kPollNext;
        case PK_ROOM_SLOT_REMOVED: {
            const int own = World().localSlot;
            // Removal of the local slot sets the session's flag to go back to the lobby.
            if (packet.length >= 2 && LoadU16(p) == own) session.leaveToLobby = true;
            return kPollNext;
        }
        case kMsgRewardAnswer:
            return OnRewardAnswer(packet);
        case PK_ROOM_TIME_CHANGE_RESULT:
            if (packet.length >= 1 && p[0] == 1) {
                // Flag, code, then the number, as every screen reads this answer.
                if (packet.length >= 4) session.roomNumber = LoadU16(p + 2);
                return kPollNext;
            }
            // The server's refusal is reported; the poll ends for this frame.
            if (packet.length >= 2) ReportServerResult(p[1]);
            return 1;
        default:
            return kShared;
    }
}

int CResultScreen::OnGameResult(const NetPacket& packet) {
    CClientSession& session = m_match.Session();
    const uint8_t* p = packet.payload.data();
    const uint16_t code = packet.length >= 2 ? LoadU16(p) : 0xFFFF;
    // Codes 0 and 34 are both accepted, but only 0 makes the result final. So after 34 the table
    // is drawn without win points.
    if (packet.length < kResultBytes || (code != 0 && code != 34)) {
        ErrorReport().SetError(kResultInvalid, "%s", GetMessageText(MSG_RESULT_INVALID_RESULT));
        Host().CloseConnection();
        return 0;
    }
    session.TakeOwnEntry(p + kOwnEntryAt, packet.length - kOwnEntryAt);
    session.money = LoadU32(p + kMoneyAt);
    session.secondMoney = LoadU32(p + kSecondMoneyAt);
    // One block of four 32-bit values per slot, 16 bytes apart, starting at kValuesAt.
    for (size_t i = 0; i < m_money.size(); ++i) {
        const uint8_t* at = p + kValuesAt + 16 * i;
        m_money[i] = {static_cast<int32_t>(LoadU32(at)), static_cast<int32_t>(LoadU32(at + 4)),
                      static_cast<int32_t>(LoadU32(at + 8)), static_cast<int32_t>(LoadU32(at + 12))};
    }
    const uint32_t kind = LoadU32(p + kRewardKindAt);
    if (kind > 1) ReadInventory(session.inventory, p + kCardRowsAt, kCardRowsBytes);
    const bool killsTogether = World().matchKind == kKillsTogetherMode;
    // Kind 1 means no reward, except in kills-together matches whose winning team is not 0. Kinds
    // above 1 load the card rows and choose the row state by match kind; kind 0 changes nothing.
    if (kind == 1 && (!killsTogether || m_winningTeam == 0)) m_rewardState = REWARD_NO;
    if (kind > 1) m_rewardState = killsTogether ? REWARD_ROWS_1 : REWARD_ROWS_2;
    if (code == 0) m_resultReceived = 1;
    FillScores(m_resultReceived);
    return kPollNext;
}

int CResultScreen::OnRewardAnswer(const NetPacket& packet) {
    const uint8_t* p = packet.payload.data();
    const uint8_t code = packet.length >= 1 ? p[0] : 0xFF;
    // Each of the two items is 6 bytes after the code byte, so 13 bytes are needed. The item
    // record is looked up by the id divided by 100, for example 123456 gives 1234.
    if (code == 0 && packet.length >= kRewardAnswerBytes) {
        std::array<uint32_t, 2> ids{};
        for (size_t i = 0; i < 2; ++i) {
            const uint8_t* item = p + 1 + 6 * i;
            ids[i] = LoadU32(item);
            const uint8_t row = item[4], column = item[5];
            // A place outside the card rows is not stored.
            if (row >= kRewardRows || column >= kRewardColumns) continue;
            InventorySlot& slot = m_match.Session().inventory[row][column];
            slot = InventorySlot{};
            slot.cardId = ids[i];
            if (const auto* record = FindGameRecord(CAT_ITEM, ids[i] / 100))
                slot.useType = static_cast<uint8_t>(record->kind);
        }
        ShowRewardBox(ids);
        m_rewardState = REWARD_SHOWN;
    } else if (code == 25) {
        m_rewardState = REWARD_NO;
    }
    m_match.Session().rewardFlag = true;
    FillScores(1);
    return kPollNext;
}

// Only the names of the two items are filled in, with frame 0; an id without a record gets an
// empty name.
void CResultScreen::ShowRewardBox(const std::array<uint32_t, 2>& ids) {
    if (!m_rewardBox) return;
    for (int i = 0; i < 2; ++i) {
        ImageBoxContent content;
        content.imageFrame = 0;
        const auto* record = FindGameRecord(CAT_ITEM, ids[static_cast<size_t>(i)] / 100);
        content.text = record ? record->name : std::string();
        m_rewardBox->SetContent(i, content);
    }
    g_pUiManager->ShowWindow(m_rewardBox, true);
}

// Scores are recomputed from the slots on every call, so a later packet's counts are reflected.
// Rows past the players present are hidden.
void CResultScreen::FillScores(int final) {
    CClientSession& session = m_match.Session();
    CWorldObjectManager& world = World();
    if (!m_window) return;
    bool gone[kPlayerSlots] = {};
    for (int p = 0; p < kPlayerSlots; ++p) gone[p] = world.slotGone[p];
    for (CPlayerSlot& slot : session.slots)
        if (slot.heroId) slot.score = Score(slot);
    const std::vector<int> order = TableOrder(session.slots, gone);
    const bool killsTogether = world.matchKind == kKillsTogetherMode;
    const bool normal = world.matchKind == 0;
    const int32_t localTeam = world.localTeam;
    Show(m_window->win, m_winningTeam == localTeam);
    Show(m_window->lose, m_winningTeam != localTeam);
    for (int r = 0; r < CResultWindow::kRows; ++r) {
        CResultWindow::Row& row = m_window->rows[static_cast<size_t>(r)];
        const bool used = static_cast<size_t>(r) < order.size();
        const int position = used ? order[static_cast<size_t>(r)] : -1;
        // Rows of team 0 use the light background; every other team uses the dark one.
        const bool light = position >= 0 && world.ownerTeam[position] == 0;
        Show(row.lightBack, used && light);
        Show(row.darkBack, used && !light);
        for (CUiStatic* c : {row.classIcon, row.nick, row.hero, row.level, row.kills, row.deaths, row.buildings,
                             row.total, row.money, row.moneyDetail, row.winPoints})
            Show(c, used);
        if (!used) continue;
        const CPlayerSlot& slot = session.slots[static_cast<size_t>(position)];
        const std::string colour = RowColour(world, position, gone[position]);
        const auto* unit = dynamic_cast<const CUnitData*>(FindGameRecord(CAT_UNIT, slot.heroId));
        g_pPlayResources->SetClassIcon(row.classIcon, unit);
        if (unit && !unit->icon.empty() && row.hero->ImageName() != unit->icon)
            row.hero->SetImage(g_pResourceManager->GetResource(unit->icon.c_str(), RES_TEXTURE, nullptr, 1), unit->icon);
        row.nick->SetText(colour + slot.nickname);
        row.level->SetText(colour + FormatText("%d", slot.level));
        // In kills-together matches the kill column adds unit kills to hero kills.
        row.kills->SetText(colour + FormatText("%d", killsTogether ? slot.heroKills + slot.unitKills : slot.heroKills));
        row.deaths->SetText(colour + FormatText("%d", slot.deaths));
        row.buildings->SetText(colour + FormatText("%d", slot.buildingKills));
        row.total->SetText(colour + FormatText("%d", slot.score));
        const MoneyValues& m = m_money[static_cast<size_t>(position)];
        const bool present = world.slotOccupied[position] && !gone[position];
        // Example for a normal match: base 100, gain 50 and loss −30 show 120, with a detail of
        // "100 +50" followed by −30 in its own colour. A sum below 0 shows as 0.
        if (present && normal) {
            const int64_t sum = std::max<int64_t>(0, int64_t{m.base} + m.gain + m.loss);
            std::string money = colour + FormatText("%d", static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
            if (m.bonus > 0) money += FormatText("</C=00ff00> +%d BONUS", m.bonus);
            row.money->SetText(money);
            std::string detail = colour + FormatText("%d", m.base);
            if (m.gain > 0) detail += FormatText(" +%d", m.gain);
            if (m.loss < 0) detail += FormatText("</C=ff0000> %d", m.loss);
            row.moneyDetail->SetText(detail);
        } else if (present && killsTogether) {
            row.money->SetText(colour + FormatText("%d", m.bonus + m.base));
            row.moneyDetail->SetText(colour + "0");
        } else {
            row.money->SetText(colour + "0");
            row.moneyDetail->SetText(colour + "0");
        }
        // Win points show only on the final table of a normal match, with the row's position in
        // the table as the place.
        if (final && normal) {
            const bool winner = world.ownerTeam[position] == m_winningTeam;
            row.winPoints->SetText(FormatText(GetMessageText(MSG_RESULT_WAR_POINT),
                                              ComputeWinPoints(session.room, position, r + 1, winner)));
        } else {
            row.winPoints->SetText("");
        }
    }
    if (m_window->playTime) {
        // The clock is truncated to whole seconds, so 125.9 shows as 2 minutes 5 seconds.
        const int32_t seconds = static_cast<int32_t>(world.gameClock);
        m_window->playTime->SetText(FormatText(GetMessageText(MSG_RESULT_PLAY_TIME), seconds / 60, seconds % 60));
    }
}
