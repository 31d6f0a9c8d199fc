// The application-lifetime services a world shows itself through, made and
// bound as the client's application makes them, for a composition without a
// window (the harness, the tools, the tests' matches): the camera registry,
// the effect manager and the ribbon manager. With no device they draw
// nothing, so the world runs the client's path at little cost.
#pragma once

#include "engine/effects/EffectManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/render/CameraRegistry.h"

struct CHeadlessWorldServices {
    CBound<CCameraRegistry> cameras{nullptr};
    CBound<CEffectManager> effects;
    CBound<CRibbonManager> ribbons;
};
