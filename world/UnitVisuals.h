// The visual effects that skills and unit effects show on a unit while they
// run: attached through the effect manager to a slot of the unit's model,
// kept by a handle when they last until stopped, and taken off again.
#pragma once

class CEffectInstance;
class CResource;
class CWorldObject;

// The effects of a slot of the unit's model on it (slots 1 and 3 also the
// next slot's). An effect that lasts until stopped goes to the empty handles
// given; with a first handle already holding one nothing is attached.
void ShowOnUnit(CWorldObject& unit, int slot, CResource* resource, CEffectInstance** handle,
                CEffectInstance** handle2 = nullptr);
// Takes a kept effect off the unit that shows it and empties the handle; an
// effect the unit has let go already (or a unit gone) only empties it.
void ReleaseUnitVisual(CWorldObject* holder, CEffectInstance*& handle);
