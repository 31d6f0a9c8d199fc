// A game folder's data without a window: a resource manager on the folder's
// packages with a recording device, effects that draw nothing and no sound,
// the world's effect, ribbon and camera services as the client binds them,
// its own message table, and a game data registry. It reports to the report
// its user bound (a tool's main, a test), or to the thread's own: a tool
// reads a failure after the data is gone. The folder must already be written.
#pragma once

#include <memory>
#include <string>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/render/ShaderSet.h"
#include "engine/resource/ResourceManager.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/HeadlessWorldServices.h"
#include "world/GameDataRegistry.h"

class CHeadlessGameData {
public:
    explicit CHeadlessGameData(const std::string& folder);
    CHeadlessGameData(const CHeadlessGameData&) = delete;
    CHeadlessGameData& operator=(const CHeadlessGameData&) = delete;

    // Cached resources of a type (all released: 0).
    size_t Cached(int32_t type) { return manager->Cache(type)->Count(); }

    CBound<CMessageTable> messages;
    platform::CGfxRecordingDevice device;
    CBound<CShaderSet> shaders{&device};
    std::unique_ptr<CBound<CResourceManager>> manager;
    CHeadlessWorldServices world;
    CBound<CGameDataRegistry> registry;
};
