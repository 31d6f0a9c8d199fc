// An ITEM record (category 3): an item with its use skill, stat bonuses and
// the items that share its cool-down.
//
// What each word of the record means, settled once for the whole client (the
// unit, the shop, the tooltips, the panel and the item rules read them only
// through the accessors below):
//   kind       the grade 0..4 (the colour of the name). Grade 0 is a
//              consumable: a use takes a charge, copies stack and the count
//              badge shows; any other grade is used without a charge and,
//              once in use, stays in use until something ends it.
//   flags      the type mask; bit 0 keeps the item out of the own shop list.
//   value2     the type value: the state flags of the item lying on the ground.
//   itemWord1  the price in gold.
//   itemWord2  the hero level the item asks for (0 and 1: none).
//   itemWord3  the charges of a new item, the most one stack holds (1 by default).
//   itemWord4  non-zero: the item goes into one of the two special slots.
//   itemWord5  non-zero: a failed combination takes the item.
//   itemWord6  the shop's restock time, float seconds (0: always ready).
//   itemWord7  the slot of the unit's model that a use attaches the item's effect
//              to (-1 by default: none; 6 follows the unit itself).
#pragma once

#include <bit>

#include "world/GameDataRecord.h"

class CItemData : public CGameDataRecord {
public:
    CItemData() : CGameDataRecord(CAT_ITEM, 8) {}

    int Serialize(CFileStream& stream) override;
    // The model, the use skill, the linked items, the effect's type and the
    // cool-down partner, in that order.
    int Check() override;

    uint32_t Grade() const { return kind; }
    bool IsConsumable() const { return kind == 0; }
    bool StaysInUse() const { return kind != 0; }
    uint32_t Price() const { return itemWord[1]; }
    uint32_t RequiredLevel() const { return itemWord[2]; }
    int32_t StackSize() const { return static_cast<int32_t>(itemWord[3]); }
    bool TakesSpecialSlot() const { return itemWord[4] != 0; }
    bool LostOnFailedCombination() const { return itemWord[5] != 0; }
    float RestockSeconds() const { return std::bit_cast<float>(itemWord6); }
    int32_t EffectSlot() const { return static_cast<int32_t>(itemWord7); }

    std::string itemText2;
    std::string icon;  // texture (type 7)
    CResource* iconResource = nullptr;
    std::array<uint32_t, 6> itemWord{0, 0, 0, 1, 0, 0};  // itemWord[1]..[5]
    std::string useSkill;  // a SKILL record
    CGameDataRecord* useSkillRecord = nullptr;
    std::string effect;  // effect resource (type 1)
    CResource* effectResource = nullptr;
    uint32_t itemWord7 = 0xFFFFFFFFu, itemWord6 = 0;
    StatBlock statsA{};  // stat bonuses
    StatBlock statsB{};  // per stat: 1 applies the bonus to the second stat set
    std::vector<RecordKey> linkedItems;  // the ITEM keys whose cool-down this item shares
    uint32_t cooldownItem = 0;           // key of the cool-down partner; 0 = the item's own

protected:
    int LinkBody() override;
    void ReleaseBody() override;
};
