#include "world/WorldObjectLookup.h"

#include "world/BoundServices.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

CWorldObjectLookup::CWorldObjectLookup() = default;

CWorldObjectLookup::~CWorldObjectLookup() = default;

CSceneObject* CWorldObjectLookup::FindObject(int32_t id) { return BoundWorld().GetObjectById(id); }
