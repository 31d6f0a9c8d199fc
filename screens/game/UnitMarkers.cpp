/*
 * Adapts a world unit to the marker host interface, so that the shared marker code can ask whether
 * the unit is selectable, whether it is the local player's and whether it is on the local team,
 * and can create its effect from the play resources' selection markers. The host lives only for
 * the call to AttachUnitMarker.
 */
#include "screens/game/UnitMarkers.h"

#include "engine/effects/EffectManager.h"
#include "engine/effects/UnitMarker.h"
#include "engine/resource/ResourceManager.h"
#include "screens/game/PlayResources.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {

class CWorldUnitMarker : public IUnitMarkerHost {
public:
    CWorldUnitMarker(CWorldObject& unit, const CWorldObjectManager& world) : m_unit(unit), m_world(world) {}
    bool IsSelectable() const override { return m_unit.IsUnit(); }
    bool IsLocalPlayersUnit() const override { return m_unit.owner == m_world.localSlot; }
    bool IsLocalTeamUnit() const override { return m_unit.team == m_world.localTeam; }
    bool CreateMarkerEffect(int playResource) override {
        // Play-resource ids from kMarkerTeamUnit on map to selectionMarkers in order, so
        // kMarkerTeamUnit + 1 picks entry 1. An id outside the list, or an empty entry, gives
        // false.
        const int index = playResource - kMarkerTeamUnit;
        if (index < 0 || index >= static_cast<int>(g_pPlayResources->selectionMarkers.size())) return false;
        CResource* effect = g_pPlayResources->selectionMarkers[static_cast<size_t>(index)];
        if (!effect) return false;
        // The instance takes a reference of its own.
        effect->AddRef();
        return g_pEffectManager->CreateMarkerEffect(effect, &m_unit) != nullptr;
    }

private:
    CWorldObject& m_unit;
    const CWorldObjectManager& m_world;
};

}  // namespace

int AttachUnitMarker(CWorldObject& unit, const CWorldObjectManager& world) {
    CWorldUnitMarker host(unit, world);
    return AttachUnitMarker(static_cast<IUnitMarkerHost&>(host));
}
