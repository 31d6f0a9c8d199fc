/*
 * Binds a decoration object to its DECORATION record and reads its stats from that record's words.
 * InitFromRecord refuses a record of any other class, then sets the starting hit points and the
 * grid flags.
 */
#include "world/Decoration.h"

#include "world/DecorationData.h"

CDecorationData* CDecoration::DecorationRecord() const { return dynamic_cast<CDecorationData*>(record); }

int CDecoration::InitFromRecord(const platform::Vec3& at, CGameDataRecord* rec, int32_t /*level*/, float yaw,
                                float scale) {
    auto* data = dynamic_cast<CDecorationData*>(rec);
    if (!data || !BindRecord(at, rec, yaw, scale)) return 0;
    hitPoints = GetStat(STAT_MAX_HP);
    if (data->flags & UF_NO_GRID) {
        flags &= ~WO_BLOCKS_GRID;
        flags |= WO_OUT_OF_PICKS;
    }
    if (data->value2 & 0x40) flags |= WO_OFF_GRID;
    return 1;
}

// The record's first value is its armour, the second (decoWord3) its hit points.
float CDecoration::GetStat(int32_t index) {
    CDecorationData* d = DecorationRecord();
    if (!d) return 0;
    // Any index other than 4 and 5 gives 0. So does an object whose record is not a DECORATION
    // record.
    if (index == 4) return BitsFloat(d->decoWord1);
    if (index == 5) return BitsFloat(d->decoWord3);
    return 0;
}
