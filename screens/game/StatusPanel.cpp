// The hero portraits: binding, the rows by team, the 0.2 s refresh of the
// gauges and of the enemies' reveal order, the marks drawn over the rows and
// the clicks on a face.
#include "screens/game/StatusPanel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "commands/PlayerSlots.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "engine/render/Camera.h"
#include "engine/resource/ResourceManager.h"
#include "match/Match.h"
#include "net/ClientSession.h"
#include "screens/game/PlayResources.h"
#include "screens/game/UnitInfoWindow.h"
#include "ui/UiGauge.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"
#include "world/UnitData.h"
#include "world/WorldObjectManager.h"

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kWarningColour = 0xFFFF0000u;
// The revival wait of a dead hero: death, sub-kind "waiting".
constexpr float kPulseRate = 2.5f;
constexpr float kMarkerScale = 2.2f;
// The texture corners as four (u, v) pairs that cover the whole image.
const float kFullUv[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// A hero of a player slot: the unit whose id is the slot.
CUnit* HeroOfSlot(CWorldObjectManager& world, int32_t slot) {
    // Slot n's hero is the world object with id n, and only when that object is a unit.
    CWorldObject* o = world.GetObjectById(slot);
    return o && o->IsUnit() ? static_cast<CUnit*>(o) : nullptr;
}

CUnit* HeroById(CWorldObjectManager& world, int32_t id) {
    // Out-of-range ids, including -1 for an empty row, give null without a lookup.
    return id >= 0 && id < kPlayerSlots ? HeroOfSlot(world, id) : nullptr;
}

bool OwnerLeft(const CWorldObjectManager& world, const CWorldObject& hero) {
    // An owner outside the slot range never counts as having left.
    return hero.owner >= 0 && hero.owner < kPlayerSlots && world.slotGone[hero.owner];
}

bool WaitingRevival(const CUnit& hero) {
    return hero.order.kind == OrderKind::Death && hero.order.subKind == OrderSubKind::WaitingForRevival;
}

void SetFace(CUiStatic* face, CResource* picture) {
    if (!face) return;
    // The picture's reference count is raised before the face is given the picture.
    if (picture) picture->AddRef();
    face->SetImage(picture, std::string());
}

// Maps the sine into 0..1, so phase 0 gives 0.5.
float Pulse(float phase) { return 0.5f + 0.5f * std::sin(phase); }

void DrawOver(CResource* picture, float x, float y, float w, float h, uint32_t argb) {
    const UiImageInfo image = UiImageOf(picture);
    if (image.texture) g_pUiManager->DrawQuad(argb, kFullUv, image.texture, x, y, w, h);
}
}  // namespace

// Releases the cover texture that OnLayoutLoaded acquired.
CStatusPanel::~CStatusPanel() { g_pResourceManager->ReleaseResource(m_cover); }

int CStatusPanel::OnLayoutLoaded() {
    auto label = [this](const std::string& name) {
        return static_cast<CUiStatic*>(Bind(name.c_str(), UI_TYPE_STATIC));
    };
    auto gauge = [this](const std::string& name) {
        return static_cast<CUiGauge*>(Bind(name.c_str(), UI_TYPE_GAUGE));
    };
    for (int i = 0; i < kAllyRows; ++i) {
        AllyRow& row = allies[static_cast<size_t>(i)];
        // Row i binds names numbered from 1, most of them padded to two digits: row 0 gives
        // ID_STATIC_CHA_FACE_ALLY01 but ID_PROGRESS_COOL_1. A single missing control fails the
        // load.
        row.face = label(FormatText("ID_STATIC_CHA_FACE_ALLY%.2d", i + 1));
        row.name = label(FormatText("ID_STATIC_CHA_ALLY_%.2d", i + 1));
        row.hp = gauge(FormatText("ID_PROGRESS_CHA_ALLY_%.2d", i + 1));
        row.cooldown = gauge(FormatText("ID_PROGRESS_COOL_%d", i + 1));
        row.colour = label(FormatText("ID_STATIC_P_COLOR%d", i + 1));
        if (!row.face || !row.name || !row.hp || !row.cooldown || !row.colour) return 0;
    }
    for (int i = 0; i < kEnemyRows; ++i) {
        EnemyRow& row = enemyRows[static_cast<size_t>(i)];
        row.face = label(FormatText("ID_STATIC_CHA_FACE_ENEMY_%.2d", i + 1));
        row.name = label(FormatText("ID_STATIC_CHA_ENEMY_%.2d", i + 1));
        if (!row.face || !row.name) return 0;
    }
    // The cover is fetched only on the first load, so a later layout load keeps the same one.
    if (!m_cover) {
        m_cover = g_pResourceManager->GetResource(kCoverTexture, RES_TEXTURE, nullptr, 1);
        if (!m_cover) return 0;
    }
    // The rows are filled only after every control is bound, since Rebuild writes into them.
    Rebuild();
    return 1;
}

void CStatusPanel::ShowHero(CUiStatic* face, CUiStatic* name, CWorldObject* hero) {
    // Both the label text and the base object's text are emptied, so a hidden name keeps no stale
    // tooltip.
    if (!hero) {
        face->AddFlags(UI_HIDDEN);
        name->AddFlags(UI_HIDDEN);
        name->SetText(std::string());
        name->CUiObject::SetText(std::string());
        return;
    }
    face->ClearFlags(UI_HIDDEN);
    name->ClearFlags(UI_HIDDEN);
    const CUnitData* data = hero->IsUnit() ? static_cast<CUnit*>(hero)->UnitRecord() : nullptr;
    SetFace(face, data ? data->iconResource : nullptr);
    // A hero without a record falls back to its record name, and an owner outside the slots gets
    // an empty nickname.
    const std::string& heroName = hero->record ? hero->record->name : hero->recordName;
    const CPlayerSlot* slot = hero->owner >= 0 && hero->owner < kPlayerSlots
                                  ? &m_match.Session().slots[static_cast<size_t>(hero->owner)]
                                  : nullptr;
    // Who plays the hero is the name's tooltip; the label carries the revival count.
    name->CUiObject::SetText(
        FormatText(GetMessageText(MSG_GAMEPLAY_PLAYER_INFO), heroName.c_str(), slot ? slot->GetNickname() : ""));
}

void CStatusPanel::FillPlayerSlot(int row, CWorldObject* hero) {
    if (row < 0 || row >= kAllyRows) return;
    AllyRow& r = allies[static_cast<size_t>(row)];
    // The row keeps only the hero's id (-1 when empty) and looks the hero up again on every
    // refresh.
    r.hero = hero ? hero->id : -1;
    ShowHero(r.face, r.name, hero);
    for (CUiObject* part : {static_cast<CUiObject*>(r.hp), static_cast<CUiObject*>(r.cooldown),
                            static_cast<CUiObject*>(r.colour)}) {
        if (hero)
            part->ClearFlags(UI_HIDDEN);
        else
            part->AddFlags(UI_HIDDEN);
    }
}

void CStatusPanel::Rebuild() {
    // Every row and the enemy list are emptied first. The local hero takes row 0, then other
    // heroes of the local team fill rows in slot order up to kAllyRows, and any further allies get
    // no row. Enemies are listed in slot order, unrevealed.
    for (int i = 0; i < kAllyRows; ++i) FillPlayerSlot(i, nullptr);
    for (EnemyRow& row : enemyRows) {
        ShowHero(row.face, row.name, nullptr);
        row.shown = false;
    }
    enemies.clear();
    m_allyCount = 0;
    // The hero set is recorded so that Update rebuilds only when it changes.
    m_heroSet = HeroSet();
    CWorldObjectManager& world = m_match.World();
    const int32_t local = world.localSlot;
    if (CUnit* own = HeroById(m_match.World(), local)) FillPlayerSlot(m_allyCount++, own);
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        CUnit* hero = HeroOfSlot(m_match.World(), slot);
        if (!hero || slot == local) continue;
        if (hero->team == world.localTeam) {
            if (m_allyCount < kAllyRows) FillPlayerSlot(m_allyCount++, hero);
        } else {
            enemies.push_back(Enemy{hero->id, false});
        }
    }
}

float CStatusPanel::HitPointPercent(float hitPoints, float maximum) {
    // Without a maximum there is no share to show.
    if (!(maximum > 0.0f) || !(hitPoints > 0.0f)) return 0.0f;
    return std::min(hitPoints / maximum, 1.0f) * 100.0f;
}

float CStatusPanel::CooldownPercent(const CCombatObject& hero) {
    // A missing skill or level record gives an empty gauge. An elapsed time of 2 against a
    // cool-down of 8 gives 25.
    if (hero.skills.size() <= kCooldownSkill) return 0.0f;
    const CSkillInstance* skill = hero.skills[kCooldownSkill];
    if (!skill || !skill->LevelRecord()) return 0.0f;
    const float cooldown = skill->Cooldown();
    // A skill without a cool-down is always ready.
    if (!(cooldown > 0.0f) || skill->cooldownElapsed >= cooldown) return 100.0f;
    return std::max(0.0f, skill->cooldownElapsed / cooldown * 100.0f);
}

bool CStatusPanel::FaceBlinks(float hitPoints, float maximum, float runningTime) {
    // The face blinks below kLowHealth of the maximum and is lit during the first half of each
    // second of the running time.
    return maximum > 0.0f && hitPoints < maximum * kLowHealth && runningTime < 0.5f;
}

CUiObject* CStatusPanel::ProcessInput(float dt, CZEMDXInput& input) {
    // The panel's timers advance only through this call, which runs before the window handles
    // input.
    Update(dt);
    return CUiWindow::ProcessInput(dt, input);
}

void CStatusPanel::Update(float dt) {
    m_runningTime += dt;
    if (m_runningTime >= 1.0f) m_runningTime = std::fmod(m_runningTime, 1.0f);
    m_refreshTimer += dt;
    if (m_refreshTimer < kRefreshInterval) return;
    // The timer restarts at 0 instead of subtracting the interval, so any overshoot is dropped.
    m_refreshTimer = 0;
    if (HeroSet() != m_heroSet) Rebuild();
    Refresh();
}

uint32_t CStatusPanel::HeroSet() const {
    // One bit is set per slot that has a hero, and the local slot's low byte goes in bits 16 to
    // 23, so a new local slot also triggers a rebuild. Heroes in slots 0 and 3 with local slot 3
    // give 0x30009.
    uint32_t set = 0;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (HeroOfSlot(m_match.World(), slot)) set |= 1u << slot;
    const int32_t local = m_match.World().localSlot;
    return set | static_cast<uint32_t>(local & 0xFF) << 16;
}

void CStatusPanel::Refresh() {
    for (AllyRow& row : allies)
        if (row.hero != -1) RefreshAlly(row);
    // The enemy rows refresh only when the match kind is 0.
    if (m_match.World().matchKind == 0) RefreshEnemies();
}

void CStatusPanel::RefreshAlly(AllyRow& row) {
    CUnit* hero = HeroById(m_match.World(), row.hero);
    if (!hero) {
        // Its hero is gone: the row empties.
        FillPlayerSlot(static_cast<int>(&row - allies.data()), nullptr);
        return;
    }
    // The label is cleared on each refresh and set again only to a dead hero's revival countdown.
    row.name->SetText(std::string());
    if (!hero->alive) {
        row.hp->SetPercent(0.0f);
        row.hp->UpdateBar();
        // A dead hero's face goes back to white, because Render skips dead heroes and would
        // otherwise leave the last blink colour. While the hero is dead, the cool-down gauge keeps
        // its last value.
        row.face->SetColor(kWhite);
        if (OwnerLeft(m_match.World(), *hero)) {
            // A hero whose owner left shows the cover instead of a countdown.
            SetFace(row.face, m_cover);
        } else if (WaitingRevival(*hero)) {
            row.name->SetNumber(static_cast<int32_t>(hero->revivalTime));
        }
        return;
    }
    row.hp->SetPercent(HitPointPercent(hero->hitPoints, hero->GetStat(STAT_MAX_HP)));
    row.hp->UpdateBar();
    row.cooldown->SetPercent(CooldownPercent(*hero));
    row.cooldown->UpdateBar();
}

// How far an enemy hero has shown itself to the local team. Nothing else
// measures it, so the world's attack reveal does: a unit that strikes a team
// is shown to that team while it attacks and for 3 s after (scene flag bit
// 31). Shown, the value is 1 plus the seconds of reveal left, so the freshest
// attacker sorts first and every shown one reaches 1.0; hidden again while
// alive, it drops to 0. A dead hero keeps what it had, so one that fell while
// shown counts as revealed.
namespace {
void FeedRevealValue(CUnit& hero, int32_t localTeam) {
    constexpr float kRevealSeconds = 3.0f;
    if ((hero.flags & WO_REVEALED) && hero.revealTeam == localTeam)
        hero.revealValue = 1.0f + std::max(0.0f, kRevealSeconds - hero.revealTimer);
    else if (hero.alive)
        hero.revealValue = 0.0f;
}
}  // namespace

void CStatusPanel::RefreshEnemies() {
    auto reveal = [this](const Enemy& e) {
        const CUnit* hero = HeroById(m_match.World(), e.hero);
        return hero ? hero->revealValue : 0.0f;
    };
    for (Enemy& e : enemies) {
        CUnit* hero = HeroById(m_match.World(), e.hero);
        // Enemies whose hero is gone keep their place in the list but are not fed.
        if (!hero) continue;
        FeedRevealValue(*hero, m_match.World().localTeam);
        // A leaver stays first.
        if (OwnerLeft(m_match.World(), *hero)) hero->revealValue = FLT_MAX;
        // The revealed flag latches only for a dead hero whose value is above kRevealed.
        if (!hero->alive && !e.revealed && hero->revealValue > kRevealed) e.revealed = true;
    }
    // The stable sort puts the highest value first and keeps the earlier order on ties, so equal
    // heroes do not swap rows between refreshes.
    std::stable_sort(enemies.begin(), enemies.end(),
                     [&](const Enemy& a, const Enemy& b) { return reveal(a) > reveal(b); });
    for (size_t i = 0; i < enemyRows.size(); ++i) {
        EnemyRow& row = enemyRows[i];
        if (i >= enemies.size()) {
            ShowHero(row.face, row.name, nullptr);
            row.shown = false;
            continue;
        }
        CUnit* hero = HeroById(m_match.World(), enemies[i].hero);
        // A living hero under kRevealed gets an empty row and loses its revealed flag. A dead hero
        // is shown whatever its value, and a gone one empties the row through ShowHero.
        if (hero && hero->alive && !(hero->revealValue >= kRevealed)) {
            ShowHero(row.face, row.name, nullptr);
            row.shown = false;
            enemies[i].revealed = false;
            continue;
        }
        ShowHero(row.face, row.name, hero);
        row.shown = hero != nullptr;
        if (!hero) continue;
        row.name->SetText(std::string());
        if (OwnerLeft(m_match.World(), *hero))
            SetFace(row.face, m_cover);
        else if (WaitingRevival(*hero))
            row.name->SetNumber(static_cast<int32_t>(hero->revivalTime));
    }
}

void CStatusPanel::DrawRowMarks(const AllyRow& row, float pulse) {
    CUnit* hero = HeroById(m_match.World(), row.hero);
    if (!hero || !hero->alive) return;
    // The pulse sets the alpha over white, so a pulse of 0.5 gives alpha 127.
    const uint32_t pulsing = static_cast<uint32_t>(pulse * 255.0f) << 24 | 0xFFFFFFu;
    // A full cool-down gauge gets the skill-on texture drawn over it.
    if (row.cooldown->Percent() >= 100.0f) {
        const UiPoint at = row.cooldown->GetAbsolutePos();
        DrawOver(g_pPlayResources->textures[CPlayResources::TEX_SELECT_SKILL_ON], at.x, at.y, row.cooldown->Size().x,
                 row.cooldown->Size().y, pulsing);
    }
    if (hero->skills.size() > kMarkerSkill && hero->skills[kMarkerSkill] && hero->skills[kMarkerSkill]->IsReady()) {
        const UiPoint at = row.colour->GetAbsolutePos();
        // The marker is 2.2 times the size of the colour box and centred on it, so a 10 by 10 box
        // gets a 22 by 22 marker offset by -6 on each axis.
        const float w = row.colour->Size().x * kMarkerScale, h = row.colour->Size().y * kMarkerScale;
        DrawOver(g_pPlayResources->textures[CPlayResources::TEX_SELECT_SKILL], at.x + (row.colour->Size().x - w) / 2,
                 at.y + (row.colour->Size().y - h) / 2, w, h, pulsing);
    }
    if (hero->owner >= 0 && hero->owner < kPlayerSlots) {
        const int32_t bonus = m_match.Session().slots[static_cast<size_t>(hero->owner)].bonusLevel;
        if (bonus > 0) {
            // Bonus levels above 100 use the last icon. A face 50 high with bonus 150 gets icon 99
            // as a 20-pixel square at its top-right corner.
            const size_t icon = static_cast<size_t>(std::min<int32_t>(bonus, 100) - 1);
            const UiPoint at = row.face->GetAbsolutePos();
            const float side = row.face->Size().y * 0.4f;
            DrawOver(g_pPlayResources->levelIcons[icon], at.x + row.face->Size().x - side, at.y, side, side, kWhite);
        }
    }
}

void CStatusPanel::Render() {
    if (HasFlags(UI_HIDDEN)) return;
    // A low hero's face blinks in the warning colour.
    for (const AllyRow& row : allies) {
        CUnit* hero = HeroById(m_match.World(), row.hero);
        if (!hero || !hero->alive) continue;
        // The colours are set before the base render so the blink shows in this frame.
        row.face->SetColor(FaceBlinks(hero->hitPoints, hero->GetStat(STAT_MAX_HP), m_runningTime) ? kWarningColour
                                                                                                  : kWhite);
    }
    CUiWindow::Render();
    // The phase advances with the owner's HUD time and wraps at 2 pi; without an owner it stands
    // still.
    m_pulse = std::fmod(m_pulse + kPulseRate * (m_owner ? m_owner->HudDt() : 0.0f), 6.2831853f);
    for (const AllyRow& row : allies)
        if (row.hero != -1 && !row.face->HasFlags(UI_HIDDEN)) DrawRowMarks(row, Pulse(m_pulse));
}

int CStatusPanel::AllyRowOfFace(const CUiObject* control) const {
    for (size_t i = 0; i < allies.size(); ++i)
        if (control && allies[i].face == control) return static_cast<int>(i);
    return -1;
}

void CStatusPanel::OnLButtonClick(CUiObject* control) {
    const int row = AllyRowOfFace(control);
    CUnit* hero = row < 0 ? nullptr : HeroById(m_match.World(), allies[static_cast<size_t>(row)].hero);
    // A click on a living ally's face opens that hero in the owner's unit window; an empty or dead
    // row does nothing.
    if (!hero || !hero->alive || !m_owner || !m_owner->UnitInfo()) return;
    m_owner->UnitInfo()->ShowObject(hero->id);
}

void CStatusPanel::OnLButtonDoubleClick(CUiObject* control) {
    const int row = AllyRowOfFace(control);
    CUnit* hero = row < 0 ? nullptr : HeroById(m_match.World(), allies[static_cast<size_t>(row)].hero);
    // A double click centres the camera on the hero, except in a replay or while the owner is
    // waiting.
    if (!hero || !hero->alive || !m_owner || m_match.World().gameMode == GameMode::Replay || m_owner->Waiting()) return;
    if (CCamera* camera = m_owner->Camera()) camera->SetTarget(hero->position, 1);
}
