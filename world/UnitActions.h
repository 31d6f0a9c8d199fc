// The action of a unit's model that each behaviour plays, by its place in
// the model's action list. Unit models are made with their actions in this
// order; a model that lacks one plays its first action (the stand) instead.
// Idle 0 and death 6 are fixed by the data. The others keep the order the
// screens rely on: 1-3 are the showy actions a hero plays between its idles
// at hero select (walk, attack, cast), and 5 is the body lying, which the
// portrait of a dead hero plays.
#pragma once

#include <cstdint>

enum UnitAction : int32_t {
    kActionIdle = 0,
    kActionWalk = 1,
    kActionAttack = 2,
    kActionCast = 3,
    kActionCharge = 4,
    kActionCorpse = 5,
    kActionDeath = 6,
    kActionRevive = 7,
};
