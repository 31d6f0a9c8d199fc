// Which world objects the player has selected, which ones are candidates
// under the cursor or in the drag rectangle, and which one is in focus. The
// input modes fill the candidates, Commit turns them into the selection, and
// the dispatcher and the HUD read and prune it. The few small helpers every
// part of the play screen uses sit here too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "world/GameMode.h"

class CCamera;
class CPlayerSlot;
class CWorldObject;
class CWorldObjectManager;

// A drag rectangle in screen pixels; one of zero size is a click.
struct PickRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CSelectionSet {
public:
    static constexpr size_t kMaxSelected = 12;

    // The selection among the objects of one world.
    explicit CSelectionSet(CWorldObjectManager* world) : m_world(world) {}

    // 0 when there were no candidates, else 1. A replay and an
    // observer select only the lead.
    int Commit(bool additive, GameMode gameMode);
    // The candidates become the selectable objects the rectangle overlaps on
    // the camera's screen, or, for a click, those the pick ray through the
    // point hits.
    void PickObjects(const PickRect& rect, CCamera& camera);
    // Hides the ring of every listed object and empties the list.
    void ClearList(std::vector<int32_t>& list);
    bool Contains(int32_t index) const;
    // Out of both lists; the focus goes when it was this object.
    void RemoveObject(int32_t index);
    // Drops every id whose object is gone, dead or without a model.
    void Prune();
    // Once a frame: the rings of the selected objects, full size and green,
    // and the hover rings of the candidates; localTeam decides the colours.
    void UpdateRings(bool show, int32_t localTeam);
    // The outline of the drag rectangle while start and end differ.
    void DrawDragRectangle() const;

    PickRect dragRect;
    std::vector<int32_t> selected;
    std::vector<int32_t> candidates;
    int32_t focus = -1;

private:
    CWorldObject* Find(int32_t index) const;

    CWorldObjectManager* m_world;
    // The objects whose rings the last ring update showed.
    std::vector<int32_t> m_ringed;
};

// Higher first: the local player's own objects, then by kind.
int SelectionPriority(CWorldObject& object);
// Stable: ties keep their order.
void SortByPriority(CWorldObjectManager& world, std::vector<int32_t>& list);
// A half-size ring in the colour of the relation: green for an own object,
// yellow for another of the own side (or the friendly neutrals), red otherwise.
void SetHoverRing(CWorldObject& object, int32_t localTeam);
// The colour of the drag rectangle.
constexpr uint32_t kSelectionColour = 0xFF00FF00u;
