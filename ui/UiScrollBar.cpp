/*
 * Drives a vertical scroll bar built from three buttons: a thumb and two arrows. SetRange fixes
 * the range and, through UpdateStep, the pixels per position, which is the thumb's free travel
 * divided by the range. SetPosition and FollowCursor convert between a position and the thumb's
 * offset using that step, so the step must be recomputed after the bar or thumb changes size. Each
 * frame ProcessInput offers the input first to the thumb for dragging, then to the arrows for
 * stepping (repeating once held past kRepeatDelay), and finally treats a release on the bar itself
 * as a jump to the cursor.
 */
#include "ui/UiScrollBar.h"

#include "ui/NextDue.h"

#include <algorithm>
#include <cmath>

#include "engine/input/ZEMDXInput.h"
#include "ui/UiWindow.h"

CUiScrollBar::CUiScrollBar() { m_typeId = UI_TYPE_SCROLLBAR; }

void CUiScrollBar::Create(CUiObject* parent, const std::string& name, float x, float y, float width, float height,
                          uint32_t style) {
    CUiObject::Create(parent, name, x, y, width, height, style);
    AddFlags(style);
    // A second Create keeps the existing parts, so they are made and added to the child list only
    // once.
    if (!m_children.empty()) return;
    // All three parts start zero high. SetArrowSize gives the arrows their height; the thumb's
    // height is set elsewhere.
    m_thumb.Create(this, "MID_FrontCtrl", 0, 0, width, 0, 0);
    m_up.Create(this, "MID_SideButton1", 0, 0, width, 0, 0);
    m_down.Create(this, "MID_SideButton2", 0, height, width, 0, 0);
    AddChild(&m_thumb);
    AddChild(&m_up);
    AddChild(&m_down);
}

void CUiScrollBar::CreateForLayout(CUiWindow* window, const std::string& name) {
    Create(window, name, 0, 0, 0, 0, kStyleVertical);
}

void CUiScrollBar::SetArrowSize(float size) {
    m_arrowSize = size;
    m_up.SetPosition(0, 0);
    m_up.SetSize(m_size.x, size);
    // The down arrow's top is the bar's height minus size: a 200-high bar with size 16 puts it at
    // 184.
    m_down.SetPosition(0, m_size.y - size);
    m_down.SetSize(m_size.x, size);
    // Only the thumb's width follows the bar. The step is recomputed because the bar's size may
    // have changed since the last SetRange.
    m_thumb.SetSize(m_size.x, m_thumb.Size().y);
    UpdateStep();
}

void CUiScrollBar::UpdateStep() {
    const float travel = std::max(0.0f, m_size.y - m_thumb.Size().y);
    // Bar 200 and thumb 40 give a travel of 160, so with range 8 each position is 20 pixels. A
    // range of 0 divides by 1 so nothing divides by zero, but only position 0 is accepted.
    m_step = travel / static_cast<float>(m_range == 0 ? 1 : m_range);
}

void CUiScrollBar::SetRange(uint32_t total, uint32_t page) {
    // Total 30 and page 10 give 20. Total 5 and page 10 give 0 instead of wrapping the unsigned
    // subtraction. A position past the new range is pulled back to its end.
    m_range = total > page ? total - page : 0;
    UpdateStep();
    if (m_position > m_range) SetPosition(m_range);
}

void CUiScrollBar::SetPosition(uint32_t n) {
    // Out-of-range values are ignored, not clamped.
    if (n > m_range) return;
    m_position = n;
    m_thumb.SetPosition(m_thumb.Position().x, static_cast<float>(n) * m_step);
}

void CUiScrollBar::StepBy(int delta) {
    // Every step moves one position whatever the size of delta. At either end nothing moves and
    // the moved flag is not set.
    if (delta < 0 && m_position == 0) return;
    if (delta > 0 && m_position >= m_range) return;
    SetPosition(delta < 0 ? m_position - 1 : m_position + 1);
    m_moved = 1;
}

void CUiScrollBar::FollowCursor(float cursorY) {
    const float travel = std::max(0.0f, m_size.y - m_thumb.Size().y);
    // The thumb's top goes half its height above the cursor, measured from the bar's absolute top,
    // and is clamped to the travel.
    const float y = std::clamp(cursorY - m_thumb.Size().y * 0.5f - GetAbsolutePos().y, 0.0f, travel);
    // Adding 0.5 rounds to the nearest position: with step 20, y 50 gives 2.5 + 0.5, which
    // truncates to 3. A zero step, meaning no travel, gives 0.
    const double position = m_step > 0.0f ? static_cast<double>(y) / m_step + 0.5 : 0.0;
    m_position = position >= static_cast<double>(m_range) ? m_range : static_cast<uint32_t>(position);
    m_thumb.SetPosition(m_thumb.Position().x, y);
    m_moved = 1;
}

CUiObject* CUiScrollBar::ProcessInput(float dt, CZEMDXInput& input) {
    if (HasFlags(UI_HIDDEN | UI_DISABLED | UI_HIT_DRAG_AREA | UI_TAKES_ALL)) {
        ClearFlags(UI_PRESSED);
        return nullptr;
    }
    // Each frame the parts copy the bar's pointer-over and blocked flags, so they react only when
    // the bar itself would.
    const uint32_t shared = UI_POINTER_OVER | UI_BLOCKED;
    for (CUiButton* part : {&m_thumb, &m_up, &m_down}) {
        part->ClearFlags(shared);
        part->AddFlags(Flags() & shared);
    }
    platform::CursorPoint cursor{};
    input.GetCursor(&cursor);
    // Cleared before the hit test, which is skipped while blocked, so a blocked bar treats the
    // pointer as outside.
    m_pointerInside = 0;
    if (!HasFlags(UI_BLOCKED)) HitTest({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});

    CUiObject* took = m_thumb.ProcessInput(dt, input);
    // While the thumb is pressed and the left button is still down, the bar follows the cursor and
    // reports the thumb as the taker.
    if (m_thumb.HasFlags(UI_PRESSED) && input.MouseDown(0)) {
        FollowCursor(static_cast<float>(cursor.y));
        AddFlags(UI_PRESSED);
        return &m_thumb;
    }
    ClearFlags(UI_PRESSED);
    if (took) return took;
    for (CUiButton* arrow : {&m_up, &m_down}) {
        const int delta = arrow == &m_up ? -1 : 1;
        CUiObject* hit = arrow->ProcessInput(dt, input);
        if (!hit) continue;
        // A release steps once and restarts the hold timer. Holding accumulates dt, and NoteDueIn
        // asks for a frame by the time the repeat delay runs out.
        if (input.MouseReleased(0)) {
            StepBy(delta);
            m_heldTime = 0.0f;
        } else if (arrow->HasFlags(UI_PRESSED)) {
            m_heldTime += dt;
            // Held past the delay the arrow steps every frame.
            if (m_heldTime > kRepeatDelay) StepBy(delta);
            NoteDueIn(kRepeatDelay - m_heldTime);
        } else {
            m_heldTime = 0.0f;
        }
        return hit;
    }
    if (!m_pointerInside || !HasFlags(UI_POINTER_OVER)) return nullptr;
    // A release on the bar outside its parts jumps the thumb to the cursor.
    if (input.MouseReleased(0)) FollowCursor(static_cast<float>(cursor.y));
    return this;
}

void CUiScrollBar::Render() {
    if (HasFlags(UI_HIDDEN | UI_NOT_DRAWN)) return;
    CUiObject::Render();
    for (CUiObject* part : m_children) part->Render();
}

void CUiScrollBar::SetEnabled(int enable) {
    for (CUiObject* part : m_children) part->SetEnabled(enable);
    ApplyDisabledColour(enable);
}
