/*
 * Attaches a resource's effects to a slot of a unit through the effect manager, and releases a
 * kept effect only while the unit's extra-effect list still holds it.
 */
#include "world/UnitVisuals.h"

#include <algorithm>

#include "engine/effects/EffectManager.h"
#include "world/WorldObject.h"

void ShowOnUnit(CWorldObject& unit, int slot, CResource* resource, CEffectInstance** handle,
                CEffectInstance** handle2) {
    if (!resource || (handle && *handle)) return;
    g_pEffectManager->AttachEffectsToUnit(&unit, slot, resource, handle, handle2);
}

void ReleaseUnitVisual(CWorldObject* holder, CEffectInstance*& handle) {
    CEffectInstance* kept = handle;
    // Emptied before any check, so the caller's handle ends null on every path.
    handle = nullptr;
    if (!kept || !holder) return;
    auto& shown = holder->ExtraEffects();
    auto it = std::find(shown.begin(), shown.end(), kept);
    if (it == shown.end()) return;
    shown.erase(it);
    g_pEffectManager->ReleaseEffect(kept);
}
