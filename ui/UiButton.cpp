/*
 * Runs the push button: its references, per-frame input, drawing and layout reading and writing.
 * The button holds one reference to each state image and each sound; the base object's m_image
 * only borrows the image of the shown state, which ShowState keeps in step together with m_uv.
 * ProcessInput picks the state each frame from the cursor and the left mouse button, plays the
 * hover sound once per entry and the click sound on a release that follows a press on the button.
 * Render draws the animation frame or the base quad, then the centred caption.
 */
#include "ui/UiButton.h"

#include <cmath>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "engine/resource/ResourceManager.h"
#include "engine/sound/SoundEffect.h"
#include "engine/core/TextFormat.h"
#include "engine/input/ZEMDXInput.h"
#include "engine/sound/ZEMSoundManager.h"
#include "ui/LayoutRecord.h"
#include "ui/LayoutStream.h"
#include "ui/UiImage.h"
#include "ui/UiManager.h"

namespace {

// Nulls the caller's pointer as well, so releasing the same slot twice does nothing the second
// time.
void Release(CResource*& resource) {
    if (resource) g_pResourceManager->ReleaseResource(resource);
    resource = nullptr;
}

// A sound named by a layout; a sound that does not load leaves the button
// silent and the layout goes on.
CResource* LoadSound(const std::string& name) {
    // An empty name means the layout names no sound; the resource manager is not asked.
    if (name.empty()) return nullptr;
    // A composition with no sound manager (a headless tool) loads the sound; one with sound switched off does not.
    if (g_pSoundManager.IsBound() && !g_pSoundManager->IsEnabled()) return nullptr;
    CResource* sound = g_pResourceManager->GetResource(name.c_str(), RES_SOUND_EFFECT, nullptr, 0);
    // Only the text changes: the layout goes on without the sound.
    if (!sound) ErrorReport().Set(ErrorReport().GetCode(), FormatText("Sound load fail %s\n", name));
    // Null on failure; the button stores it and PlaySound then skips that sound.
    return sound;
}

}  // namespace

CUiButton::CUiButton() {
    m_typeId = UI_TYPE_BUTTON;
    // Every state starts with the same kDefaultUv coordinates until SetStateUv or a layout read
    // replaces them.
    for (auto& uv : m_stateUv) std::memcpy(uv, kDefaultUv, sizeof(uv));
}

CUiButton::~CUiButton() {
    // The state images are the button's; the root must not release the shown one again.
    m_image = nullptr;
    // Each state image is the button's own reference; empty slots pass through Release untouched.
    for (CResource*& image : m_stateImage) Release(image);
    Release(m_hoverSound);
    Release(m_clickSound);
}

// An invalid state still consumes the texture's reference, so the caller never releases on
// failure. For the shown state, m_image is switched before the old image is released, so the base
// object never points at a released texture. The name is kept only with a texture, so a cleared
// state is written back with an empty name.
void CUiButton::SetImage(int state, CResource* texture, bool resetColour, const std::string& name) {
    if (!ValidState(state)) {
        Release(texture);
        return;
    }
    if (m_shownState == state) m_image = texture;
    Release(m_stateImage[state]);
    m_stateImage[state] = texture;
    m_stateImageName[state] = texture ? name : std::string();
    if (resetColour) m_colour = {1, 1, 1, 1};
}

void CUiButton::SetStateUv(int state, const float uv[8]) {
    // An invalid state is ignored; eight floats are copied.
    if (ValidState(state)) std::memcpy(m_stateUv[state], uv, sizeof(m_stateUv[state]));
}

void CUiButton::SetSounds(CResource* hover, CResource* click) {
    // The old sounds are released before the new references are stored.
    Release(m_hoverSound);
    Release(m_clickSound);
    m_hoverSound = hover;
    m_clickSound = click;
}

void CUiButton::SetAnimation(uint32_t columns, uint32_t rows, float frameTime) {
    m_animation.SetGrid(columns, rows, frameTime);
}

void CUiButton::PlaySound(Sound which) {
    CResource* sound = which == SOUND_HOVER ? m_hoverSound : m_clickSound;
    // The stored resource is treated as a sound effect, the type LoadSound requests.
    if (sound) static_cast<CSoundEffect*>(sound)->Play(false);
}

// The state indexes the arrays unchecked, so it must be 0, 1 or 2. A state without an image falls
// back to the normal one, not animated. The animation restarts only on a change of state, so
// calling this every frame keeps the frames running.
void CUiButton::ShowState(int state, bool animate) {
    if (!m_stateImage[state]) {
        state = STATE_NORMAL;
        animate = false;
    }
    if (m_shownState != state) m_animation.Restart();
    m_shownState = state;
    m_image = m_stateImage[state];
    std::memcpy(m_uv, m_stateUv[state], sizeof(m_uv));
    m_animateState = animate ? 1 : 0;
}

void CUiButton::ShiftCaption(bool pressed) {
    if (HasFlags(kStyleStillCaption)) return;
    // Unless kStyleStillCaption is set, a pressed button moves its caption one pixel right and
    // down.
    m_textOffset = pressed ? UiPoint{1, 1} : UiPoint{0, 0};
}

bool CUiButton::PointerIn(CZEMDXInput& input) {
    // A blocked button counts as outside and its inside mark is cleared here, since HitTest is
    // skipped and would not refresh it.
    if (HasFlags(UI_BLOCKED)) {
        m_pointerInside = 0;
        return false;
    }
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    HitTest({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
    return m_pointerInside != 0;
}

// Animation time advances even when the button ignores input. A hidden, disabled or drag-area
// button drops a press in progress, so it cannot finish as a click later.
CUiObject* CUiButton::ProcessInput(float dt, CZEMDXInput& input) {
    m_animation.AddTime(dt);
    if (HasFlags(UI_HIDDEN | UI_DISABLED | UI_HIT_DRAG_AREA | UI_TAKES_ALL)) {
        ClearFlags(UI_PRESSED);
        return nullptr;
    }
    // Both the hit test and the UI_POINTER_OVER flag must hold to count as hovering.
    if (PointerIn(input) && HasFlags(UI_POINTER_OVER)) {
        ShowState(STATE_HOVER, HasFlags(kStyleAnimateHover));
        ShiftCaption(false);
        // kFlagHoverPlayed keeps the hover sound to once per entry; it is cleared when the pointer
        // leaves. A fully transparent button stays silent.
        if (!HasFlags(kFlagHoverPlayed)) {
            if (m_colour.a > 0.0f) PlaySound(SOUND_HOVER);
            AddFlags(kFlagHoverPlayed);
        }
        // A press that began outside and moved in is no press of this button.
        if (input.MouseDown(0) && (input.MousePressed(0) || HasFlags(UI_PRESSED))) {
            ShowState(STATE_PRESSED, HasFlags(kStyleAnimatePressed));
            ShiftCaption(true);
            AddFlags(UI_PRESSED);
            return this;
        }
        // A release after a press on the button is the click: the sound plays, the press is
        // cleared and the button is returned. A release without a press returns null.
        if (input.MouseReleased(0)) {
            if (!HasFlags(UI_PRESSED)) return nullptr;
            if (m_colour.a > 0.0f) PlaySound(SOUND_CLICK);
            ClearFlags(UI_PRESSED);
        }
        return this;
    }
    ClearFlags(kFlagHoverPlayed);
    // A press dragged out keeps its image until the release, which clears the press outside the
    // button, so no click follows. Moving back in while held shows it pressed again.
    if (HasFlags(UI_PRESSED)) {
        if (input.MouseReleased(0)) ClearFlags(UI_PRESSED);
        return nullptr;
    }
    ShowState(STATE_NORMAL, HasFlags(kStyleAnimateNormal));
    ShiftCaption(false);
    return nullptr;
}

void CUiButton::DrawCaption(float x, float y) {
    if (!(m_textColour.a > 0.0f) || m_caption.empty() || !m_font) return;
    m_font->Draw(PixelCoord(x), PixelCoord(y), m_caption, PackColor(m_textColour));
}

void CUiButton::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN | 0x02000000)) return;
    // An animated state draws the sprite-sheet frame; otherwise the base render draws m_image with
    // the m_uv that ShowState set.
    if (m_animateState && m_animation.Animated()) {
        m_animation.Advance(CUiFrameAnimation::END_LOOP);
        RenderQuad(m_animation.Uv());
    } else {
        CUiObject::Render();
    }
    // The same checks as DrawCaption, here so the caption is not measured for nothing.
    if (!(m_textColour.a > 0.0f) || m_caption.empty() || !m_font) return;
    int32_t w = 0, h = 0;
    m_font->Measure(m_caption, &w, &h);
    const UiPoint a = GetAbsolutePos();
    // Centres the caption: a 100×24 button at (10,20) with a caption measured 40×12 gives x =
    // trunc(10 + 30) = 40 and y = trunc(20 + 6) = 26; pressed adds one to each.
    DrawCaption(std::trunc(a.x + m_textOffset.x + (m_size.x - static_cast<float>(w)) * 0.5f),
                std::trunc(a.y + m_textOffset.y + (m_size.y - static_cast<float>(h)) * 0.5f));
}

void CUiButton::SetEnabled(int enable) {
    // When disabling takes effect, the button returns to its normal image rather than staying
    // hovered or pressed.
    if (ApplyDisabledColour(enable, &m_textColour, &m_savedTextColour) && !enable) ShowState(STATE_NORMAL, false);
}

// Reading and writing walk one fixed order: 24 UV floats, each state's image entry, caption,
// colour, hover and click sound names, font, animation columns, rows and frame time. The caption
// is read straight into the member; the later fields go through locals and are applied only once
// all were read.
int CUiButton::SerializeCommonPart(CLayoutStream& s) {
    float uv[24];
    // The three eight-float blocks are packed into one array so a single Floats call carries every
    // state.
    for (int i = 0; i < 3; ++i) std::memcpy(uv + 8 * i, m_stateUv[i], sizeof(m_stateUv[i]));
    if (!s.Floats(uv, 24)) return 0;
    for (int i = 0; i < 3; ++i) {
        if (s.Reading()) {
            std::memcpy(m_stateUv[i], uv + 8 * i, sizeof(m_stateUv[i]));
            int32_t index = -1;
            CResource* image = nullptr;
            std::string name;
            // The entry carries its own state index; a negative one leaves that state as it was.
            // SetImage takes over the reference and keeps the colour.
            if (!ReadLayoutStateImage(s, &index, &image, &name)) return 0;
            if (index >= 0) SetImage(index, image, false, name);
        } else if (!WriteLayoutStateImage(s, i, m_stateImageName[i])) {
            return 0;
        }
    }
    // The drawn coordinates start as the normal state's.
    if (s.Reading()) std::memcpy(m_uv, m_stateUv[0], sizeof(m_uv));
    // A disabled button keeps its own caption colour aside; that one is what the file holds.
    const UiColor& own = HasFlags(UI_DISABLED) ? m_savedTextColour : m_textColour;
    float colour[4] = {own.r, own.g, own.b, own.a};
    uint32_t font = FontIndex();
    uint32_t columns = m_animation.Columns(), rows = m_animation.Rows();
    float frameTime = m_animation.FrameTime();
    std::string hover = m_hoverSoundName, click = m_clickSoundName;
    if (!s.Field(m_caption) || !s.Floats(colour, 4) || !s.Field(hover) || !s.Field(click) || !s.Field(font) ||
        !s.Field(columns) || !s.Field(rows) || !s.Field(frameTime))
        return 0;
    if (!s.Reading()) return 1;
    m_textColour = {colour[0], colour[1], colour[2], colour[3]};
    // The saved colour holds the file's colour; a disabled button draws a dimmed copy of it.
    m_savedTextColour = m_textColour;
    if (HasFlags(UI_DISABLED)) m_textColour = DimmedColor(m_textColour);
    SetFont(font);
    m_animation.SetGrid(columns, rows, frameTime);
    m_hoverSoundName = hover;
    m_clickSoundName = click;
    // The names are kept even when loading fails, so writing the layout again keeps them.
    SetSounds(LoadSound(hover), LoadSound(click));
    // Sets m_image and m_uv from the images and coordinates just read.
    ShowState(STATE_NORMAL, HasFlags(kStyleAnimateNormal));
    return 1;
}

int CUiButton::SerializeLayoutPart(CLayoutStream& s) { return SerializeCommonPart(s); }
