// How the game object reads the model's records:
//   sub-model record: field2 is the animation track it sits on (-1: none);
//   action event: c is its time and d its duration, both seconds as 4-byte floats;
//   sound cue: a is the model's sound record, b its time (seconds as a 4-byte
//     float), c non-zero plays it at the object's position;
//   action trail values: [0] the switch, [1]-[4] the trail's colour and alpha.
// Events name the model's effect records by index; an index outside the
// records is skipped, as is a model without actions.
#include "engine/render/GameObject.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/render/AnimationResource.h"
#include "engine/effects/EffectManager.h"
#include "engine/render/MeshResource.h"
#include "engine/render/WalkGridView.h"
#include "engine/resource/ResourceManager.h"
#include "engine/effects/RibbonManager.h"
#include "engine/effects/EffectResource.h"
#include "engine/render/ShaderSet.h"
#include "engine/sound/SoundEffect.h"
#include "platform/CrtRandom.h"

using namespace platform;

namespace {

// The event and cue fields hold float bit patterns in integer fields; memcpy reads them without
// breaking aliasing rules.
float BitsToFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The bone checks below treat a negative result as no bone. CreateChildren keeps such a record,
// and PlaceChildren applies only its placement.
int32_t SubModelBone(const ModelSubModel& record) { return static_cast<int32_t>(record.field2); }

// How long the effect's first layer emits; 0 (endless, or no layer) has no event window.
float FirstLayerDuration(const CResource* effect) {
    // Any resource that is not an effect also gives 0.
    if (!effect || effect->Type() != RES_EFFECT) return 0;
    const auto& layers = static_cast<const CEffectResource*>(effect)->Layers();
    return layers.empty() ? 0 : layers.front()->emissionDuration;
}

uint32_t TrackCount(const CModelResource* model) {
    return model && model->Animation() ? model->Animation()->TrackCount() : 0;
}

constexpr uint32_t kOccupied = 0x10;
constexpr uint32_t kOccupantBits = 0x0FFFFFF0;  // bit 4 and the count in bits 5-27

}  // namespace

// Bit 4 marks the cell occupied, and bits 5-27 count the marks beyond the first; adding 0x10 once
// bit 4 is set carries into the count. Example: 0 becomes 0x10, 0x10 becomes 0x30, and 0x30
// becomes 0x50. A full field stays full, and bits outside the field are kept.
uint32_t MarkCellWord(uint32_t word) {
    uint32_t occupants = word & kOccupantBits;
    if (occupants != kOccupantBits) occupants = ((occupants + kOccupied) | kOccupied) & kOccupantBits;
    return (word & ~kOccupantBits) | occupants;
}

// This undoes one mark: 0x50 becomes 0x30, 0x30 becomes 0x10, and 0x10 becomes 0, which clears the
// occupied bit. An unmarked field stays 0.
uint32_t UnmarkCellWord(uint32_t word) {
    uint32_t occupants = word & kOccupantBits & ~kOccupied;
    if (occupants > kOccupied) occupants = (occupants - kOccupied) | kOccupied;
    return (word & ~kOccupantBits) | occupants;
}

CGameObject::CGameObject() {
    flags = SO_GAME_OBJECT;
    ++refCount;
    CGameObject::SetColor(1, 1, 1, material.Get().ambient.a);
}

CGameObject::~CGameObject() { ReleaseModel(); }

CGameObject* CGameObject::ParentObject() const {
    // A parent without SO_GAME_OBJECT gives null.
    return parent && (parent->flags & SO_GAME_OBJECT) ? static_cast<CGameObject*>(parent) : nullptr;
}

void CGameObject::Init(uint32_t kindWord, const Vec3& pos, CGameObject* parentObject, CModelResource* modelResource,
                       uint32_t startAction, float yaw, float scale) {
    kind = kindWord;
    parent = parentObject;
    SetModel(modelResource);
    // Place runs before CreateChildren so each child starts at this object's position.
    Place(pos, yaw, scale);
    if (model) CreateChildren();
    if (!parentObject) {
        if (model)
            bounds.SetBox(model->BoundsMin(), model->BoundsMax(), position, model->HalfDepthOverride(), scale, 0);
        else
            bounds.SetBox(Vec3(-1, -1, -1), Vec3(1, 1, 1), position, 1.0f, scale, 0);
    } else {
        // A child's own Init appends it here, which is how CreateChildren fills the list.
        parentObject->children.push_back(this);
    }
    // SetAction comes last so its recursion and ribbon restyling reach the children just made. A
    // start action of 0 selects the model's action 0.
    if (model) SetAction(startAction ? model->FindAction(startAction, nullptr) : nullptr, 1, 0);
}

void CGameObject::SetModel(CModelResource* modelResource) {
    model = modelResource;
    // One identity matrix per animation track.
    if (model && model->Animation()) bones.assign(model->Animation()->TrackCount(), Matrix::Identity());
    for (CEffectInstance* instance : attachedEffects)
        g_pEffectManager->ReleaseEffect(instance);
    attachedEffects.clear();
    attachedEnabled.clear();
    if (model) {
        for (const ModelEffect& record : model->Effects()) {
            // Attached effects are made once per model. Each gets a flag at the same index in
            // attachedEnabled, starting at 0, which RunEvents switches on and off.
            if (!record.attached) continue;
            CEffectInstance* instance = g_pEffectManager->CreateEffect(Vec3(), record.effect, nullptr, record.boneIndex,
                                                                       record.placement, kind, 0);
            if (record.effect) record.effect->AddRef();
            attachedEffects.push_back(instance);
            attachedEnabled.push_back(0);
        }
    }
    if (ribbon) g_pRibbonManager->RemoveRibbon(ribbon);
    ribbon = nullptr;
    // A ribbon needs both ribbon parts; a negative value in either leaves the object without one.
    if (model && model->RibbonPart(0) >= 0 && model->RibbonPart(1) >= 0)
        ribbon = g_pRibbonManager->CreateRibbon(this, model->RibbonPart(0), model->RibbonPart(1));
}

void CGameObject::SetModelTree(CModelResource* modelResource) {
    SetModel(modelResource);
    if (model) bounds.SetBox(model->BoundsMin(), model->BoundsMax(), position, model->HalfDepthOverride(), 1.0f, 0);
    for (CGameObject* child : children) delete child;
    children.clear();
    if (model) {
        // Unlike CreateChildren, every sub-model record gets a child whatever its bone, so child i
        // pairs with record i in PlaceChildren and Render.
        for (const ModelSubModel& record : model->SubModels()) {
            auto* child = new CGameObject;
            if (record.model) record.model->AddRef();
            child->parent = this;
            child->SetModelTree(record.model);
            child->flags |= SO_VISIBLE;
            child->time = time;
            children.push_back(child);
        }
    }
    SetAction(nullptr, 1, static_cast<int>(holdAtEnd));
}

void CGameObject::CreateChildren() {
    uint32_t tracks = TrackCount(model);
    bool animated = model->Animation() != nullptr;
    for (const ModelSubModel& record : model->SubModels()) {
        // With animation, a record whose bone is at or past the track count gets no child; a
        // negative bone passes. Without animation every record is kept.
        if (animated && SubModelBone(record) >= static_cast<int32_t>(tracks)) continue;
        auto* child = new CGameObject;
        if (record.model) record.model->AddRef();
        child->Init(kind, position, this, record.model, 0, 0, 1.0f);
        child->flags |= SO_VISIBLE;
        child->time = time;
    }
}

void CGameObject::SetAction(const ModelAction* newAction, int recurse, int hold) {
    if (!model) return;
    holdAtEnd = hold ? 1 : 0;
    if (!newAction) newAction = model->GetAction(0);
    hasAction = newAction != nullptr;
    // The action is copied, so the pending flags that PlayDueSounds clears belong to this object
    // alone.
    action = newAction ? *newAction : ModelAction();
    size_t oneShots = 0;
    // Counts the in-range events on non-attached records, the same events RunEvents numbers as
    // one-shot slots.
    for (const ActionEvent& event : action.events)
        if (event.effectRecord < model->Effects().size() && !model->Effects()[event.effectRecord].attached) ++oneShots;
    eventStarted.resize(oneShots, 0);
    std::fill(attachedEnabled.begin(), attachedEnabled.end(), 0);
    time = 0;
    // Both flags set make the next Update use a zero step unless holding.
    justStarted = restarted = 1;
    finished = 0;
    if (recurse)
        for (CGameObject* child : children) child->SetAction(nullptr, recurse, hold);
    // Each ribbon takes the new action's trail switch and colour and drops its old segments.
    auto restyle = [this](CRibbonTrail* trail) {
        if (!trail) return;
        trail->SetStyle(action.trail[0], &action.trail[1]);
        trail->ClearSegments();
    };
    restyle(ribbon);
    for (CGameObject* child : children) restyle(child->ribbon);
    for (ActionSoundCue& cue : action.soundCues) cue.pending = 1;
}

void CGameObject::ReleaseModel() {
    if (model) g_pResourceManager->ReleaseResource(model);
    model = nullptr;
    action = ModelAction();
    previousAction = ModelAction();
    hasAction = false;
    DetachEffects();
}

void CGameObject::DetachEffects() {
    for (CEffectInstance* instance : attachedEffects) g_pEffectManager->ReleaseEffect(instance);
    for (CEffectInstance* instance : actionEffects) g_pEffectManager->ReleaseEffect(instance);
    for (CEffectInstance* instance : extraEffects) g_pEffectManager->ReleaseEffect(instance);
    attachedEffects.clear();
    attachedEnabled.clear();
    actionEffects.clear();
    extraEffects.clear();
    if (ribbon) g_pRibbonManager->RemoveRibbon(ribbon);
    ribbon = nullptr;
    // Deleting a child runs its destructor, which releases its model and detaches its own effects
    // and children.
    for (CGameObject* child : children) delete child;
    children.clear();
}

int CGameObject::Update(float dt) {
    // A child mirrors its parent's clock, flags and start state. The parent updates children after
    // its own time step, so they see this frame's time.
    if (CGameObject* p = ParentObject()) {
        time = p->time;
        restarted = p->restarted;
        justStarted = p->justStarted;
        flags = p->flags;
    }
    // This acts one update after restarted was raised, by a wrap in AdvanceTime or by SetAction;
    // on the first update after SetAction, justStarted defers it. Then action effects restart and
    // every one-shot event may fire again.
    if (restarted && !justStarted) {
        for (CEffectInstance* instance : actionEffects) instance->Restart();
        std::fill(eventStarted.begin(), eventStarted.end(), 0);
        restarted = 0;
    }
    finished = 0;
    // A frozen object only steps its effects, restarting each first. It returns 0 once none runs
    // and refCount is at most 1, and a parent then deletes it.
    if (flags & SO_FROZEN) {
        int running = UpdateEffects(dt, 1);
        return running == 0 && refCount <= 1 ? 0 : 1;
    }
    FadeTint(dt);
    // Only an animated root with a non-empty action advances time; children copy the root's time.
    if (hasAction && action.startTime != action.endTime && !parent && model && model->Animation())
        AdvanceTime(dt, action.endTime - action.startTime);
    // On the update that starts or wraps a non-holding action the step is 0, so no events run and
    // effects and children do not advance.
    if (!holdAtEnd && (restarted || justStarted)) dt = 0;
    RebuildTransform();
    if (hasAction && action.trail[0]) UpdateTrails();
    if (dt > 0) RunEvents();
    UpdateEffects(dt, 0);
    for (auto it = children.begin(); it != children.end();) {
        if ((*it)->Update(dt) == 0) {
            // Children are only ever owned here, so one that ends is freed with its removal.
            delete *it;
            it = children.erase(it);
        } else {
            ++it;
        }
    }
    justStarted = 0;
    return 1;
}

void CGameObject::UpdateTrails() {
    bool first = true;
    for (CGameObject* child : children) {
        // The first child uses point set A and every later child uses B. The first child takes A
        // even without an active ribbon.
        if (child->ribbon && child->ribbon->active)
            child->ribbon->Update(world, first ? &action.trailPointsA : &action.trailPointsB, time);
        first = false;
    }
}

void CGameObject::RunEvents() {
    if (!model || !hasAction) return;
    const auto& records = model->Effects();
    int32_t tracks = static_cast<int32_t>(TrackCount(model));
    size_t oneShot = 0;
    for (const ActionEvent& event : action.events) {
        if (event.effectRecord >= records.size()) continue;
        const ModelEffect& record = records[event.effectRecord];
        // An attached event addresses attachedEffects by its record's rank among attached records,
        // matching SetModel's creation order. A one-shot event takes the next slot in event order,
        // matching SetAction's count. Example: records [attached, one-shot, attached] give an
        // event on record 2 attached slot 1.
        size_t slot = 0;
        if (record.attached)
            for (uint32_t i = 0; i < event.effectRecord; ++i) slot += records[i].attached ? 1 : 0;
        else
            slot = oneShot++;
        float at = BitsToFloat(event.c), duration = BitsToFloat(event.d);
        // Without animation the track count is 0, so every effect with bone 0 or above is disabled
        // or skipped. A skipped one-shot still uses its slot.
        if (record.boneIndex >= tracks) {
            if (record.attached && slot < attachedEnabled.size()) attachedEnabled[slot] = 0;
            continue;
        }
        if (record.attached) {
            if (slot < attachedEnabled.size())
                attachedEnabled[slot] = at <= time && (time < at + duration || duration == 0) ? 1 : 0;
            continue;
        }
        float layerDuration = FirstLayerDuration(record.effect);
        // A one-shot starts once per play, on an update where time has reached its start. For an
        // effect with a finite first layer, time must also be no more than kEventWindow past the
        // start.
        if (slot < eventStarted.size() && !eventStarted[slot] && at <= time &&
            (time <= at + kEventWindow || layerDuration == 0)) {
            CEffectInstance* instance = g_pEffectManager->CreateEffect(Vec3(), record.effect, nullptr, record.boneIndex,
                                                                       record.placement, kind, 0);
            if (record.effect) record.effect->AddRef();
            actionEffects.push_back(instance);
            eventStarted[slot] = 1;
        }
    }
}

void CGameObject::AdvanceTime(float dt, float length) {
    time += dt * speed;
    if (time <= length) return;
    if (holdAtEnd) {
        finished = 1;
        // Holding keeps startTime + time just below endTime and raises finished for this update
        // only, since Update clears it first.
        time = length - 0.000001f;
        return;
    }
    previousAction = action;
    restarted = 1;
    // A wrap keeps the overshoot: length 2, time 1.9 and a step of 0.3 give 2.2, then 0.2.
    time = std::fmod(time, length);
    if (time < 0) time += length;
}

void CGameObject::FadeTint(float step) {
    // Red alone decides the direction and amount; green and blue move by the same amount, and
    // diffuse then copies the colour. With Update's dt as the step, red 0.5 moving toward 1 at dt
    // 0.1 becomes 0.6. Alpha is untouched.
    ColorValue& tint = material.Get().ambient;
    float target = tintTarget.x;
    if (tint.r < target) {
        float rise = std::fmin(step, target - tint.r);
        tint.r += rise;
        tint.g += rise;
        tint.b += rise;
    } else if (tint.r > target) {
        float fall = std::fmin(step, tint.r - target);
        tint.r -= fall;
        tint.g -= fall;
        tint.b -= fall;
    } else {
        return;
    }
    ColorValue& diffuse = material.Get().diffuse;
    diffuse.r = tint.r;
    diffuse.g = tint.g;
    diffuse.b = tint.b;
}

void CGameObject::PlaceEffect(CEffectInstance& instance) const {
    if (instance.Kind() != CEffectInstance::kPlain) return;
    Matrix base = world;
    if (instance.boneIndex >= 0 && static_cast<size_t>(instance.boneIndex) < bones.size())
        base = bones[instance.boneIndex] * world;
    // The offset applies first, then the bone, then the object's world.
    instance.world = instance.hasOffset ? instance.offset * base : base;
}

platform::CCrtRandom& CGameObject::ParticleRandom() {
    // The call climbs to the topmost game-object ancestor, which returns MachineRandom(), so one
    // generator serves the whole tree.
    if (CGameObject* p = ParentObject()) return p->ParticleRandom();
    return platform::MachineRandom();
}

int CGameObject::UpdateEffects(float dt, int restart) {
    int running = 0;
    // Asked for only when an effect runs: an object without any needs no generator.
    platform::CCrtRandom* random = nullptr;
    auto step = [&](CEffectInstance& instance) {
        if (restart) instance.Restart();
        PlaceEffect(instance);
        if (!random) random = &ParticleRandom();
        int alive = instance.Update(dt, *random);
        if (alive == 1) running = 1;
        return alive == 1;
    };
    // Attached instances stay in their list whatever Update returns. Action and extra instances
    // that stop returning 1 are released and erased. Any instance returning 1, attached ones
    // included, makes the result 1.
    for (CEffectInstance* instance : attachedEffects) step(*instance);
    for (auto* list : {&actionEffects, &extraEffects}) {
        for (auto it = list->begin(); it != list->end();) {
            if (step(**it)) {
                ++it;
            } else {
                g_pEffectManager->ReleaseEffect(*it);
                it = list->erase(it);
            }
        }
    }
    return running;
}

void CGameObject::QueueEffects() {
    // Extra and action effects are always queued; an attached effect is queued only while
    // RunEvents has it enabled.
    for (CEffectInstance* instance : extraEffects) g_pEffectManager->QueueForDraw(instance);
    for (size_t i = 0; i < attachedEffects.size(); ++i)
        if (i < attachedEnabled.size() && attachedEnabled[i]) g_pEffectManager->QueueForDraw(attachedEffects[i]);
    for (CEffectInstance* instance : actionEffects) g_pEffectManager->QueueForDraw(instance);
}

void CGameObject::PlaceChildren() {
    if (!model) return;
    const auto& records = model->SubModels();
    size_t i = 0;
    for (CGameObject* child : children) {
        if (i >= records.size()) break;
        const ModelSubModel& record = records[i++];
        int32_t bone = SubModelBone(record);
        Matrix m = record.placement;
        // child world = placement × bone × world; an invalid bone drops the middle term.
        if (bone >= 0 && static_cast<size_t>(bone) < bones.size()) m = m * bones[bone];
        child->world = m * world;
    }
}

void CGameObject::DrawParts(bool shadowPass) {
    CMeshResource* mesh = model->Mesh();
    if (!mesh) return;
    // The mesh is sampled at the absolute animation time.
    float at = action.startTime + time;
    const Matrix* palette = bones.empty() ? nullptr : bones.data();
    for (uint32_t i = 0; i < mesh->PartCount(); ++i)
        mesh->DrawPartPosed(i, &at, palette, static_cast<uint32_t>(bones.size()), shadowPass);
}

void CGameObject::Render() {
    // A frozen object that still shows only keeps its effects and sounds going.
    bool queueOnly = (flags & SO_FROZEN) && material.Get().ambient.a > 0;
    if (!queueOnly && !model) return;
    CGfxDevice* device = g_pResourceManager->Device();
    if (!queueOnly && device && model) {
        device->SetTransform(TS_WORLD, &world);
        CAnimationResource* animation = model->Animation();
        if (animation && hasAction && action.startTime != action.endTime) {
            // RenderPose reuses these bones without posing them again.
            animation->GetTrackMatrix(bones.data(), action.startTime + time, 0);
            PlaceChildren();
        }
        material.Apply(*device, colorScale.x, colorScale.y, colorScale.z);
        const ColorValue& ambient = material.Get().ambient;
        const ColorValue& diffuse = material.Get().diffuse;
        // Ambient alpha becomes the mesh's 0-255 alpha: 0.5 gives 127 after truncation.
        if (model->Mesh()) model->Mesh()->SetAlpha(static_cast<int32_t>(ambient.a * 255.0f));
        if (animation && g_pShaderSet->IsReady()) {
            CShaderEffect* skin = g_pShaderSet->SkinEffect();
            // The shader colours are the material colours times colorScale, with alpha forced to
            // 1.
            skin->SetVector("MaterialAmbient",
                            Vec4(ambient.r * colorScale.x, ambient.g * colorScale.y, ambient.b * colorScale.z, 1));
            skin->SetVector("MaterialDiffuse",
                            Vec4(diffuse.r * colorScale.x, diffuse.g * colorScale.y, diffuse.b * colorScale.z, 1));
            skin->SetMatrix("mWorld", world);
            Matrix inverse = Matrix::Identity();
            MatrixInverse(world, &inverse);
            skin->SetMatrix("mInvWorld", inverse);
        }
        DrawParts(false);
        size_t i = 0;
        for (CGameObject* child : children)
            if (i++ < model->SubModels().size()) child->Render();
    }
    // Effects are queued even in queue-only mode; sounds need a model.
    if (!(flags & SO_NO_EFFECT_QUEUE)) QueueEffects();
    if (model) PlayDueSounds();
}

void CGameObject::PlayDueSounds() {
    const auto& sounds = model->Sounds();
    for (ActionSoundCue& cue : action.soundCues) {
        // A cue plays once per action start, when it names a sound record in range and time has
        // reached its start. A cue whose resource is not a sound effect stays pending and is
        // checked on every render.
        if (!cue.pending || cue.a >= sounds.size() || BitsToFloat(cue.b) > time) continue;
        CResource* sound = sounds[cue.a].sound;
        if (!sound || sound->Type() != RES_SOUND_EFFECT) continue;
        auto* effect = static_cast<CSoundEffect*>(sound);
        // A mono sound is heard from where the object stands; any other has
        // no place in the world and plays plainly.
        if (effect->Uses3D()) {
            float at[3] = {position.x, position.y, position.z};
            effect->PlayAt(at, false);
        } else {
            effect->Play(false);
        }
        cue.pending = 0;
    }
}

void CGameObject::RenderPose() {
    // Draws the parts with the shadow flag set. Frozen, fully transparent or model-less objects
    // draw nothing here.
    if ((flags & SO_FROZEN) || material.Get().ambient.a <= 0 || !model) return;
    CGfxDevice* device = g_pResourceManager->Device();
    if (!device) return;
    device->SetTransform(TS_WORLD, &world);
    if (model->Animation() && g_pShaderSet->IsReady())
        g_pShaderSet->SkinEffect()->SetMatrix("mWorld", world);
    DrawParts(true);
    // Children are placed after this object's parts are drawn, from the bones Render last posed.
    PlaceChildren();
    for (CGameObject* child : children) child->RenderPose();
}

int CGameObject::CountEffectPrimitives() {
    int count = 0;
    // Each child adds its mesh and effect primitives. Attached effects count while alive, whether
    // enabled or not.
    for (CGameObject* child : children) count += child->CountPrimitives();
    for (CEffectInstance* instance : attachedEffects)
        if (instance->alive) count += instance->GetPrimitiveCount();
    for (CEffectInstance* instance : actionEffects) count += instance->GetPrimitiveCount();
    for (CEffectInstance* instance : extraEffects) count += instance->GetPrimitiveCount();
    return count;
}

int CGameObject::CountPrimitives() {
    int own = model && model->Mesh() ? static_cast<int>(model->Mesh()->TotalPrimitives()) : 0;
    return own + CountEffectPrimitives();
}

void CGameObject::SetAlpha(float a) {
    material.Get().ambient.a = a;
    for (CGameObject* child : children) child->SetAlpha(a);
}

void CGameObject::SetColorScale(float r, float g, float b) {
    CSceneObject::SetColorScale(r, g, b);
    for (CGameObject* child : children) child->SetColorScale(r, g, b);
}

void CGameObject::SetColorScale2(float r, float g, float b) {
    CSceneObject::SetColorScale2(r, g, b);
    for (CGameObject* child : children) child->SetColorScale2(r, g, b);
}

void CGameObject::SetColor(float r, float g, float b, float a) {
    CSceneObject::SetColor(r, g, b, a);
    for (CGameObject* child : children) child->SetColor(r, g, b, a);
}

void CGameObject::ResetColor() { SetColor(1, 1, 1, material.Get().ambient.a); }

void CGameObject::ApplyGrid(bool mark) const {
    CWalkGridView* grid = FootprintGrid();
    if (!grid || !grid->cells) return;
    // gridRect holds x from, x to, z from and z to, all inclusive. Cells outside the grid are
    // skipped, and cells are stored row by row, width cells per z.
    for (int32_t z = gridRect[2]; z <= gridRect[3]; ++z) {
        if (z < 0 || z >= grid->height) continue;
        for (int32_t x = gridRect[0]; x <= gridRect[1]; ++x) {
            if (x < 0 || x >= grid->width) continue;
            uint32_t& word = grid->cells[static_cast<size_t>(grid->width) * z + x];
            word = mark ? MarkCellWord(word) : UnmarkCellWord(word);
        }
    }
}

void CGameObject::MarkGridCells(int recompute) {
    CWalkGridView* grid = FootprintGrid();
    if (!grid) return;
    int32_t c = static_cast<int32_t>(grid->cellSize);
    if (c == 0) return;  // a cell narrower than one unit has no footprint in whole cells
    if (recompute) {
        const Vec3& low = bounds.innerBox[3];
        const Vec3& high = bounds.innerBox[1];
        // Coordinates truncate toward zero before integer division. A cellSize of 2.7 gives c 2,
        // so x from 5.9 to 9.1 covers columns 2 to 4.
        gridRect[0] = static_cast<int32_t>(low.x) / c;
        gridRect[1] = static_cast<int32_t>(high.x) / c;
        gridRect[2] = static_cast<int32_t>(low.z) / c;
        gridRect[3] = static_cast<int32_t>(high.z) / c;
    }
    ApplyGrid(true);
}

void CGameObject::UnmarkGridCells() {
    const CWalkGridView* grid = FootprintGrid();
    // Uses the stored rectangle, so it unmarks exactly the cells the last marking covered.
    if (grid && static_cast<int32_t>(grid->cellSize) != 0) ApplyGrid(false);
}

void CGameObject::OccupyGrid(int recompute) {
    if (!(flags & SO_OCCUPIES_GRID)) return;
    if (recompute) {
        // The marked flag makes repeated recomputing calls mark only once. A call without
        // recompute on a marked object adds one more mark over its stored rectangle.
        if (flags & SO_GRID_MARKED) return;
        flags |= SO_GRID_MARKED;
        MarkGridCells(1);
    } else if (flags & SO_GRID_MARKED) {
        MarkGridCells(0);
    }
}

void CGameObject::VacateGrid(int forget) {
    if (!(flags & SO_OCCUPIES_GRID) || !(flags & SO_GRID_MARKED)) return;
    // Each call removes one mark. forget also clears the flag so the next OccupyGrid(1) computes
    // the footprint afresh.
    if (forget) flags &= ~SO_GRID_MARKED;
    UnmarkGridCells();
}
