/*
 * Drives a portrait's model copy. Show takes one model reference and frames the camera on its
 * bounds. Step advances the model each frame, either counting down a one-off action from
 * PlayAction or keeping the action in line with the object's state. Render draws into the target
 * that Restore created. m_action doubles as the has-model flag, so Clear sets it to -1 along with
 * releasing the model.
 */
#include "screens/game/UnitPortrait.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ModelResource.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "world/GameDataRecord.h"
#include "world/WorldObject.h"

using platform::Vec3;

namespace {
// The share of the view's height the model fills.
constexpr float kFill = 0.85f;

// A dead hero shows its corpse action; any other object, dead or not, shows kShowAction.
int WantedAction(const CWorldObject& object) {
    return (object.unitFlags & UF_HERO) && object.deadFlag ? CUnitPortrait::kDeadAction : CUnitPortrait::kShowAction;
}
}  // namespace

CUnitPortrait::~CUnitPortrait() = default;

int CUnitPortrait::Restore() { return m_view.CreateTarget(GetDevice(), kSize, kSize); }

CResource* CUnitPortrait::Picture() const { return m_view.Target(); }

// One reference of the object's model: the one it plays, else its data
// record's (linked, or loaded by name).
CModelResource* CUnitPortrait::TakeModel(CWorldObject& object) {
    CResource* model = object.GetModel();
    if (!model && object.record) model = object.record->modelResource;
    if (model && model->Type() == RES_MODEL) {
        model->AddRef();
        return static_cast<CModelResource*>(model);
    }
    // Loading by name is the last resort; a loaded resource that is not a model goes back to the
    // manager.
    if (!object.record || object.record->model.empty()) return nullptr;
    CResource* loaded = g_pResourceManager->GetResource(object.record->model.c_str(), RES_MODEL, nullptr, 1);
    if (loaded && loaded->Type() == RES_MODEL) return static_cast<CModelResource*>(loaded);
    g_pResourceManager->ReleaseResource(loaded);
    return nullptr;
}

void CUnitPortrait::Show(CWorldObject& object, int action) {
    // Clearing first releases the previous model, so showing another object holds one model at a
    // time.
    Clear();
    CModelResource* model = TakeModel(object);
    if (!model) return;
    m_model.Init(0, Vec3{}, nullptr, model, 0, 0, 1.0f);
    m_action = action;
    m_model.SetAction(model->GetAction(action), 1, 0);
    Frame(model->BoundsMin(), model->BoundsMax());
}

void CUnitPortrait::Clear() {
    m_model.ReleaseModel();
    m_action = -1;
    m_actionTimer = 0;
    m_lastKind = -1;
}

int CUnitPortrait::PlayAction(int kind) {
    if (!HasModel() || m_actionTimer > 0 || kind == m_lastKind) return 0;
    // Kind 0 plays action 5 and kind 1 plays action 10; any other kind, such as 2 or -1, plays
    // action 15.
    const int index = kind == 0 ? 5 : kind == 1 ? 10 : 15;
    const ModelAction* action = m_model.GetModel()->GetAction(index);
    if (!action) return 0;
    m_model.SetAction(action, 1, 0);
    m_lastKind = kind;
    // An action without a length ends at the next frame.
    m_actionTimer = std::max(action->endTime - action->startTime, 1e-6f);
    return 1;
}

void CUnitPortrait::Frame(const Vec3& boundsMin, const Vec3& boundsMax) {
    const Vec3 centre{(boundsMin.x + boundsMax.x) / 2, (boundsMin.y + boundsMax.y) / 2,
                      (boundsMin.z + boundsMax.z) / 2};
    // Width and height set the framing, but depth does not; the floor of 1 gives a flat model some
    // distance.
    const float extent = std::max({boundsMax.x - boundsMin.x, boundsMax.y - boundsMin.y, 1.0f});
    const float halfFov = std::max(m_view.Camera().fov, 0.1f) / 2;
    // Half the extent fills kFill of the half field of view: with extent 2 and fov pi/6 this is 1
    // / 0.85 / tan(pi/12), about 4.39. A non-finite extent falls back to 10.
    const float distance = std::isfinite(extent) ? extent / 2 / kFill / std::tan(halfFov) : 10.0f;
    // From the front of the model (its -z side), a little above its middle.
    m_view.Aim(Vec3{centre.x, centre.y + extent * 0.1f, centre.z - distance}, centre);
}

void CUnitPortrait::Step(float dt, const CWorldObject& object, bool keepInStep) {
    if (!HasModel()) return;
    if (m_actionTimer > 0) {
        m_actionTimer -= dt;
        // When the one-off action ends, the stored action resumes, and following the object waits
        // until the next frame.
        if (m_actionTimer <= 0) {
            m_actionTimer = 0;
            m_model.SetAction(m_model.GetModel()->GetAction(m_action), 1, 0);
        }
    } else if (keepInStep) {
        const int wanted = WantedAction(object);
        if (wanted != m_action) {
            m_action = wanted;
            m_model.SetAction(m_model.GetModel()->GetAction(wanted), 1, 0);
        }
    }
    m_model.Update(dt);
}

void CUnitPortrait::Render() {
    if (HasModel()) m_view.Render(nullptr, 0, &m_model, 0);
}
