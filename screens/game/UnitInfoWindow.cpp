// The unit information window.
#include "screens/game/UnitInfoWindow.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/TextFormat.h"
#include "engine/resource/Resource.h"
#include "net/ClientSession.h"
#include "screens/game/ItemTooltip.h"
#include "screens/game/PlayResources.h"
#include "ui/UiGauge.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "world/CombatObject.h"
#include "world/EffectParams.h"
#include "world/EffectRecord.h"
#include "world/InventoryItem.h"
#include "world/ItemData.h"
#include "world/Unit.h"
#include "world/UnitEffect.h"
#include "world/WorldObjectManager.h"

namespace {
// The stats behind abilities 1 to 6.
constexpr int32_t kAbilityStats[CUnitInfoWindow::kAbilityBonuses] = {STAT_STRENGTH, STAT_DEXTERITY, STAT_INTELLIGENCE,
                                                                     STAT_ATTACK,   STAT_ARMOUR,    STAT_MOVE_SPEED};
// An effect with less than this many seconds left starts to blink.
constexpr float kBlinkWindow = 5.0f;
// The number of level icons in CPlayResources, used as the cap for a bonus level.
constexpr int32_t kMaxLevelIcon = static_cast<int32_t>(std::tuple_size_v<decltype(CPlayResources::levelIcons)>);
// Within each period the icon is hidden during the second half.
constexpr float kBlinkPeriod = 0.8f;

// Both the hero flag and being a unit are needed.
bool IsHero(const CWorldObject& o) { return (o.unitFlags & UF_HERO) != 0 && o.IsUnit(); }

// A reference is added for the control before the icon is handed over. A null icon is passed on
// with no reference added.
void SetIcon(CUiObject* control, CResource* icon) {
    if (icon) icon->AddRef();
    control->SetImage(icon, std::string());
}

// "HP/max" on the number and its tooltip; the gauge only for a positive maximum and value.
void ShowGauge(CUiGauge* gauge, CUiStatic* number, float value, float maximum) {
    // A maximum that is 0, negative or NaN leaves the gauge and the number as they were.
    if (!(maximum > 0)) return;
    // For example, 30 of 120 gives 25.
    const float percent = value * 100.0f / maximum;
    // A percent of 0 or less leaves the gauge bar at its previous value.
    if (gauge && percent > 0) {
        gauge->SetPercent(percent);
        gauge->UpdateBar();
    }
    if (number) {
        // Both values are cut to whole numbers; for example, 30.7 and 120 give "30/120".
        const std::string text = FormatText("%d/%d", static_cast<int32_t>(value), static_cast<int32_t>(maximum));
        number->SetText(text);
        number->CUiObject::SetText(text);
    }
}
}  // namespace

// By default the icon is fully opaque and shown. From 5 s left upward nothing changes. At 1 s or
// less, alpha equals the time left, and a negative value is held to 0. Between those, the icon is
// hidden when the time left modulo 0.8 is above 0.4; for example, 3.0 leaves 0.6 and is hidden,
// while 2.7 leaves 0.3 and is shown.
void EffectBlink(float remaining, float* alpha, bool* hidden) {
    *alpha = 1.0f;
    *hidden = false;
    if (remaining >= kBlinkWindow) return;
    if (remaining <= 1.0f)
        *alpha = std::max(remaining, 0.0f);
    else
        *hidden = std::fmod(remaining, kBlinkPeriod) > kBlinkPeriod * 0.5f;
}

void ShowEffectIcons(CWorldObject& object, CUiObject* const* controls, int count, int blink) {
    // All slots are first hidden and made opaque, so slots left over from fewer effects stay
    // empty.
    for (int i = 0; i < count; ++i)
        if (controls[i]) {
            SetShown(controls[i], false);
            controls[i]->SetAlpha(1.0f, false);
        }
    int next = 0;
    for (CUnitEffect* effect : object.effects) {
        if (next >= count) break;
        CEffectRecord* record = effect ? effect->record : nullptr;
        // Effects without a record or icon do not use up a slot, but a null control still uses up
        // the slot it was given.
        if (!record || !record->iconResource) continue;
        CUiObject* control = controls[next++];
        if (!control) continue;
        SetIcon(control, record->iconResource);
        std::string tip = "</>";
        // The level prefix appears only when the record has more than one level of parameters.
        if (record->params.size() > 1) tip += FormatText("Lv%d ", effect->level);
        tip += record->text;
        if (!record->effectText2.empty()) tip += "\n" + record->effectText2;
        control->SetText(tip);
        SetShown(control, true);
        const CEffectParam* param = effect->LevelParam();
        // Blinking applies only when blink is nonzero and the effect has a positive duration; the
        // time left is the duration minus the time elapsed.
        if (blink && param && param->duration > 0) {
            float alpha = 1.0f;
            bool hidden = false;
            EffectBlink(param->duration - effect->elapsed, &alpha, &hidden);
            control->SetAlpha(alpha, false);
            if (hidden) SetShown(control, false);
        }
    }
}

// Every control is bound even after one fails, because each Bind call is made before ok is tested.
// If any required control is missing the result is 0. Otherwise the preview is restored and the
// layout is reset through Refresh(1).
int CUnitInfoWindow::OnLayoutLoaded() {
    auto bind = [this](const std::string& n, uint32_t type) { return Bind(n.c_str(), type); };
    m_face = bind("ID_STATIC_CHARFACE", UI_TYPE_STATIC);
    name = static_cast<CUiStatic*>(bind("ID_STATIC_CHARNAME", UI_TYPE_STATIC));
    m_statIcon = bind("ID_STATIC_STATICON", UI_TYPE_STATIC);
    m_raceIcon = bind("ID_STATIC_RACEICON", UI_TYPE_STATIC);
    m_barShell = bind("ID_STATIC_BAR_SHELL", UI_TYPE_STATIC);
    hpNumber = static_cast<CUiStatic*>(bind("ID_STATIC_HP_NUM", UI_TYPE_STATIC));
    mpNumber = static_cast<CUiStatic*>(bind("ID_STATIC_MP_NUM", UI_TYPE_STATIC));
    bool ok = m_face && name && m_statIcon && m_raceIcon && m_barShell && hpNumber && mpNumber;
    for (int i = 0; i < kAbilities; ++i)
        ok = (abilities[i] = static_cast<CUiStatic*>(
                  bind(FormatText("ID_STATIC_ABILITYNUM%d", i + 1), UI_TYPE_STATIC))) != nullptr && ok;
    for (int i = 0; i < kAbilityBonuses; ++i)
        ok = (bonuses[i] = static_cast<CUiStatic*>(
                  bind(FormatText("ID_STATIC_ABILITY_PLUS%d", i + 1), UI_TYPE_STATIC))) != nullptr && ok;
    hpGauge = static_cast<CUiGauge*>(bind("ID_PROGRESS_HP", UI_TYPE_GAUGE));
    mpGauge = static_cast<CUiGauge*>(bind("ID_PROGRESS_MP", UI_TYPE_GAUGE));
    for (int i = 0; i < kEffectIcons; ++i)
        ok = (effectIcons[i] = bind(FormatText("ID_STATIC_BUFF%d", i + 1), UI_TYPE_STATIC)) != nullptr && ok;
    for (int i = 0; i < kItems; ++i)
        ok = (items[i] = bind(FormatText("ID_STATIC_ITEM%d", i + 1), UI_TYPE_STATIC)) != nullptr && ok;
    m_close = bind("ID_BUTTON_CLOSE", UI_TYPE_BUTTON);
    if (!ok || !hpGauge || !mpGauge || !m_close) return 0;
    // Without a target the window still works; the face stays empty.
    RestorePreview();
    Refresh(1);
    return 1;
}

CUnitInfoWindow::~CUnitInfoWindow() {
    // The face control outlives the portrait that owns its picture.
    if (m_face) m_face->SetImage(nullptr, std::string());
}

// Passes back the portrait's Restore result, and points the face at the portrait's picture again
// whenever the two differ.
int CUnitInfoWindow::RestorePreview() {
    const int made = m_portrait.Restore();
    if (m_face && m_face->Image() != m_portrait.Picture()) m_face->SetImage(m_portrait.Picture(), std::string());
    return made;
}

void CUnitInfoWindow::RenderPreview() {
    // Nothing is drawn when the window is hidden or not drawn, or when the object it showed is
    // gone.
    if (HasFlags(UI_HIDDEN) || HasFlags(UI_NOT_DRAWN) || !ShownObject()) return;
    m_portrait.Render();
}

// The object is looked up by id on every call, and a null result is treated as the object being
// gone.
CWorldObject* CUnitInfoWindow::ShownObject() const { return m_world.GetObjectById(m_shown); }

void CUnitInfoWindow::ShowObject(int32_t index) {
    CWorldObject* object = m_world.GetObjectById(index);
    // A missing object, an object without a record, or one with any bit of kUnshownFlags set
    // clears the window and hides it. The layout is reset only if something was shown before.
    if (!object || !object->record || (object->stateFlags & kUnshownFlags)) {
        if (m_shown != -1) Refresh(1);
        m_shown = -1;
        m_portrait.Clear();
        g_pUiManager->ShowWindow(this, false);
        return;
    }
    g_pUiManager->ShowWindow(this, true);
    g_pUiManager->BringToFront(this);
    m_shown = index;
    m_portrait.Show(*object, CUnitPortrait::kShowAction);
    // The layout is reset and then the values are written at once, without waiting for the refresh
    // timer.
    Refresh(1);
    Rewrite(*object);
}

// With a nonzero argument, the timer is reset and the layout's visibility is restored: items stay
// hidden until Rewrite shows them, and the race and class icons appear only for heroes. With 0,
// the values are written again only once more than kRefreshInterval has built up; ProcessInput
// advances that timer.
void CUnitInfoWindow::Refresh(int hide) {
    if (hide) {
        m_refreshTimer = 0;
        SetShown(m_face, true);
        SetShown(name, true);
        SetShown(m_barShell, true);
        SetShown(hpGauge, true);
        SetShown(mpGauge, true);
        for (CUiObject* item : items) SetShown(item, false);
        for (CUiStatic* a : abilities) SetShown(a, true);
        for (CUiStatic* b : bonuses) SetShown(b, true);
        CWorldObject* object = ShownObject();
        const bool hero = object && IsHero(*object);
        if (hero) {
            g_pPlayResources->SetRaceIcon(m_raceIcon, object->record);
            g_pPlayResources->SetClassIcon(m_statIcon, object->record);
        }
        SetShown(m_raceIcon, hero);
        SetShown(m_statIcon, hero);
        return;
    }
    if (m_refreshTimer <= kRefreshInterval) return;
    m_refreshTimer = 0;
    if (CWorldObject* object = ShownObject()) Rewrite(*object);
}

void CUnitInfoWindow::Rewrite(CWorldObject& object) {
    const bool combat = object.IsCombatObject();
    auto* fighter = combat ? static_cast<CCombatObject*>(&object) : nullptr;
    // Heroes that are combat objects get a yellow level prefix before the name.
    if (name && object.record) {
        name->SetText(IsHero(object) && fighter ? FormatText("</C=ffff00>Lv%d </>%s", fighter->level, object.record->text)
                                                 : object.record->text);
    }
    if (object.IsUnit()) {
        auto& unit = static_cast<CUnit&>(object);
        for (int i = 0; i < kItems; ++i) {
            CInventoryItem* item = unit.Item(i);
            if (!items[i]) continue;
            // An empty slot, or an item without a record, hides that slot's icon.
            if (!item || !item->record) {
                SetShown(items[i], false);
                continue;
            }
            SetIcon(items[i], item->record->iconResource);
            items[i]->SetText(BuildItemTooltip(*item->record, 0, item->charges, 0));
            SetShown(items[i], true);
        }
    }
    ShowGauge(hpGauge, hpNumber, object.hitPoints, object.GetStat(STAT_MAX_HP));
    ShowGauge(mpGauge, mpNumber, object.mana, object.GetStat(STAT_MAX_MANA));
    if (fighter) {
        for (int i = 0; i < kAbilityBonuses; ++i) {
            const float base = fighter->stats.base[kAbilityStats[i]];
            if (abilities[i]) abilities[i]->SetNumber(static_cast<int32_t>(base));
            // The bonus is the current stat minus the base, rounded to the nearest whole number.
            // For example, a base of 20 and a current value of 23.6 give "+4"; a bonus of 0 or
            // less clears the text.
            const int32_t bonus = static_cast<int32_t>(object.GetStat(kAbilityStats[i]) - base + 0.5f);
            if (bonuses[i]) bonuses[i]->SetText(bonus > 0 ? FormatText("+%d", bonus) : std::string());
        }
    }
    if (abilities[6]) abilities[6]->SetText(FormatText("%.1f", object.GetStat(STAT_ATTACK_INTERVAL)));
    if (abilities[7]) abilities[7]->SetText(FormatText("%d%%", static_cast<int32_t>(object.GetStat(STAT_EVASION))));
    if (abilities[8]) abilities[8]->SetText(FormatText("%d%%", static_cast<int32_t>(object.GetStat(STAT_HIT))));
    // The info window's effect icons never blink.
    ShowEffectIcons(object, effectIcons.data(), kEffectIcons, 0);
}

CUiObject* CUnitInfoWindow::ProcessInput(float dt, CZEMDXInput& input) {
    // Work is done only while the window is visible and showing an object. If the object has
    // vanished, the layout is reset and the window stops tracking it.
    if (!HasFlags(UI_HIDDEN) && m_shown != -1) {
        if (CWorldObject* shown = ShownObject()) {
            m_refreshTimer += dt;
            m_portrait.Step(dt, *shown, true);
            Refresh(0);
        } else {
            Refresh(1);
            m_shown = -1;
        }
    }
    return CUiWindow::ProcessInput(dt, input);
}

void CUnitInfoWindow::Render() {
    if (HasFlags(UI_HIDDEN) || HasFlags(UI_NOT_DRAWN)) return;
    // The overlays below are drawn after the base render, so they appear on top of it.
    CUiWindow::Render();
    CWorldObject* object = ShownObject();
    if (!object) {
        Refresh(1);
        m_shown = -1;
        return;
    }
    if (!IsHero(*object)) return;
    auto& unit = static_cast<CUnit&>(*object);
    // Consumables carry their count.
    for (int i = 0; i < kItems; ++i)
        if (CInventoryItem* item = unit.Item(i); item && item->record && items[i] && item->record->IsConsumable())
            DrawCountBadge(*items[i], item->charges);
    // A player's hero carries its card's bonus level in the window's corner,
    // as its row of the status panel does.
    if (unit.owner < 0 || unit.owner >= kPlayerSlots) return;
    const int32_t bonus = m_session.slots[static_cast<size_t>(unit.owner)].bonusLevel;
    if (bonus <= 0) return;
    const UiImageInfo level =
        UiImageOf(g_pPlayResources->levelIcons[static_cast<size_t>(std::min<int32_t>(bonus, kMaxLevelIcon) - 1)]);
    if (!level.texture) return;
    static const float kFullUv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const UiPoint at = GetAbsolutePos();
    // The icon is drawn untinted at the window's top-left corner, at the texture's own pixel size.
    g_pUiManager->DrawQuad(0xFFFFFFFFu, kFullUv, level.texture, at.x, at.y, static_cast<float>(level.width),
                           static_cast<float>(level.height));
}

void CUnitInfoWindow::OnLButtonClick(CUiObject* control) {
    // The close button only hides the window, and m_shown keeps its id.
    if (control == m_close) g_pUiManager->ShowWindow(this, false);
}
