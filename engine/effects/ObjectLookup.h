// Finds a scene object by its id. The engine's effects name the objects they
// join by id and look them up every frame, so an object that is destroyed can
// never be reached through a stale pointer. Each effect carries the lookup of
// the world it was made in: two worlds in one process never see each other's
// objects.
#pragma once

#include <cstdint>

class CSceneObject;

class IObjectLookup {
public:
    virtual ~IObjectLookup() = default;
    // Null when no live object has the id.
    virtual CSceneObject* FindObject(int32_t id) = 0;
};
