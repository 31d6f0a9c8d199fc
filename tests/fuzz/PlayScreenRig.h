// The application's services that a play or result screen made on a test
// match reads, bound once for the fuzz process as the application binds them
// for its run: the resource manager (the screens here load no window, so it
// has no folder) and the play resources, empty as before the start-up job
// fills them.
#pragma once

#include "engine/resource/ResourceManager.h"
#include "screens/game/PlayResources.h"

struct PlayScreenRig {
    CBound<CResourceManager> resources;
    CBound<CPlayResources> play;

    static void Bind() { static PlayScreenRig rig; }
};
