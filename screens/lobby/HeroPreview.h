// The animated hero of the hero select and my-info screens: the hero's model
// on a backdrop, drawn off-screen and shown by the window's detail static,
// with the camera gliding to the viewpoint each hero record names. Hero select also lets the hero switch between its idle and a
// random other action.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/GameObject.h"
#include "engine/render/ModelPreview.h"
#include "screens/lobby/HeroPreviewGlide.h"

class CUiStatic;
class CUnitData;

class CHeroPreview {
public:
    static constexpr float kFov = 0.7853982f;  // pi / 4
    static constexpr const char* kRandomModel = "CHA_SELECT_RANDOM.DRC";
    static constexpr int kIdleAction = 0;
    static constexpr int kShowAction = 1;
    // The pictures a second the turning hero is drawn at. The screen around
    // it draws only when its windows change, so this pace is nearly all of
    // the screen's cost at rest (a whole frame under a software renderer);
    // a model turning slowly on a stand reads as smooth at it.
    static constexpr float kPictureRate = 12.0f;

    // Where the camera stands before the first hero.
    CHeroPreview(const platform::Vec3& eye, const platform::Vec3& target);
    ~CHeroPreview();
    CHeroPreview(const CHeroPreview&) = delete;
    CHeroPreview& operator=(const CHeroPreview&) = delete;

    // The target and the backdrop models, each at the origin with its
    // action 0. The picture keeps the presentation's proportions and is
    // drawn at the size the static shows it at (its size over the span of
    // its texture coordinates), no larger than the presentation: pixels the
    // static would squeeze away are not drawn. Without a static the target
    // takes the presentation's size. 0 with the error report of what failed.
    int SetUp(const std::vector<std::string>& backdrops, const CUiStatic* shownIn = nullptr);
    // Shows the model by name with the camera gliding to the goal. A null
    // name or the model already shown changes nothing (1). 0 when the model
    // cannot be loaded (10003); nothing is shown then.
    int LoadModel(const char* name, const platform::Vec3& goalEye, const platform::Vec3& goalTarget);
    // A hero record's own model, gliding to the record's preview eye and
    // look-at point; a hero without a model leaves the last one on show (1).
    int LoadHero(const CUnitData& hero);
    // One frame: the glide and the objects' animation; with idleSwitching an
    // action that ran out is followed by the idle, the idle by a random
    // action 1..3.
    void Update(float dt, bool idleSwitching) {
        Glide(dt);
        Advance(dt, idleSwitching);
    }
    // The camera's glide alone, which only an interactive page runs.
    void Glide(float dt);
    // The hero's and the backdrops' animation alone.
    void Advance(float dt, bool idleSwitching);
    // Inside the screen's scene, before its windows: with a model and a
    // target the detail static shows the target and the pass runs; else the
    // static is hidden.
    void Render(CUiStatic* detail);
    // Device events: the target goes with the device and comes back for the
    // presentation's new size, the camera as it stood.
    int Restore();
    void Invalidate();

    // Counts the pictures the preview has stepped to: the shown picture stays
    // right while it holds, so a frame with the same windows and the same
    // step need not be drawn.
    uint64_t PictureStep() const { return m_pictureStep; }
    // Milliseconds of updates until the next step; none is due without a hero.
    uint32_t MsUntilNextPicture() const;
    bool HasModel() const { return !m_modelName.empty(); }
    const std::string& ModelName() const { return m_modelName; }
    int CurrentAction() const { return m_action; }
    const CHeroPreviewGlide& Glide() const { return m_glide; }
    const CModelPreview& View() const { return m_view; }
    CGameObject& Hero() { return m_hero; }
    size_t BackdropCount() const { return m_backdrops.size(); }
    CGameObject& Backdrop(size_t i) { return *m_backdrops[i]; }

private:
    int CreateTarget();
    // The target's size for a presentation of width x height.
    void TargetSize(uint32_t width, uint32_t height, uint32_t* targetWidth, uint32_t* targetHeight) const;
    void FaceBackdrops();
    void ApplyCamera();
    void StartAction(int index);

    std::vector<std::unique_ptr<CGameObject>> m_backdrops;
    std::vector<CGameObject*> m_drawList;
    CGameObject m_hero;
    std::string m_modelName;
    CModelPreview m_view{kFov};
    CHeroPreviewGlide m_glide;
    int m_action = -1;
    uint64_t m_pictureStep = 0;
    float m_sincePicture = 0;
    // The static's size over its texture coordinates' span; 0 without one.
    float m_shownWidth = 0, m_shownHeight = 0;
};
