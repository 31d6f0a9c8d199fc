/*
 * Draws the hero preview. SetUp sizes the off-screen target from the static that shows it and
 * loads the backdrops. LoadModel swaps the hero, starts the camera glide toward the new goal and
 * turns the backdrops to face that view. Each frame the glide moves the camera, and Advance
 * animates the objects and counts picture steps. Render lends the target to the static and runs
 * the pass; Restore and Invalidate rebuild or drop only the target, keeping the models and the
 * camera.
 */
#include "screens/lobby/HeroPreview.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/render/ModelResource.h"
#include "engine/render/RenderStateCache.h"
#include "engine/resource/ResourceManager.h"
#include "platform/CrtRandom.h"
#include "platform/GfxDevice.h"
#include "ui/UiStatic.h"
#include "world/UnitData.h"

using platform::Vec3;

namespace {
// The backdrop stands this far beyond the camera's goal, across its view.
constexpr float kBackdropDistance = 60.0f;
constexpr int kRandomActions = 3;  // actions 1..3 follow the idle

// A resource of another type is released and reported as not found, so callers only ever get a
// model.
CModelResource* LoadModelResource(const char* name) {
    CResource* resource = g_pResourceManager->GetResource(name, RES_MODEL, nullptr, 1);
    if (!resource) return nullptr;
    if (resource->Type() == RES_MODEL) return static_cast<CModelResource*>(resource);
    g_pResourceManager->ReleaseResource(resource);
    return nullptr;
}

int ModelNotRead(const char* name) {
    ErrorReport().SetError(10003, GetMessageText(MSG_ERROR_FILE_NOT_READ), name);
    return 0;
}
}  // namespace

CHeroPreview::CHeroPreview(const Vec3& eye, const Vec3& target) {
    // Hero select and my-info draw only windows after the pass, flat at the
    // nearest depth: the frame's depth, cleared at its start, serves the pass
    // without a clear of its own.
    m_view.ShareDepth(true);
    m_glide.Place(eye, target);
    m_view.Aim(eye, target);
}

CHeroPreview::~CHeroPreview() = default;

void CHeroPreview::TargetSize(uint32_t width, uint32_t height, uint32_t* targetWidth, uint32_t* targetHeight) const {
    auto fit = [](float shown, uint32_t whole) {
        // A shown size that is not positive, or not smaller than the whole, gives the whole;
        // otherwise it is rounded up with a floor of 1. So 400.2 of 1024 gives 401, while 0 or
        // 2000 give 1024.
        if (!(shown > 0.0f) || shown >= static_cast<float>(whole)) return whole;
        return std::max(1u, static_cast<uint32_t>(std::ceil(shown)));
    };
    *targetWidth = fit(m_shownWidth, width);
    *targetHeight = fit(m_shownHeight, height);
}

int CHeroPreview::CreateTarget() {
    platform::CGfxDevice* device = GetDevice();
    if (!device) return m_view.CreateTarget(nullptr, 0, 0);
    const platform::GfxPresentParameters& pp = device->GetPresentParameters();
    uint32_t width = 0, height = 0;
    TargetSize(pp.backBufferWidth, pp.backBufferHeight, &width, &height);
    if (!m_view.CreateTarget(device, width, height)) return 0;
    // The picture keeps the presentation's proportions whatever the target's size.
    m_view.Camera().SetProjection(pp.backBufferWidth, pp.backBufferHeight);
    // The new target starts from wherever the glide's camera now stands.
    ApplyCamera();
    return 1;
}

int CHeroPreview::SetUp(const std::vector<std::string>& backdrops, const CUiStatic* shownIn) {
    m_shownWidth = m_shownHeight = 0;
    if (shownIn) {
        // Corners in the order top left, top right, bottom left, bottom right.
        const float* uv = shownIn->Uv();
        const float spanU = std::fabs(uv[2] - uv[0]), spanV = std::fabs(uv[5] - uv[1]);
        if (spanU > 0.0f && spanV > 0.0f) {
            // For instance, a static 256 wide showing U from 0 to 0.5 is drawn from 512 target
            // pixels.
            m_shownWidth = shownIn->Size().x / spanU;
            m_shownHeight = shownIn->Size().y / spanV;
        }
    }
    // The backdrops are cleared only once the target exists; a backdrop that fails to load returns
    // 0 and keeps the ones loaded before it.
    if (!CreateTarget()) return 0;
    m_backdrops.clear();
    m_drawList.clear();
    for (const std::string& name : backdrops) {
        CModelResource* model = LoadModelResource(name.c_str());
        if (!model) return ModelNotRead(name.c_str());
        auto backdrop = std::make_unique<CGameObject>();
        backdrop->Init(0, Vec3{}, nullptr, model, 0, 0, 1.0f);
        backdrop->SetAction(model->GetAction(0), 1, 0);
        // The draw list holds plain pointers to the owned backdrops, in the same order, for the
        // pass's array.
        m_drawList.push_back(backdrop.get());
        m_backdrops.push_back(std::move(backdrop));
    }
    return 1;
}

int CHeroPreview::LoadModel(const char* name, const Vec3& goalEye, const Vec3& goalTarget) {
    if (!name || m_modelName == name) return 1;
    // The old hero goes before the new one loads, so a failed load leaves no model and Render
    // hides the static.
    m_hero.ReleaseModel();
    m_modelName.clear();
    m_action = -1;
    CModelResource* model = LoadModelResource(name);
    if (!model) return ModelNotRead(name);
    m_modelName = name;
    // The glide starts from the current camera; the backdrops face the goal view before the hero
    // is placed.
    m_glide.Start(goalEye, goalTarget);
    ApplyCamera();
    FaceBackdrops();
    m_hero.Init(0, Vec3{}, nullptr, model, 0, 0, 1.0f);
    StartAction(kShowAction);
    m_hero.SetColor(CModelPreview::kModelShade, CModelPreview::kModelShade, CModelPreview::kModelShade, 1.0f);
    // A new hero is shown at once, not at the next step of the pace.
    ++m_pictureStep;
    m_sincePicture = 0;
    return 1;
}

int CHeroPreview::LoadHero(const CUnitData& hero) {
    if (hero.model.empty()) return 1;
    auto point = [](const std::array<uint32_t, 3>& bits) {
        return Vec3{BitsFloat(bits[0]), BitsFloat(bits[1]), BitsFloat(bits[2])};
    };
    return LoadModel(hero.model.c_str(), point(hero.vecC), point(hero.vecD));
}

void CHeroPreview::FaceBackdrops() {
    const Vec3 d = CHeroPreviewGlide::Direction(m_glide.GoalEye(), m_glide.GoalTarget());
    const Vec3 across = CHeroPreviewGlide::Direction(Vec3{}, Vec3{d.x, 0, d.z});
    const Vec3& eye = m_glide.GoalEye();
    for (auto& backdrop : m_backdrops) {
        backdrop->SetFacing(across);
        // Each backdrop stands at ground height, kBackdropDistance along the view's direction from
        // the goal eye.
        backdrop->position = Vec3{eye.x + kBackdropDistance * d.x, 0, eye.z + kBackdropDistance * d.z};
        backdrop->flags |= SO_POSITION_CHANGED | SO_PLACE_MARK;
    }
}

void CHeroPreview::ApplyCamera() { m_view.Aim(m_glide.Eye(), m_glide.Target()); }

void CHeroPreview::StartAction(int index) {
    CModelResource* model = m_hero.GetModel();
    if (!model) return;
    m_action = index;
    m_hero.SetAction(model->GetAction(index), 1, 0);
}

void CHeroPreview::Glide(float dt) {
    if (m_glide.Settled()) return;
    m_glide.Step(dt);
    ApplyCamera();
}

void CHeroPreview::Advance(float dt, bool idleSwitching) {
    for (auto& backdrop : m_backdrops) backdrop->Update(dt);
    if (!HasModel()) return;
    m_sincePicture += dt;
    // With kPictureRate 12 a step falls every 1/12 s. Frames of 0.05 s step on the second frame
    // and keep 0.0167 s; one late frame of 0.2 s steps once and keeps 0.0333 s.
    if (m_sincePicture >= 1.0f / kPictureRate) {
        ++m_pictureStep;
        // A late frame starts the count afresh instead of stepping twice.
        m_sincePicture = std::fmod(m_sincePicture, 1.0f / kPictureRate);
    }
    const float before = m_hero.time;
    m_hero.Update(dt);
    // A looping action that wrapped around has run out.
    const bool ranOut = m_hero.HasAction() && m_hero.time < before;
    // The idle is followed by CrtRand() % 3 + 1, an action from 1 to 3; any other action is
    // followed by the idle.
    if (idleSwitching && ranOut)
        StartAction(m_action == kIdleAction ? platform::CrtRand() % kRandomActions + 1 : kIdleAction);
}

void CHeroPreview::Render(CUiStatic* detail) {
    const bool shown = HasModel() && m_view.HasTarget();
    if (detail) {
        if (shown) {
            if (detail->Image() != m_view.Target()) detail->SetImage(m_view.Target(), std::string());
            detail->ClearFlags(UI_HIDDEN);
        } else {
            detail->AddFlags(UI_HIDDEN);
        }
    }
    if (shown) m_view.Render(m_drawList.data(), m_drawList.size(), &m_hero, 0);
}

uint32_t CHeroPreview::MsUntilNextPicture() const {
    if (!HasModel()) return 0xFFFFFFFFu;
    const float left = 1.0f / kPictureRate - m_sincePicture;
    // With 0.05 s since the last step, 0.0333 s remain, reported as 34 ms; an overdue step gives
    // 0.
    return left > 0 ? static_cast<uint32_t>(std::ceil(left * 1000.0f)) : 0;
}

int CHeroPreview::Restore() { return CreateTarget(); }

// Only the target is released; the hero, backdrops and glide stay for Restore.
void CHeroPreview::Invalidate() { m_view.ReleaseTarget(); }
