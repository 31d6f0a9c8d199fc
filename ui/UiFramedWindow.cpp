#include "ui/UiFramedWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ErrorReport.h"
#include "engine/core/NameHash.h"
#include "engine/input/ZEMDXInput.h"
#include "ui/NextDue.h"
#include "ui/UiManager.h"

namespace {

const char* const kDecorNames[] = {
    "ID_STT_SIDE_DECOR1",    "ID_STT_SIDE_DECOR2",       "ID_STT_SIDE_DECOR3",     "ID_STT_SIDE_DECOR4",
    "ID_STT_SIDE_TOP_DECOR", "ID_STT_SIDE_BOTTOM_DECOR", "ID_STT_SIDE_LEFT_DECOR", "ID_STT_SIDE_RIGHT_DECOR",
};

// The pointer has left an element when it is outside the element's
// rectangle (edges outside, as in the hit test), or when the element is no
// longer on the screen (it or a window holding it hidden or undrawn). The
// cursor is tested here: an element that is hidden or disabled does not hit-
// test itself and keeps its last answer.
bool PointerLeft(CUiObject& element, CZEMDXInput& input) {
    for (const CUiObject* o = &element; o; o = o->Parent())
        if (o->HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return true;
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    const UiPoint a = element.GetAbsolutePos(), size = element.Size();
    const float x = static_cast<float>(cursor.x), y = static_cast<float>(cursor.y);
    return !(x > a.x && x < a.x + size.x && y > a.y && y < a.y + size.y);
}

}  // namespace

CUiFramedWindow::CUiFramedWindow() = default;

CUiFramedWindow::~CUiFramedWindow() {
    // Gone with the manager's binding when the manager's own destructor deletes it.
    if (g_pUiManager.IsBound() && g_pUiManager->Tooltip() == this) g_pUiManager->SetTooltip(nullptr);
}

int CUiFramedWindow::OnLayoutLoaded() {
    m_text = static_cast<CUiStatic*>(Bind("ID_STT_STRING", UI_TYPE_STATIC));
    if (!m_text) return 0;
    for (int i = 0; i < DECOR_COUNT; ++i) {
        m_decor[i] = static_cast<CUiStatic*>(Bind(kDecorNames[i], UI_TYPE_STATIC));
        if (!m_decor[i]) return 0;
    }
    return 1;
}

UiPoint CUiFramedWindow::CornerSize() const { return m_decor[CORNER_TL] ? m_decor[CORNER_TL]->Size() : UiPoint{}; }

UiPoint CUiFramedWindow::LayOutFrame(float width, float height) {
    const UiPoint c = CornerSize();
    const float right = c.x + width, bottom = c.y + height;
    m_decor[CORNER_TL]->SetPosition(0, 0);
    m_decor[CORNER_TR]->SetPosition(right, 0);
    m_decor[CORNER_BL]->SetPosition(0, bottom);
    m_decor[CORNER_BR]->SetPosition(right, bottom);
    m_decor[EDGE_TOP]->SetPosition(c.x, 0);
    m_decor[EDGE_TOP]->SetSize(width, c.y);
    m_decor[EDGE_BOTTOM]->SetPosition(c.x, bottom);
    m_decor[EDGE_BOTTOM]->SetSize(width, c.y);
    m_decor[EDGE_LEFT]->SetPosition(0, c.y);
    m_decor[EDGE_LEFT]->SetSize(c.x, height);
    m_decor[EDGE_RIGHT]->SetPosition(right, c.y);
    m_decor[EDGE_RIGHT]->SetSize(c.x, height);
    const UiPoint size{std::trunc(2 * c.x + width), std::trunc(2 * c.y + height)};
    SetSize(size.x, size.y);
    return size;
}

void CUiFramedWindow::LayOutTooltip(CZEMDXInput& input) {
    const UiPoint text = m_text->LabelSize();
    const float width = text.x + kTextPadding;
    LayOutFrame(width, text.y);
    const UiPoint c = CornerSize();
    m_text->SetPosition(c.x, c.y);
    m_text->SetSize(width, text.y);
    // Below the pointer (or the element); where that runs off the screen's
    // foot, above it; and never past an edge, so the whole text reads.
    float x = m_shownPosition.x, below = m_shownPosition.y + m_anchorSize.y, above = m_shownPosition.y;
    if (g_pUiManager->TooltipShowFlag()) {
        platform::CursorPoint cursor{};
        input.GetCursor(&cursor);
        x = static_cast<float>(cursor.x);
        below = static_cast<float>(cursor.y) + 20;
        above = static_cast<float>(cursor.y);
    }
    const UiPoint size = Size();
    const float screenWidth = static_cast<float>(CUiManager::kScreenWidth);
    const float screenHeight = static_cast<float>(CUiManager::kScreenHeight);
    float y = below + size.y > screenHeight ? above - size.y : below;
    x = std::max(0.0f, std::min(x, screenWidth - size.x));
    y = std::max(0.0f, std::min(y, screenHeight - size.y));
    SetPosition(std::trunc(x), std::trunc(y));
}

CUiObject* CUiFramedWindow::ProcessInput(float dt, CZEMDXInput& input) {
    m_hoverTime += dt;
    CUiObject* target = g_pUiManager->TooltipTarget();
    if (!target || !m_text) {
        AddFlags(UI_NOT_DRAWN);
        m_shown = nullptr;
        m_hoverTime = 0.0f;
        return nullptr;
    }
    // The manager names a new target only while the pointer is over a window:
    // over the world the last one stays named, and the tip goes with the
    // pointer's leaving it.
    const bool left = PointerLeft(*target, input);
    if (target != m_shown || left) {
        m_hoverTime = 0.0f;
        m_shown = target;
        AddFlags(UI_NOT_DRAWN);
        m_shownPosition = target->GetAbsolutePos();
        m_anchorSize = target->Size();
        // A pointer at rest on a new element gets its tip after the delay
        // even when no input comes meanwhile.
        if (!left && !target->Text().empty()) NoteDueIn(kTooltipDelay);
        return nullptr;
    }
    if (!(m_hoverTime > kTooltipDelay)) {
        if (!target->Text().empty()) NoteDueIn(kTooltipDelay - m_hoverTime);
        return nullptr;
    }
    // The element's text can change under the resting pointer (an item used
    // up or spent, a skill learned): the tip follows it, and goes with it.
    if (target->Text().empty()) {
        AddFlags(UI_NOT_DRAWN);
        return nullptr;
    }
    if (m_text->GetText() != target->Text()) m_text->SetText(target->Text());
    ClearFlags(UI_NOT_DRAWN);
    LayOutTooltip(input);
    return nullptr;
}
