/*
 * Holds the parts every effect kind shares. It looks up the record's parameters for the current
 * level, derives the duration and kind from them, and shows or removes the record's start and end
 * visuals on the target.
 */
#include "world/UnitEffect.h"

#include "world/EffectRecord.h"
#include "world/UnitVisuals.h"
#include "world/WorldObject.h"

const CEffectParam* CUnitEffect::LevelParam() const {
    // Levels count from 1, so level 1 reads params[0]. Level 0, or a level past the list, gives
    // null, and through Duration a duration of 0.
    if (!record || level < 1 || static_cast<size_t>(level) > record->params.size()) return nullptr;
    return record->params[static_cast<size_t>(level - 1)].get();
}

float CUnitEffect::Duration() const {
    const CEffectParam* p = LevelParam();
    return p ? p->duration : 0.0f;
}

uint32_t CUnitEffect::Kind() const { return record ? record->kind : 0; }

int CUnitEffect::Update(float dt) {
    // Once elapsed is kEnded it is no longer advanced, so the equality test on the next line still
    // sees the marker.
    if (elapsed != kEnded) elapsed += dt;
    if (elapsed == kEnded) return 0;
    float duration = Duration();
    // A missing or non-positive duration keeps the effect running. With duration 5, the effect
    // ends on the update where elapsed reaches 5.
    return duration <= 0 || elapsed < duration ? 1 : 0;
}

void CUnitEffect::ShowStartVisual() {
    if (target && record) ShowOnUnit(*target, static_cast<int>(record->startWord), record->startEffectResource, &startVisual, &startVisual2);
}

void CUnitEffect::FlashStartVisual() {
    if (target && record) ShowOnUnit(*target, static_cast<int>(record->startWord), record->startEffectResource, nullptr);
}

void CUnitEffect::PlayEndVisual() {
    if (target && record) ShowOnUnit(*target, static_cast<int>(record->effectWord4), record->endEffectResource, nullptr);
}

void CUnitEffect::FinishVisuals(bool playEnd) {
    // Both kept visuals are released before the end visual plays, whether or not it plays.
    ReleaseUnitVisual(target, startVisual);
    ReleaseUnitVisual(target, startVisual2);
    if (playEnd) PlayEndVisual();
}
