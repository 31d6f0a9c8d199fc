// What units and buildings share: the stat block, two placement vectors, a
// second model, the shared words, the skill list and the shot (ShootInfo).
#pragma once

#include "world/GameDataRecord.h"
#include "world/VisualRef.h"

class CCombatData : public CGameDataRecord {
public:
    CCombatData(uint32_t category, uint32_t flags);

    std::string model2;
    CResource* model2Resource = nullptr;
    std::array<uint32_t, 3> vecA{}, vecB{};
    StatBlock baseStats{};
    // word[1]..word[12] as both categories name them; word[9] and word[10] are
    // hitRow and hitColumn and live in the base record.
    std::array<uint32_t, 13> word{};
    std::vector<RecordName> skills;
    VisualRef shootInfo;

    // The area range of the record's shot: around where a plain shot lands,
    // the objects within it take the splash hit. It is the record's own
    // value, word 2, which no other rule reads and which both categories
    // store as 0 unless their data gives it; so a shot whose data gives no
    // range strikes only its target, and data written before keeps doing so.
    // A shot carries no range of its own (neither its launch nor its shot
    // information block names one), so the record's range is the shot's.
    float ShotAreaRange() const { return BitsFloat(word[2]); }
    // The record's target filter: flags A and flags B that rule an object out.
    uint32_t TargetFilterA() const { return word[11]; }
    uint32_t TargetFilterB() const { return word[12]; }

    // Looks every skill name up in the SKILL map; 10003 with the first missing name.
    int Check() override;

protected:
    // Own resources, the visual block, the check, then every skill.
    int LinkBody() override;
    void ReleaseBody() override;
    // The resources of the category before the visual block and the check.
    virtual int LinkOwnResources();
    virtual void ReleaseOwnResources() {}
};
