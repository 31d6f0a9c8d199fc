/*
 * Reads and writes the game data block and keeps its records. LoadDataBlock resolves the name
 * through the resource manager's file index and passes the stream to ReadDataBlock. ReadDataBlock
 * checks the version, then reads the header, the per-category records, the preload table, the
 * combinations and both item tables into a separate local registry. Only when every section has
 * been read does TakeOver move the contents in, and ResolveReferences then points name and key
 * lists at records. CRecordMap and CEntryTable keep file order in a vector and look-up in a hash
 * index of positions. WriteDataBlock follows the read order, so the two must change together.
 */
#include "world/GameDataRegistry.h"

#include <algorithm>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/resource/ResourceManager.h"
#include "world/BuildingData.h"
#include "world/DecorationData.h"
#include "world/EffectRecord.h"
#include "world/ItemData.h"
#include "world/SkillRecord.h"
#include "world/UnitData.h"

// FindGameRecord checks IsBound before using this slot, so look-ups made before binding return
// null.
CServiceSlot<CGameDataRegistry> g_pGameDataRegistry{"g_pGameDataRegistry"};

// Fields pass through the stream in this fixed order in both directions: code, three texts, five
// values, then text4. Changing the order changes the block format.
bool ItemCatalogueEntry::Serialize(CFileStream& s) {
    s.Serialize(code);
    for (std::string& t : texts) s.Serialize(t);
    for (uint32_t& v : values) s.Serialize(v);
    return s.Serialize(text4);
}

// Unlike the catalogue entry, success here is judged by the stream's failed state after every
// field has been handled.
bool ItemTextEntry::Serialize(CFileStream& s) {
    s.Serialize(code);
    for (std::string& t : texts) s.Serialize(t);
    for (uint32_t& v : values) s.Serialize(v);
    for (uint32_t& v : values2) s.Serialize(v);
    return !s.Failed();
}

template <typename Entry>
bool CEntryTable<Entry>::Serialize(CFileStream& s) {
    // In write mode, count is the table size and gets written; in read mode, the same variable
    // receives the stored count.
    uint32_t count = static_cast<uint32_t>(m_entries.size());
    // CountFits is given the stream and the minimum bytes per entry; a false from it ends the read
    // before any entry is made.
    if (!s.Serialize(count) || !CountFits(s, count, Entry::kMinBytes)) return false;
    if (s.mode() == CFileStream::MODE_WRITE) {
        for (auto& entry : m_entries) entry->Serialize(s);
        return !s.Failed();
    }
    // Read entries go through Insert, so a code already in the table, from this block or an
    // earlier one, is replaced in place and keeps its first position.
    for (uint32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<Entry>();
        if (!entry->Serialize(s)) return false;
        Insert(std::move(entry));
    }
    return true;
}

// Serialize is defined only in this file, so these two entry types are the only ones it is
// instantiated for.
template class CEntryTable<ItemCatalogueEntry>;
template class CEntryTable<ItemTextEntry>;

CGameDataRecord* FindGameRecord(uint32_t category, uint32_t id) {
    return g_pGameDataRegistry.IsBound() ? g_pGameDataRegistry->FindRecord(category, id) : nullptr;
}

// m_order owns the raw pointers and m_index maps an id to its position. Example: inserting ids 5,
// 9, 5 in turn leaves two records, with the second 5 at position 0 where the first one was.
void CRecordMap::Insert(std::unique_ptr<CGameDataRecord> record) {
    const uint32_t id = record->id;
    auto it = m_index.find(id);
    if (it != m_index.end()) {
        // Nothing points to the earlier record yet: references are resolved after the block.
        delete m_order[it->second];
        m_order[it->second] = record.release();
        return;
    }
    m_index.emplace(id, m_order.size());
    m_order.push_back(record.release());
}

CGameDataRecord* CRecordMap::Find(uint32_t id) const {
    auto it = m_index.find(id);
    return it == m_index.end() ? nullptr : m_order[it->second];
}

// Ownership moves to the returned unique_ptrs; clearing the vector afterwards keeps Clear and the
// destructor from deleting the records again.
std::vector<std::unique_ptr<CGameDataRecord>> CRecordMap::TakeAll() {
    std::vector<std::unique_ptr<CGameDataRecord>> records;
    for (CGameDataRecord* record : m_order) records.emplace_back(record);
    m_order.clear();
    m_index.clear();
    return records;
}

// Pointers handed out by Find, and references resolved to these records, dangle after this.
void CRecordMap::Clear() {
    for (CGameDataRecord* record : m_order) delete record;
    m_order.clear();
    m_index.clear();
}

CGameDataRegistry::~CGameDataRegistry() { Clear(); }

// headerTexts and the inventory table pointer are not reset here.
void CGameDataRegistry::Clear() {
    for (CRecordMap& map : m_records) map.Clear();
    m_combinations.clear();
    m_catalogue.Clear();
    m_itemTexts.Clear();
    blockValue = 0;
    fileName.clear();
}

// A null name is treated as empty. ResolvePath may return a package path with the entry's offset
// and size; an empty result falls back to the name as a loose file, with offset and size still 0.
int CGameDataRegistry::LoadDataBlock(const char* name) {
    const char* fileNameIn = name ? name : "";
    uint32_t offset = 0, size = 0;
    std::string_view path = g_pResourceManager->FileIndex().ResolvePath(fileNameIn, &offset, &size);
    if (path.empty()) path = fileNameIn;
    CFileStream s;
    if (!s.OpenReadBuffered(path.data(), offset, size)) return 0;
    const int result = ReadDataBlock(s, FileNamePart(fileNameIn));
    // fileName changes only on success, so a failed load keeps the name of the block currently
    // held.
    if (result) fileName = FileNamePart(fileNameIn);
    return result;
}

int CGameDataRegistry::ReadDataBlock(CFileStream& s, const std::string& name) {
    // Error texts use the file-name part of the stream's path when no name is given.
    const std::string blockName = name.empty() ? FileNamePart(s.path()) : name;
    float version = 0;
    if (!s.ReadFloat(version)) return 0;
    // An exact float comparison: any version other than kVersion, however close, is refused before
    // anything else is read.
    if (version != kVersion) {
        ErrorReport().SetError(ERR_FILE_VERSION, GetMessageText(MSG_ERROR_FILE_VERSION), blockName);
        return 0;
    }
    // Read into a registry of its own, so that a damaged block leaves nothing behind.
    CGameDataRegistry loaded;
    // fail keeps the error text already set by the failing step and chains the category label and
    // record name, then the block name, each on a new line after "<-". Example: a broken record
    // named X in block B gives the earlier text, then "<- label : X", then "<- B". It always
    // returns 0.
    auto fail = [&](const char* label, const std::string& recordName) {
        std::string text = ErrorReport().Text();
        if (label) text += FormatText("\n<- %s : %s", label, recordName);
        ErrorReport().Set(ERR_DATA, text + "\n<- " + blockName);
        return 0;
    };
    // blockValue and the five header texts are checked once, through s.Failed(), after all of them
    // have been read.
    s.Serialize(loaded.blockValue);
    for (std::string& header : loaded.headerTexts) s.Serialize(header);
    if (s.Failed()) return fail(nullptr, "");
    // Categories are read in index order, each as a u32 count followed by that many records;
    // WriteDataBlock writes them in the same order.
    for (uint32_t category = 0; category < CAT_COUNT; ++category) {
        uint32_t count = 0;
        if (!s.Serialize(count) || !CountFits(s, count, 4)) return fail(CategoryLabel(category), "");
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = 0;
            // Only SKILL and EFFECT records carry a u32 kind before their body. The kind picks the
            // class CreateRecord builds; other categories keep kind 0.
            if ((category == CAT_SKILL || category == CAT_EFFECT) && !s.Serialize(kind))
                return fail(CategoryLabel(category), "");
            std::unique_ptr<CGameDataRecord> record = CreateRecord(category, kind);
            // EFFECT kinds are range-checked against kKindCount in addition to the null check.
            // Both cases set a "label kind N" error first, and fail chains onto that text.
            if (!record || (category == CAT_EFFECT && kind >= CEffectRecord::kKindCount)) {
                ErrorReport().SetError(ERR_DATA, "%s kind %u", CategoryLabel(category), kind);
                return fail(CategoryLabel(category), "");
            }
            if (!record->Serialize(s) || s.Failed()) return fail(CategoryLabel(category), record->name);
            // Insert replaces a record whose id repeats within the block.
            loaded.m_records[category].Insert(std::move(record));
        }
    }
    // The preload table is read into the local registry; TakeOver later copies only its names.
    if (!loaded.m_preload.Serialize(s)) return fail(nullptr, "");

    uint32_t count = 0;
    // Each combination needs at least 16 bytes: result key, member count, value and extra key,
    // four u32s.
    if (!s.Serialize(count) || !CountFits(s, count, 16)) return fail(nullptr, "");
    for (uint32_t i = 0; i < count; ++i) {
        auto combination = std::make_unique<ItemCombination>();
        uint32_t members = 0;
        if (!s.Serialize(combination->resultKey) || !s.Serialize(members) || !CountFits(s, members, 4))
            return fail(nullptr, "");
        // memberKeys keep the keys as stored; ResolveReferences turns them into records after the
        // takeover.
        combination->memberKeys.assign(members, 0);
        for (uint32_t& key : combination->memberKeys) s.Serialize(key);
        s.Serialize(combination->value);
        s.Serialize(combination->extraKey);
        if (s.Failed()) return fail(nullptr, "");
        loaded.m_combinations.push_back(std::move(combination));
    }
    if (!loaded.m_catalogue.Serialize(s) || !loaded.m_itemTexts.Serialize(s)) return fail(nullptr, "");
    // This is reached only when every section has been read. The local registry's destructor then
    // frees whatever TakeOver did not move.
    TakeOver(loaded);
    return 1;
}

// Records, combinations and entries are merged into what this registry already holds, replacing
// those with the same id or code, while blockValue and headerTexts are overwritten. References are
// resolved last over the whole merged registry, so records from an earlier load and new ones can
// point to each other.
void CGameDataRegistry::TakeOver(CGameDataRegistry& loaded) {
    blockValue = loaded.blockValue;
    headerTexts = loaded.headerTexts;
    for (uint32_t category = 0; category < CAT_COUNT; ++category)
        for (auto& record : loaded.m_records[category].TakeAll()) m_records[category].Insert(std::move(record));
    // The current preload table is released before the loaded names replace its names.
    m_preload.Release();
    m_preload.names = loaded.m_preload.names;
    for (auto& combination : loaded.m_combinations) m_combinations.push_back(std::move(combination));
    // This removes the moved-from null pointers, so the local registry's destructor finds none.
    loaded.m_combinations.clear();
    for (auto& entry : loaded.m_catalogue.TakeAll()) m_catalogue.Insert(std::move(entry));
    for (auto& entry : loaded.m_itemTexts.TakeAll()) m_itemTexts.Insert(std::move(entry));
    ResolveReferences();
}

void CGameDataRegistry::ResolveReferences() {
    // Units and buildings are both cast to CCombatData for their skill lists. Names are matched by
    // NameHash; a name with no SKILL record leaves a null.
    for (uint32_t category : {CAT_UNIT, CAT_BUILDING}) {
        for (CGameDataRecord* record : m_records[category].Records())
            for (RecordName& entry : static_cast<CCombatData*>(record)->skills)
                entry.record = FindRecord(CAT_SKILL, NameHash(entry.name));
    }
    for (CGameDataRecord* record : m_records[CAT_SKILL].Records()) {
        for (RecordName& entry : static_cast<CSkillRecord*>(record)->effects)
            entry.record = FindRecord(CAT_EFFECT, NameHash(entry.name));
    }
    for (CGameDataRecord* record : m_records[CAT_ITEM].Records()) {
        auto* item = static_cast<CItemData*>(record);
        // An empty useSkill gives null without being hashed.
        item->useSkillRecord = item->useSkill.empty() ? nullptr : FindRecord(CAT_SKILL, NameHash(item->useSkill));
        for (RecordKey& entry : item->linkedItems) entry.record = FindRecord(CAT_ITEM, entry.key);
    }
    for (CGameDataRecord* record : m_records[CAT_EFFECT].Records()) {
        // Only effects of the class with children have a child list, and dynamic_cast picks them
        // out.
        if (auto* parent = dynamic_cast<CEffectRecordWithChildren*>(record))
            for (RecordKey& child : parent->children) child.record = FindRecord(CAT_EFFECT, child.key);
    }
    // A member missing from the ITEM map is left out of the members and the key.
    for (auto& combination : m_combinations) {
        auto item = [this](uint32_t key) { return FindRecord(CAT_ITEM, key); };
        combination->resultItem = item(combination->resultKey);
        combination->extraItem = item(combination->extraKey);
        combination->members.clear();
        for (uint32_t key : combination->memberKeys)
            if (CGameDataRecord* member = item(key)) combination->members.push_back(member);
        // The key is rebuilt from the resolved members' names, not from the stored keys.
        combination->key = CombinationKey(combination->members);
    }
}

// The stream is closed after writing, whatever the result.
int CGameDataRegistry::SaveDataBlock(const char* name) {
    CFileStream s;
    if (!s.OpenWrite(name)) return 0;
    const int result = WriteDataBlock(s);
    s.Close();
    return result;
}

int CGameDataRegistry::WriteDataBlock(CFileStream& s) {
    float version = kVersion;
    s.Serialize(version);
    s.Serialize(blockValue);
    for (std::string& header : headerTexts) s.Serialize(header);
    for (CRecordMap& map : m_records) {
        uint32_t count = static_cast<uint32_t>(map.Size());
        s.Serialize(count);
        for (CGameDataRecord* record : map.Records()) record->Serialize(s);
    }
    m_preload.Serialize(s);
    uint32_t count = static_cast<uint32_t>(m_combinations.size());
    s.Serialize(count);
    // keyOf prefers the resolved record's id and falls back to the stored key when the item was
    // not found, so an unresolved result or extra item is written back unchanged.
    auto keyOf = [](const CGameDataRecord* record, uint32_t stored) { return record ? record->id : stored; };
    for (auto& c : m_combinations) {
        uint32_t result = keyOf(c->resultItem, c->resultKey);
        // The stored keys when the block was read (a missing member keeps its
        // key there), else the members' ids.
        std::vector<uint32_t> keys = c->memberKeys;
        if (keys.empty())
            for (const CGameDataRecord* m : c->members) keys.push_back(m->id);
        uint32_t members = static_cast<uint32_t>(keys.size());
        s.Serialize(result);
        s.Serialize(members);
        for (uint32_t& key : keys) s.Serialize(key);
        uint32_t extra = keyOf(c->extraItem, c->extraKey);
        s.Serialize(c->value);
        s.Serialize(extra);
    }
    m_catalogue.Serialize(s);
    m_itemTexts.Serialize(s);
    // The individual Serialize results are ignored; only the stream's final failed state decides
    // the return value.
    return s.Failed() ? 0 : 1;
}

// Categories outside 0..CAT_COUNT-1 give null instead of indexing past the array.
CGameDataRecord* CGameDataRegistry::FindRecord(uint32_t category, uint32_t id) const {
    return category < CAT_COUNT ? m_records[category].Find(id) : nullptr;
}

// This is a linear scan in insertion order; if two combinations share a key, the first one wins.
const ItemCombination* CGameDataRegistry::FindCombination(uint32_t key) const {
    for (const auto& c : m_combinations)
        if (c->key == key) return c.get();
    return nullptr;
}

// A null member counts as linked. Example: with member A linked and member B not, the combination
// is skipped and its items are not linked in this call.
int CGameDataRegistry::LinkCombinations() {
    for (auto& c : m_combinations) {
        const bool allLinked = std::all_of(c->members.begin(), c->members.end(),
                                           [](const CGameDataRecord* m) { return !m || m->linked; });
        if (!allLinked) continue;
        if (c->resultItem && !c->resultItem->Link()) return 0;
        if (c->extraItem && !c->extraItem->Link()) return 0;
    }
    return 1;
}

// Only items that are already linked are released, for every combination, whatever the state of
// its members.
void CGameDataRegistry::ReleaseCombinations() {
    for (auto& c : m_combinations) {
        if (c->resultItem && c->resultItem->linked) c->resultItem->ReleaseResources();
        if (c->extraItem && c->extraItem->linked) c->extraItem->ReleaseResources();
    }
}

void CGameDataRegistry::ReleaseAllResources() {
    for (CRecordMap& map : m_records)
        for (CGameDataRecord* record : map.Records()) record->ReleaseResources();
}

const ItemTextEntry* CGameDataRegistry::FindTextEntry(uint32_t code) const { return m_itemTexts.Find(code); }

const ItemCatalogueEntry* CGameDataRegistry::FindItemRecord(uint32_t itemCode) const {
    // Integer division drops the last two decimal digits: item code 12345 looks up catalogue code
    // 123.
    return m_catalogue.Find(itemCode / 100u);
}

const ItemCatalogueEntry* CGameDataRegistry::GetInventorySlotItem(uint32_t row, uint32_t column) const {
    // Column bounds come from row 0, so every row is taken to be that wide.
    if (!m_inventory || row >= m_inventory->size() || column >= (*m_inventory)[0].size()) return nullptr;
    return FindItemRecord((*m_inventory)[row][column].cardId);
}

// Every UNIT record's unitText2 is hashed on each call; the first match returns 1.
int CGameDataRegistry::IsNamedByUnit(const CGameDataRecord* record) const {
    if (!record) return 0;
    for (const CGameDataRecord* unit : m_records[CAT_UNIT].Records())
        if (NameHash(static_cast<const CUnitData*>(unit)->unitText2) == record->id) return 1;
    return 0;
}

// kind matters only for SKILL and EFFECT; the other categories ignore it.
std::unique_ptr<CGameDataRecord> CGameDataRegistry::CreateRecord(uint32_t category, uint32_t kind) {
    switch (category) {
        case CAT_UNIT: return std::make_unique<CUnitData>();
        case CAT_BUILDING: return std::make_unique<CBuildingData>();
        case CAT_DECORATION: return std::make_unique<CDecorationData>();
        case CAT_ITEM: return std::make_unique<CItemData>();
        case CAT_SKILL: return CreateSkillRecord(kind);
        case CAT_EFFECT: return CreateEffectRecord(kind);
        default: return nullptr;
    }
}

// Sorting first makes the key independent of member order. Example: members named B and A, in
// either order, both hash "AB".
uint32_t CGameDataRegistry::CombinationKey(const std::vector<CGameDataRecord*>& members) {
    std::vector<std::string> names;
    for (const CGameDataRecord* m : members)
        if (m) names.push_back(m->name);
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& n : names) joined += n;
    return NameHash(joined);
}

// A null record or one with an out-of-range category is dropped. A record with id 0 gets the
// NameHash of its name.
void CGameDataRegistry::AddRecord(std::unique_ptr<CGameDataRecord> record) {
    if (!record || record->category >= CAT_COUNT) return;
    if (record->id == 0) record->id = NameHash(record->name);
    const uint32_t category = record->category;
    m_records[category].Insert(std::move(record));
}

// Null members are removed before the key is computed, the same as ResolveReferences, which keeps
// only members it finds.
void CGameDataRegistry::AddCombination(std::unique_ptr<ItemCombination> combination) {
    combination->members.erase(std::remove(combination->members.begin(), combination->members.end(), nullptr),
                               combination->members.end());
    combination->key = CombinationKey(combination->members);
    m_combinations.push_back(std::move(combination));
}
