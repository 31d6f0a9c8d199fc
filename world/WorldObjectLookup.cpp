#include "world/WorldObjectLookup.h"

#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

CWorldObjectLookup::CWorldObjectLookup() = default;

CWorldObjectLookup::~CWorldObjectLookup() = default;

CSceneObject* CWorldObjectLookup::FindObject(int32_t id) {
    return g_pWorldObjectManager ? g_pWorldObjectManager->GetObjectById(id) : nullptr;
}
