/*
 * Sets up a windowless resource manager on the folder: it loads the folder's package list, binds
 * the recording device, loads shaders through a recording effect loader, registers the game
 * resources and reports no sound device.
 */
#include "tools/HeadlessGameData.h"

#include "engine/effects/GameResources.h"
#include "tools/RecordingEffect.h"

CHeadlessGameData::CHeadlessGameData(const std::string& folder) {
    manager = std::make_unique<CBound<CResourceManager>>(folder);
    manager->FileIndex().LoadPackageList("PACKAGELIST.DRL");
    manager->SetDevice(&device);
    shaders.SetEffectLoader(RecordingEffectLoader(nullptr));
    shaders.LoadShaders(1);
    RegisterGameResources(*manager, &shaders);
    manager->SetSoundDeviceCheck([] { return false; });
}
