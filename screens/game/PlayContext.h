#pragma once

#include <cstdint>

#include "platform/Math.h"

class CCamera;
class CMatch;
class CScriptManager;
class CZEMGauss;
class IWorldGround;

// What the application lends the play screen: the match it presents (which
// it cannot play without), the loaded map's ground, the mission scripts and
// the match camera.
struct PlayContext {
    CMatch* match = nullptr;
    IWorldGround* ground = nullptr;
    CScriptManager* scripts = nullptr;
    CCamera* camera = nullptr;
    // The glow the scene is drawn through (null or not created: straight to
    // the back buffer) and the scene light's direction.
    CZEMGauss* glow = nullptr;
    platform::Vec3 lightDirection{-0.5f, -0.5f, 0.5f};
    uint32_t colorBits = 32;
};
