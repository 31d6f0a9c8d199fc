// The world's objects in their update order. The list's entries come from a
// pool of the list's own, side by side in the order the objects came, so
// that the walks over every object (the update, the match checksum) do not
// wait on scattered memory for each next entry.
#pragma once

#include <list>
#include <memory_resource>

class CWorldObject;

using CWorldObjectList = std::pmr::list<CWorldObject*>;
