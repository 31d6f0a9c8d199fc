/*
 * Holds the map's named areas through unique pointers, so the pointers that Add, Find and TeamArea
 * hand out stay valid as the list grows, until Clear or a read replaces them. Serialize reads or
 * writes one map section by the stream's mode. After a read, the twelve team slots are bound by
 * looking up their names.
 */
#include "world/MapAreaSet.h"

#include <cstdio>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileStream.h"
#include "platform/NameHash.h"


void CMapAreaSet::Clear() {
    m_areas.clear();
    m_values.clear();
    for (CNamedArea*& area : m_teamAreas) area = nullptr;
}

CNamedArea* CMapAreaSet::Add(const platform::Vec3& centre, const std::string& name, float width, float depth) {
    auto area = std::make_unique<CNamedArea>();
    area->Set(centre, name, width, depth);
    m_areas.push_back(std::move(area));
    return m_areas.back().get();
}

// This is a linear search. When two areas share a name hash, the first one added wins.
CNamedArea* CMapAreaSet::Find(uint32_t hash) const {
    for (const auto& area : m_areas)
        if (area->nameHash == hash) return area.get();
    return nullptr;
}

// Slot i gets the area named "Team" followed by i+1, so slot 0 is "Team1" and slot 11 is "Team12".
// A name the map lacks leaves its slot null.
void CMapAreaSet::BindTeamAreas() {
    char name[16];
    for (int32_t i = 0; i < kTeamAreas; ++i) {
        std::snprintf(name, sizeof(name), "Team%d", i + 1);
        m_teamAreas[i] = Find(platform::NameHash(name));
    }
}

// out may be null, which only tests whether the area exists. heroIds points into the area itself.
bool CMapAreaSet::FindArea(uint32_t hash, MapAreaView* out) {
    CNamedArea* area = Find(hash);
    if (!area) return false;
    if (out) {
        out->centre = area->centre;
        out->width = area->width;
        out->depth = area->depth;
        out->radius = area->radius;
        out->heroIds = &area->heroIds;
    }
    return true;
}

int CMapAreaSet::Serialize(CFileStream& stream) {
    const bool reading = stream.mode() == CFileStream::MODE_READ;
    // An error already reported is kept unless the stream itself failed. "Area" is then added as
    // context and 0 is returned.
    auto fail = [&]() {
        if (ErrorReport().GetCode() == 0 || stream.Failed()) ErrorReport().SetError(ERR_DATA, "%s", stream.path());
        ErrorReport().Chain("%s", "Area");
        return 0;
    };
    uint32_t count = static_cast<uint32_t>(m_areas.size());
    if (!stream.Serialize(count)) return fail();
    if (reading) {
        // Reading first drops the current areas and team slots. The count is checked against the
        // bytes left, so with 100 bytes left any count above 4 fails before an area is made.
        Clear();
        // Name length, centre, width and depth: at least 24 bytes an area.
        if (count > stream.Remaining() / 24) return fail();
        for (uint32_t i = 0; i < count; ++i) {
            std::string name;
            platform::Vec3 centre;
            float width = 0, depth = 0;
            stream.Serialize(name);
            stream.Serialize(centre.x);
            stream.Serialize(centre.y);
            stream.Serialize(centre.z);
            stream.Serialize(width);
            if (!stream.Serialize(depth)) return fail();
            Add(centre, name, width, depth);
        }
    } else {
        for (const auto& area : m_areas) {
            std::string name = area->name;
            stream.Serialize(name);
            stream.Serialize(area->centre.x);
            stream.Serialize(area->centre.y);
            stream.Serialize(area->centre.z);
            stream.Serialize(area->width);
            stream.Serialize(area->depth);
        }
    }
    uint32_t values = static_cast<uint32_t>(m_values.size());
    if (!stream.Serialize(values)) return fail();
    if (reading) {
        // Each value takes 4 bytes, so a count larger than a quarter of the remaining bytes is
        // rejected before the vector is sized. The loop below then reads or writes the values in
        // place.
        if (values > stream.Remaining() / 4) return fail();
        m_values.assign(values, 0);
    }
    for (uint32_t& v : m_values) stream.Serialize(v);
    if (stream.Failed()) return fail();
    // Team slots are rebound only after a read, because a write leaves the areas as they are.
    if (reading) BindTeamAreas();
    return 1;
}
