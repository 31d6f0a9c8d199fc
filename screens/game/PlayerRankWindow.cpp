/*
 * Builds the players' board. On layout load it binds the four text statics, titles the board by
 * match kind and pins it to the right edge. Refresh then recomputes scores, sorts the occupied
 * slots and writes one colour-tagged line per player into the names, kills and deaths columns. The
 * static helpers hold the scoring, ordering, connection-mark and colour rules, so Refresh only
 * combines them. Refresh returns early while the names static is unbound.
 */
#include "screens/game/PlayerRankWindow.h"

#include <algorithm>

#include "commands/PlayerSlots.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/CombatObject.h"
#include "world/WorldObjectManager.h"

namespace {

// Points of the score count at most this much.
constexpr int32_t kPointsCap = 6000;

// Match kind 0 counts hero kills only, kind 1 adds unit kills, and any other kind shows 0.
int32_t KillCount(const CPlayerSlot& s, int32_t matchRule) {
    if (matchRule == 0) return s.heroKills;
    if (matchRule == 1) return s.heroKills + s.unitKills;
    return 0;
}

// The slot position doubles as the hero's object id; anything that is not a combat object shows
// level 0.
int32_t HeroLevel(CWorldObjectManager& world, int32_t position) {
    CWorldObject* hero = world.GetObjectById(position);
    return hero && hero->IsCombatObject() ? static_cast<CCombatObject*>(hero)->level : 0;
}

}  // namespace

int CPlayerRankWindow::OnLayoutLoaded() {
    // The board starts hidden.
    AddFlags(UI_HIDDEN);
    m_names = static_cast<CUiStatic*>(Bind("ID_HERO_NAME", UI_TYPE_STATIC));
    m_kills = static_cast<CUiStatic*>(Bind("ID_HERO_KILL", UI_TYPE_STATIC));
    m_deaths = static_cast<CUiStatic*>(Bind("ID_HERO_RESURRECTION", UI_TYPE_STATIC));
    m_title = static_cast<CUiStatic*>(Bind("ID_STATIC_TITLE", UI_TYPE_STATIC));
    // A missing static fails the load.
    if (!m_names || !m_kills || !m_deaths || !m_title) return 0;
    const int32_t rule = m_match.World().matchKind;
    // Other match kinds keep the layout's own title text.
    if (rule == 0) m_title->SetText(GetMessageText(MSG_GAMEPLAY_UI_RANK_TITLE_SIEGE));
    if (rule == 1) m_title->SetText(GetMessageText(MSG_GAMEPLAY_UI_RANK_TITLE_PVM));
    // Without a host, the UI manager's screen width places the board.
    const float width = m_play ? static_cast<float>(m_play->BackBufferWidth()) : CUiManager::kScreenWidth;
    SetPosition(width - Size().x, 0);
    return 1;
}

// Example: 7000 points, 2 hero kills, 1 building kill, 10 unit kills and 5 extra points give 6000
// + ((16 + 12 + 10) * 25 + 5) * 2 = 6000 + 1910 = 7910.
int32_t CPlayerRankWindow::ComputeScore(const CPlayerSlot& s) {
    return std::min(s.points, kPointsCap) +
           ((s.heroKills * 8 + s.buildingKills * 12 + s.unitKills) * 25 + s.extraPoints) * 2;
}

bool CPlayerRankWindow::RanksAbove(const CPlayerSlot& a, bool aGone, const CPlayerSlot& b, bool bGone,
                                   int32_t matchRule) {
    // A player who left always goes below one still present, whatever the scores.
    if (aGone != bGone) return bGone;
    if (a.score != b.score) return a.score > b.score;
    if (matchRule == 0) {
        if (a.heroKills != b.heroKills) return a.heroKills > b.heroKills;
        return a.buildingKills > b.buildingKills;
    }
    // Any other match kind leaves equal scores tied, and the stable sort keeps them in slot order.
    if (matchRule == 1) return a.heroKills + a.unitKills > b.heroKills + b.unitKills;
    return false;
}

int CPlayerRankWindow::ConnectionMark(uint8_t connectionClass) {
    if (connectionClass == 0) return MSG_GAMEPLAY_PING_INFO_GOOD;
    if (connectionClass == 1) return MSG_GAMEPLAY_PING_INFO_NOR;
    return MSG_GAMEPLAY_PING_INFO_BAD;
}

uint32_t CPlayerRankWindow::NameColour(bool gone, bool local, bool sameTeam, const std::string& name) {
    // Grey takes precedence over every other colour.
    if (gone) return 0x888888;
    if (local) return 0xffcc00;
    // Names with a bracket belong to the game's own staff.
    if (name.find('[') != std::string::npos) return 0xff00ff;
    return sameTeam ? 0x00ff00 : 0xff0000;
}

void CPlayerRankWindow::Refresh() {
    CWorldObjectManager& world = m_match.World();
    if (!m_names) return;
    const int32_t rule = world.matchKind;
    std::vector<int32_t> board;
    for (int32_t p = 0; p < kPlayerSlots; ++p) {
        if (!world.slotOccupied[p]) continue;
        CPlayerSlot& s = m_match.Session().slots[static_cast<size_t>(p)];
        // Observers are not rescored; they keep whatever score their slot already holds.
        if (s.observer == 0) s.score = ComputeScore(s);
        board.push_back(p);
    }
    // Stable, so tied players stay in ascending slot order.
    std::stable_sort(board.begin(), board.end(), [&](int32_t a, int32_t b) {
        return RanksAbove(m_match.Session().slots[static_cast<size_t>(a)], world.slotGone[a],
                          m_match.Session().slots[static_cast<size_t>(b)], world.slotGone[b], rule);
    });
    // The host's "H" shows only while the statistics line is on.
    const bool hostMark = m_play && m_play->ShowStatistics();
    const int32_t hostSlot = m_play ? m_play->HostSlot() : -1;
    std::string names, kills, deaths;
    for (int32_t p : board) {
        const CPlayerSlot& s = m_match.Session().slots[static_cast<size_t>(p)];
        const uint32_t colour =
            NameColour(world.slotGone[p], p == world.localSlot, world.ownerTeam[p] == world.localTeam, s.nickname);
        // Each column line starts with the same colour tag, so a player's name, kills and deaths
        // share one colour.
        const std::string tag = FormatText("</C=%06x>", colour);
        const uint8_t connection = m_play ? m_play->SlotState(p) : 0;
        std::string marks;
        if (hostMark && p == hostSlot) marks += "H";
        if (s.observer != 0) marks += "O";
        names += FormatText("%sLv%d %s%s", GetMessageText(ConnectionMark(connection)) + (" " + tag),
                            HeroLevel(world, p), s.nickname, marks);
        names += "\n";
        kills += FormatText("%s%d\n", tag, KillCount(s, rule));
        deaths += FormatText("%s%d\n", tag, s.deaths);
    }
    // Setting a text measures it.
    m_names->SetText(names);
    m_kills->SetText(kills);
    m_deaths->SetText(deaths);
}
