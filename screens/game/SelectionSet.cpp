// The selection set and its helpers.
#include "screens/game/SelectionSet.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "net/PlayerSlot.h"
#include "world/WorldObject.h"
#include "world/WorldObjectManager.h"

namespace {
// Hidden, dying, untargetable and similar objects cannot be picked.
constexpr uint32_t kUnpickable = 0x40000160u | 0x00200000u;

// An object can be picked only when it has a model and none of the kUnpickable state bits is set.
bool Pickable(CWorldObject& object) { return !(object.stateFlags & kUnpickable) && object.GetModel(); }

// The screen rectangle the object's box covers; false when it lies behind the eye.
bool ScreenBounds(const CWorldObject& object, const platform::Matrix& viewProjection, float width, float height,
                  float* left, float* top, float* right, float* bottom) {
    *left = *top = 1e30f;
    *right = *bottom = -1e30f;
    // Every outer-box corner is projected. One corner whose clip w is not above zero rejects the
    // whole object, and because the test is negated a NaN w does too.
    for (const platform::Vec3& corner : object.bounds.outerBox) {
        const platform::Vec4 clip = platform::Vec3Transform(corner, viewProjection);
        if (!(clip.w > 0.0f)) return false;
        // Normalised x from -1 to 1 maps to 0..width, and y is flipped so the top of the screen is
        // 0. With a width of 800 and a height of 600, x/w = 0 gives 400 and y/w = 1 gives 0.
        const float x = (clip.x / clip.w + 1.0f) * 0.5f * width;
        const float y = (1.0f - clip.y / clip.w) * 0.5f * height;
        *left = std::min(*left, x);
        *right = std::max(*right, x);
        *top = std::min(*top, y);
        *bottom = std::max(*bottom, y);
    }
    return true;
}

// A ring shows under a living object that is drawn (a summon's master decides for it).
bool RingShows(CWorldObject& o) {
    return o.GetModel() && !(o.stateFlags & STATE_NO_RING) && o.hitPoints > 0.0f && o.IsVisible();
}

bool Controllable(CWorldObject* o) { return o && o->IsLocalPlayerUnit(); }
}  // namespace

// The lists hold ids, not pointers, so every use looks the object up again; an object that is gone
// yields null.
CWorldObject* CSelectionSet::Find(int32_t index) const { return m_world->GetObjectById(index); }

// Only the first matching kind adds its bonus. The local player's 1000 outweighs the largest sum
// any other object can reach (50 + 500), so every own object ranks above every foreign one: an own
// hero with neither the unit nor the building flag scores 1550, a foreign one 550.
int SelectionPriority(CWorldObject& object) {
    int priority = object.IsLocalPlayerUnit() ? 1000 : 0;
    if ((object.stateFlags & (STATE_AS_UNIT | STATE_AS_BUILDING)) == 0) priority += 50;
    const uint32_t kind = object.unitFlags;
    if (kind & UF_HERO)
        priority += 500;
    else if (kind & (UF_STEEP_EXPERIENCE | UF_STEEP_EXPERIENCE_2))
        priority += 400;
    else if (kind & UF_SELECT_PRIORITY)
        priority += 300;
    else if (kind & UF_SWITCHES_TARGET)
        priority += 200;
    else if (kind & UF_GOLD_BY_LEVEL)
        priority += 100;
    return priority;
}

// An id whose object is gone counts as -1, below every real priority, so it sorts to the end.
void SortByPriority(CWorldObjectManager& world, std::vector<int32_t>& list) {
    std::stable_sort(list.begin(), list.end(), [&world](int32_t a, int32_t b) {
        CWorldObject* oa = world.GetObjectById(a);
        CWorldObject* ob = world.GetObjectById(b);
        return (oa ? SelectionPriority(*oa) : -1) > (ob ? SelectionPriority(*ob) : -1);
    });
}

void SetHoverRing(CWorldObject& object, int32_t localTeam) {
    // The friendly neutrals count as the own side, so they never get the red ring.
    const bool ownSide = object.team == localTeam || object.team == kTeamFriendlyNeutral;
    const platform::Vec3 colour = !ownSide                     ? platform::Vec3(1, 0, 0)
                                  : object.IsLocalPlayerUnit() ? platform::Vec3(0, 1, 0)
                                                               : platform::Vec3(1, 1, 0);
    object.ring.Show(0.5f, colour);
}

void CSelectionSet::UpdateRings(bool show, int32_t localTeam) {
    // Ids of gone objects are dropped first, so the dereferences of Find below cannot meet null.
    std::erase_if(selected, [this](int32_t id) { return !Find(id); });
    std::vector<int32_t> ringed;
    for (int32_t id : selected) {
        CWorldObject& o = *Find(id);
        // Each selected ring is hidden and shown again only when it still qualifies this frame, so
        // a selected object that died or was hidden loses its ring.
        o.ring.shown = false;
        if (!show || !RingShows(o)) continue;
        o.ring.Show(1.0f, platform::Vec3(0, 1, 0));
        ringed.push_back(id);
    }
    std::erase_if(candidates, [this](int32_t id) { return !Find(id); });
    for (int32_t id : candidates) {
        CWorldObject& o = *Find(id);
        // A candidate that is already selected keeps its full green ring instead of the hover
        // ring.
        if (Contains(id) || !show || !RingShows(o)) continue;
        SetHoverRing(o, localTeam);
        ringed.push_back(id);
    }
    // An object that left the lists by another way (a control group, the
    // panel's army buttons) does not keep the ring of its last frame.
    for (int32_t id : m_ringed)
        if (std::find(ringed.begin(), ringed.end(), id) == ringed.end())
            if (CWorldObject* o = Find(id)) o->ring.shown = false;
    m_ringed = std::move(ringed);
}

void CSelectionSet::DrawDragRectangle() const {
    // A zero-size rectangle is a click and draws nothing. The corners are ordered because a drag
    // may run in any direction.
    if (dragRect.left == dragRect.right && dragRect.top == dragRect.bottom) return;
    const int32_t left = std::min(dragRect.left, dragRect.right), right = std::max(dragRect.left, dragRect.right);
    const int32_t top = std::min(dragRect.top, dragRect.bottom), bottom = std::max(dragRect.top, dragRect.bottom);
    DrawScreenRectOutline({left, top, right, bottom}, kSelectionColour, true);
}

int CSelectionSet::Commit(bool additive, GameMode gameMode) {
    // Sorting by priority makes the lead the highest-ranked object under the cursor or in the
    // rectangle.
    if (candidates.empty()) return 0;
    if (candidates.size() > 1) SortByPriority(*m_world, candidates);
    const int32_t lead = candidates.front();
    const bool leadOwn = Controllable(Find(lead));
    const bool replayLike = gameMode == GameMode::Replay || gameMode == GameMode::Observer;
    // The old selection is kept only for an additive commit whose lead is the player's own object,
    // outside a replay or observer game.
    if (!leadOwn || !additive || replayLike) ClearList(selected);
    for (int32_t c : candidates) {
        auto at = std::find(selected.begin(), selected.end(), c);
        // A candidate that is already selected toggles off. The exception is an additive click on
        // a single object: the loop breaks out and the selection stays as it was.
        if (at != selected.end()) {
            if (candidates.size() == 1 && additive) break;
            selected.erase(at);
            if (CWorldObject* o = Find(c)) o->ring.shown = false;
            continue;
        }
        // A new entry needs room under kMaxSelected and a controllable object; in a replay or
        // observer game only the lead may join. Candidates that are turned away lose their ring.
        if (selected.size() < kMaxSelected && Controllable(Find(c)) && (!replayLike || c == lead))
            selected.push_back(c);
        else if (CWorldObject* o = Find(c))
            o->ring.shown = false;
    }
    // The new selection's rings show from the next ring update on.
    ClearList(candidates);
    // An additive commit leaves the focus where it was, and so does an empty candidate list,
    // through the early return.
    if (!additive) focus = lead;
    return 1;
}

void CSelectionSet::PickObjects(const PickRect& rect, CCamera& camera) {
    ClearList(candidates);
    // A click casts the camera's pick ray through the point, while a rectangle compares screen
    // bounds instead.
    const bool click = rect.left == rect.right && rect.top == rect.bottom;
    const float width = static_cast<float>(camera.viewportWidth), height = static_cast<float>(camera.viewportHeight);
    if (click) camera.MakePickRay(static_cast<float>(rect.left), static_cast<float>(rect.top), camera.projection,
                                  camera.view);
    const float left = static_cast<float>(std::min(rect.left, rect.right));
    const float right = static_cast<float>(std::max(rect.left, rect.right));
    const float top = static_cast<float>(std::min(rect.top, rect.bottom));
    const float bottom = static_cast<float>(std::max(rect.top, rect.bottom));
    const platform::Matrix viewProjection = platform::MatrixMultiply(camera.view, camera.projection);
    for (CWorldObject* object : m_world->Objects()) {
        if (!object || !Pickable(*object)) continue;
        if (click) {
            float distance = 0;
            if (object->IntersectRay(camera.rayOrigin, camera.rayDirection, &distance, nullptr, 0))
                candidates.push_back(object->id);
            continue;
        }
        float l, t, r, b;
        // Edges count as overlap. With the rectangle spanning x 100 to 200, an object from 190 to
        // 250 is taken, since 190 <= 200 and 250 >= 100.
        if (ScreenBounds(*object, viewProjection, width, height, &l, &t, &r, &b) && l <= right && r >= left &&
            t <= bottom && b >= top)
            candidates.push_back(object->id);
    }
}

void CSelectionSet::ClearList(std::vector<int32_t>& list) {
    // The rings are hidden before the ids go, because once the list is cleared it no longer
    // reaches those objects.
    for (int32_t id : list)
        if (CWorldObject* o = Find(id)) o->ring.shown = false;
    list.clear();
}

bool CSelectionSet::Contains(int32_t index) const {
    return std::find(selected.begin(), selected.end(), index) != selected.end();
}

void CSelectionSet::RemoveObject(int32_t index) {
    if (CWorldObject* o = Find(index)) o->ring.shown = false;
    std::erase(selected, index);
    std::erase(candidates, index);
    if (focus == index) focus = -1;
}

void CSelectionSet::Prune() {
    // Selected ids are dropped when their object is gone or not alive; candidate ids are dropped
    // only when their object is gone.
    std::erase_if(selected, [this](int32_t id) {
        CWorldObject* o = Find(id);
        return !o || !o->alive;
    });
    std::erase_if(candidates, [this](int32_t id) { return !Find(id); });
}
