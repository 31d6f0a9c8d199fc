/*
 * Implements the world's object lookup by passing each id to the world object manager's id table.
 */
#include "world/WorldObjectLookup.h"

#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

CWorldObjectLookup::CWorldObjectLookup(CWorldObjectManager& world) : m_world(world) {}

CWorldObjectLookup::~CWorldObjectLookup() = default;

CSceneObject* CWorldObjectLookup::FindObject(int32_t id) { return m_world.GetObjectById(id); }
