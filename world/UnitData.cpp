/*
 * Reads and writes a unit record's fields in one fixed order through a single Serialize, so the
 * same code both loads and saves a record. LinkOwnResources then binds its model, icon and second
 * model to loaded resources.
 */
#include "world/UnitData.h"

#include "engine/core/FileStream.h"
#include "world/WorldObject.h"

// The record starts in the unit category with word[4] at 30, which holds until a stream overwrites
// it.
CUnitData::CUnitData() : CCombatData(CAT_UNIT, 1) { word[4] = 30; }

int CUnitData::Serialize(CFileStream& s) {
    s.Serialize(unitText2);
    SerializeWords(s, {&flags, &value2});
    s.Serialize(model);
    s.Serialize(icon);
    s.Serialize(unitText3);
    s.Serialize(model2);
    for (auto* v : {&vecA, &vecB, &vecC, &vecD}) SerializeVec(s, *v);
    s.Serialize(unitText4);
    SerializeName(s);
    s.Serialize(text);
    s.Serialize(unitText5);
    SerializeWords(s, {&unitWord1, &unitClass});
    if (s.mode() == CFileStream::MODE_READ) {
        // On read the class bits are cleared before they are set, so bits already in flags cannot
        // survive. For example, unitClass 1 sets UF_CLASS_STR << 1, while a value of 3 or more
        // leaves all three clear.
        flags &= ~UF_CLASS_MASK;
        if (unitClass < 3) flags |= UF_CLASS_STR << unitClass;
    }
    SerializeBlock(s, baseStats);
    SerializeWords(s, {&unitWord2, &unitWord3, &word[1], &word[2], &word[3], &word[6], &unitWord6, &word[4],
                       &unitWord5, &word[5], &word[7], &word[8], &hitRow, &hitColumn, &word[11], &word[12]});
    // A failed stream or skill list returns 0 before the shot visual is read.
    if (s.Failed() || !SerializeNameList(s, skills)) return 0;
    return SerializeVisualRef(shootInfo, s) ? 1 : 0;
}

int CUnitData::LinkOwnResources() {
    // && short-circuits, so a failed model stops the icon and the second model from being
    // acquired.
    return AcquireResource(model, RES_MODEL, modelResource) && AcquireResource(icon, RES_TEXTURE, iconResource) &&
           AcquireResource(model2, RES_MODEL, model2Resource);
}
