// The aura under a hero or a summoned unit: the play resources' light,
// darkness or own-player effect, by whose the unit is as the local player
// sees it. The effect manager runs it and the unit holds it.
#pragma once

class CWorldObject;
class CWorldObjectManager;

// 1 when the unit took its marker.
int AttachUnitMarker(CWorldObject& unit, const CWorldObjectManager& world);
