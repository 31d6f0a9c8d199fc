/*
 * Reads, links, releases and checks the kind-specific part of each derived skill kind.
 * SerializeKind reads the fields after ShootInfo in file order. LinkKindResources acquires their
 * effect and sound resources before CheckKind runs, so the check can inspect those resources'
 * types. ReleaseKindResources drops what linking acquired. Check failures go through FailCheck
 * with ERR_DATA, and link failures go through FailKindLink, each tagged with the kind's label.
 */
#include "world/SkillRecordKinds.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"

namespace {

// Builds the shared refused-effect-type message from the kind's label and the skill name. The
// FailCheck result is returned so callers can return it directly as the check's outcome.
int FailRefusedType(const char* label, const std::string& skill) {
    return FailCheck(ERR_DATA, FormatText("%s: %s, 이펙트 타입이 다릅니다.", label, skill));
}

}  // namespace

// The read order is the record's layout: reordering or dropping a read would shift every later
// field.
bool CEffectOtherSelfSkillRecord::SerializeKind(CFileStream& s) {
    s.Serialize(selfWord);
    s.Serialize(selfEffect);
    s.Serialize(otherWord);
    s.Serialize(otherEffect);
    s.Serialize(kindWord);
    return !s.Failed();
}

// The effects are acquired left to right and stop at the first failure, so the other effect is not
// tried once the self effect fails.
int CEffectOtherSelfSkillRecord::LinkKindResources() {
    if (AcquireResource(selfEffect, RES_EFFECT, selfEffectResource) &&
        AcquireResource(otherEffect, RES_EFFECT, otherEffectResource))
        return 1;
    return FailKindLink("EFFECT_OTHERSELF");
}

void CEffectOtherSelfSkillRecord::ReleaseKindResources() {
    DropResource(selfEffectResource);
    DropResource(otherEffectResource);
}

// The refused-type test on both effects comes before the endless test. The endless test checks the
// self effect, then the other effect, and reports the first endless one by its name.
int CEffectOtherSelfSkillRecord::CheckKind() {
    if (EffectHasRefusedType(selfEffectResource) || EffectHasRefusedType(otherEffectResource))
        return FailRefusedType("EFFECT_OTHERSELF", name);
    // Each resource is paired with a pointer to its name field, so the message can name the
    // offending effect.
    for (auto [resource, effectName] : {std::pair{selfEffectResource, &selfEffect}, {otherEffectResource, &otherEffect}})
        if (EffectIsEndless(resource))
            return FailCheck(ERR_DATA,
                             FormatText("EFFECT_OTHERSELF: 무한 방출 이펙트를 사용할 수 없습니다.[%s]", *effectName));
    return 1;
}

bool CEffectAuraSkillRecord::SerializeKind(CFileStream& s) {
    s.Serialize(auraEffect);
    s.Serialize(auraWord);
    s.Serialize(kindWord);
    return !s.Failed();
}

int CEffectAuraSkillRecord::LinkKindResources() {
    return AcquireResource(auraEffect, RES_EFFECT, auraEffectResource) ? 1 : FailKindLink("EFFECT_AURORA_SKILL");
}

void CEffectAuraSkillRecord::ReleaseKindResources() { DropResource(auraEffectResource); }

// The passive flag wins over the active flag. For example, flags 0x30 are checked against 1.5,
// flags 0x10 against 0.5, and flags 0x40 (toggle only) skip the passive-effect check entirely.
int CEffectAuraSkillRecord::CheckKind() {
    if (flags & kFlagPassive) {
        if (!CheckPassiveEffects("패시브 스킬", 1.5f)) return 0;
    } else if (flags & kFlagActive) {
        if (!CheckPassiveEffects("액티브형 패시브 스킬", 0.5f)) return 0;
    }
    return EffectHasRefusedType(auraEffectResource) ? FailRefusedType("EFFECT_AURORA", name) : 1;
}

// The last three words are read through SerializeWords, whose result is this function's result.
bool CDamageAuraSkillRecord::SerializeKind(CFileStream& s) {
    s.Serialize(auraEffect);
    s.Serialize(auraWord);
    s.Serialize(hitEffect);
    return SerializeWords(s, {&hitWord, &kindWord1, &kindWord2});
}

int CDamageAuraSkillRecord::LinkKindResources() {
    if (AcquireResource(auraEffect, RES_EFFECT, auraEffectResource) &&
        AcquireResource(hitEffect, RES_EFFECT, hitEffectResource))
        return 1;
    return FailKindLink("DAMAGE_AURORA_SKILL");
}

void CDamageAuraSkillRecord::ReleaseKindResources() {
    DropResource(auraEffectResource);
    DropResource(hitEffectResource);
}

int CDamageAuraSkillRecord::CheckKind() {
    if (EffectHasRefusedType(auraEffectResource) || EffectHasRefusedType(hitEffectResource))
        return FailRefusedType("DAMAGE_AURORA", name);
    for (auto [resource, effectName] : {std::pair{auraEffectResource, &auraEffect}, {hitEffectResource, &hitEffect}})
        if (EffectIsEndless(resource))
            return FailCheck(ERR_DATA, FormatText("DAMAGE_AURORA: 무한 방출 이펙트를 넣을 수 없습니다.[%s]", *effectName));
    return 1;
}

// Only elements 1 to 4 of kindWord are read here.
bool CDirectAttackSkillRecord::SerializeKind(CFileStream& s) {
    return SerializeWords(s, {&kindWord[1], &kindWord[2], &kindWord[3], &kindWord[4]});
}

// A direct attack needs a shot model from the common ShootInfo; an empty model name fails the
// check.
int CDirectAttackSkillRecord::CheckKind() {
    if (!shootInfo.modelName.empty()) return 1;
    return FailCheck(ERR_DATA, FormatText("DATASKILL_DIRECT_ATTACK_ShootingObject: 없음[%s]", name));
}

// The short-circuit means the return ShootInfo is not read when the words fail.
bool CObjectEffectSkillRecord::SerializeKind(CFileStream& s) {
    return SerializeWords(s, {&kindWord[1], &kindWord[2], &kindWord[3]}) && SerializeVisualRef(returnShootInfo, s);
}

void CObjectEffectSkillRecord::ReleaseKindResources() { ReleaseVisualRef(returnShootInfo); }

// The common kind link runs first. Only then is the return shot linked, and a failure there adds
// this record's name to the error chain.
int CObjectEffectSkillRecord::LinkKind() {
    if (!CSkillRecord::LinkKind()) return 0;
    if (LinkVisualRef(returnShootInfo)) return 1;
    ErrorReport().Chain("OBJECT_EFFECT[%s] - RETURN SHOOT_INFO", name);
    return 0;
}

bool CSkillRecord6::SerializeKind(CFileStream& s) { return SerializeWords(s, {&kindWord1, &kindWord2}); }

bool CTeleportSkillRecord::SerializeKind(CFileStream& s) {
    s.Serialize(departEffect);
    s.Serialize(departWord);
    s.Serialize(arriveEffect);
    SerializeWords(s, {&arriveWord, &kindWord1});
    s.Serialize(departSound);
    s.Serialize(arriveSound);
    s.Serialize(kindWord3);
    s.Serialize(teleportText);
    s.Serialize(kindWord4);
    return !s.Failed();
}

// The two effects and then the two sounds are acquired in order, stopping at the first failure.
int CTeleportSkillRecord::LinkKindResources() {
    if (AcquireResource(departEffect, RES_EFFECT, departEffectResource) &&
        AcquireResource(arriveEffect, RES_EFFECT, arriveEffectResource) &&
        AcquireSound(departSound, departSoundResource) && AcquireSound(arriveSound, arriveSoundResource))
        return 1;
    return FailKindLink("TELEPORT_SKILL");
}

void CTeleportSkillRecord::ReleaseKindResources() {
    for (CResource** r : {&departEffectResource, &arriveEffectResource, &departSoundResource, &arriveSoundResource})
        DropResource(*r);
}

// Teleport checks only for refused types; its effects are not tested for endless emission.
int CTeleportSkillRecord::CheckKind() {
    if (EffectHasRefusedType(departEffectResource) || EffectHasRefusedType(arriveEffectResource))
        return FailRefusedType("TELEPORT", name);
    return 1;
}

bool CReflectionSkillRecord::SerializeKind(CFileStream& s) {
    s.Serialize(reflectionEffect);
    s.Serialize(reflectionWord);
    s.Serialize(auraEffect);
    s.Serialize(auraWord);
    return !s.Failed();
}

// Separate labels let the message tell which effect failed. The aura effect is not tried when the
// reflection effect fails.
int CReflectionSkillRecord::LinkKindResources() {
    if (!AcquireResource(reflectionEffect, RES_EFFECT, reflectionEffectResource))
        return FailKindLink("ReflectionSkill[ReflectionEffect]");
    if (!AcquireResource(auraEffect, RES_EFFECT, auraEffectResource)) return FailKindLink("ReflectionSkill[AuroraEffect]");
    return 1;
}

void CReflectionSkillRecord::ReleaseKindResources() {
    DropResource(reflectionEffectResource);
    DropResource(auraEffectResource);
}

int CReflectionSkillRecord::CheckKind() {
    if (EffectHasRefusedType(reflectionEffectResource) || EffectHasRefusedType(auraEffectResource))
        return FailRefusedType("ReflectionSkill", name);
    // Only the reflection effect is tested for endless emission here.
    if (EffectIsEndless(reflectionEffectResource))
        return FailCheck(ERR_DATA, FormatText("ReflectionSkill[ReflectionEffect]: 무한 방출 이펙트를 사용할 수 없습니다.[%s]",
                                              reflectionEffect));
    return 1;
}
