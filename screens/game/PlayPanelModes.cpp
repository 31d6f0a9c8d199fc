// The three input modes the main panel starts, one frame each: an item held
// on the cursor (3), a skill waiting for its target (4) and the combination
// pick (8). The play screen's mode dispatcher calls them with what its picks
// found under the cursor this frame.
#include "engine/core/MessageTable.h"
#include "engine/input/ZEMDXInput.h"
#include "match/Match.h"
#include "match/PlayerIntents.h"
#include "screens/game/PlayMainPanel.h"
#include "world/InventoryItem.h"
#include "world/SkillInstance.h"
#include "world/Unit.h"
#include "world/WorldObjectManager.h"

namespace {
// The keys that drop a held item on the shown unit's places 0..7.
constexpr uint8_t kSlotKeys[CPlayMainPanel::kItems] = {platform::DIK_1, platform::DIK_2, platform::DIK_3,
                                                        platform::DIK_4, platform::DIK_5, platform::DIK_6,
                                                        platform::DIK_F1, platform::DIK_F2};

}  // namespace

void CPlayMainPanel::EndHold() {
    ClearHeld();
    m_play.SetInputMode(MODE_NORMAL);
}

void CPlayMainPanel::ItemHeldFrame(CZEMDXInput& input, CWorldObject* target, bool released) {
    if (!Held().item) return EndHold();
    if (!Held().fromStorage) {
        CWorldObject* holder = m_match.World().GetObjectById(Held().holder);
        if (!holder || !holder->alive || !holder->IsUnit() || IsDisabled(static_cast<CUnit&>(*holder))) return EndHold();
    }
    const int32_t slot = m_play.LocalPlayerSlot();
    if (!released) {
        if (input.KeyPressed(platform::DIK_ESCAPE)) return EndHold();
        CUnit* shown = ShownUnit();
        if (!shown) return;
        for (int32_t place = 0; place < kItems; ++place) {
            if (!input.KeyPressed(kSlotKeys[place])) continue;
            if (!m_controlsEnabled) {
                Notice(GetMessageText(MSG_ITEM_CHECK_NOT_GIVE));
                return;
            }
            if (!Held().fromStorage && Held().holder == shown->id && Held().index == place) return EndHold();
            if (const int32_t code = m_play.OrderItemMove(HeldPlace(), {shown->id, false, place}, place); code > 0) {
                Notice(GetMessageText(code));
                return;
            }
            return EndHold();
        }
        return;
    }
    if (m_play.Waiting()) return;
    // A release lets the item go: it is handed over, or it stays where it
    // was. Only another player's unit keeps it on the cursor, for the
    // player to carry it on to one of his own.
    if (!target) return EndHold();
    if (target->owner != slot) {
        Notice(GetMessageText(MSG_ITEM_CHECK_NOT_CONROL));
        return;
    }
    if (!Held().fromStorage) {
        // The holder walks to the target to hand the item over.
        auto* holder = static_cast<CUnit*>(m_match.World().GetObjectById(Held().holder));
        m_play.ResetIdleTimer();
        OrderItemHandOver(m_match, *holder, Held().index, *target);
        return EndHold();
    }
    if (!target->IsUnit()) return EndHold();
    if (const int32_t code = m_play.OrderItemMove(HeldPlace(), {target->id, false, -1}, -1); code > 0) {
        Notice(GetMessageText(code));
        return EndHold();
    }
    EndHold();
    m_play.SetInputMode(MODE_UI_ONLY);
}

int CPlayMainPanel::ConfirmSkillTarget(const platform::Vec3& point, int32_t targetId) {
    CUnit* caster = ShownUnit();
    CSkillInstance* skillToCast = m_pendingSkill;
    const int32_t answer =
        caster && skillToCast ? OrderCast(m_match, *caster, *skillToCast, point, targetId) : kCastNotTaken;
    if (answer > 0) {
        // The skill still waits for a target the player may give it.
        Notice(GetMessageText(answer));
        return 0;
    }
    if (answer == 0) m_play.ResetIdleTimer();
    CancelSkillTarget();
    return answer == 0;
}

void CPlayMainPanel::CancelSkillTarget() {
    m_pendingSkill = nullptr;
    m_pendingIsItem = 0;
    if (m_play.InputMode() == MODE_SKILL_TARGET) m_play.SetInputMode(MODE_NORMAL);
}

void CPlayMainPanel::SkillTargetFrame(CZEMDXInput& input, bool rightReleased) {
    CUnit* caster = ShownUnit();
    if (!caster || !m_pendingSkill || IsDisabled(*caster) || rightReleased || input.KeyPressed(platform::DIK_ESCAPE))
        CancelSkillTarget();
}

void CPlayMainPanel::CombinationFrame(CZEMDXInput& input, bool rightReleased) {
    if (rightReleased || input.KeyPressed(platform::DIK_ESCAPE)) {
        CancelCombination();
        m_pendingSkill = nullptr;
        m_play.SetInputMode(MODE_NORMAL);
        return;
    }
    if (input.KeyPressed(platform::DIK_D)) Combine();
}
