/*
 * Steps a sprite sheet of columns by rows frames. SetGrid and Restart rewind to frame 0, and
 * Advance, called each update, moves one frame each time the frame time has passed, writing that
 * frame's texture rectangle into m_uv.
 */
#include "ui/UiFrameAnimation.h"

#include "ui/NextDue.h"

CUiFrameAnimation::CUiFrameAnimation() { SetFrameUv(0); }

void CUiFrameAnimation::SetGrid(uint32_t columns, uint32_t rows, float frameTime) {
    m_columns = columns;
    m_rows = rows;
    m_frameTime = frameTime;
    Restart();
}

void CUiFrameAnimation::Restart() {
    m_frame = 0;
    m_elapsed = 0.0f;
    SetFrameUv(0);
}

void CUiFrameAnimation::SetFrame(uint32_t frame) {
    const uint64_t total = static_cast<uint64_t>(SafeColumns()) * SafeRows();
    // Frame numbers wrap: on a 4 by 2 sheet, frame 10 becomes frame 2.
    m_frame = static_cast<uint32_t>(frame % total);
    SetFrameUv(m_frame);
}

void CUiFrameAnimation::SetFrameUv(uint32_t frame) {
    const float columns = static_cast<float>(SafeColumns()), rows = static_cast<float>(SafeRows());
    // Frames run along a row, then down: frame 5 of a 4 by 2 sheet is column 1, row 1, so u0 =
    // 0.25, v0 = 0.5, and the rectangle spans a quarter by a half.
    const float u0 = static_cast<float>(frame % SafeColumns()) / columns;
    const float v0 = static_cast<float>(frame / SafeColumns()) / rows;
    const float u1 = u0 + 1.0f / columns, v1 = v0 + 1.0f / rows;
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    for (int i = 0; i < 8; ++i) m_uv[i] = uv[i];
}

int CUiFrameAnimation::Advance(End end) {
    if (!Animated()) return 0;
    const uint64_t total = static_cast<uint64_t>(SafeColumns()) * SafeRows();
    // The next frame is due once the frame time has passed, except on a sheet
    // that stays at its end and is there.
    if (!(m_elapsed > m_frameTime)) {
        if (end != END_STAY || m_frame < total) NoteDueIn(m_frameTime - m_elapsed);
        return 0;
    }
    m_elapsed = 0.0f;
    // m_frame counts frames already shown, so reaching total means the last one is up: END_HIDE
    // reports 1, END_STAY holds, and any other end wraps to frame 0.
    if (m_frame >= total) {
        if (end == END_HIDE) return 1;
        if (end == END_STAY) return 0;
        m_frame = 0;
    }
    // The rectangle set here is that of m_frame before the increment, so m_frame runs one ahead of
    // the shown frame.
    SetFrameUv(m_frame);
    ++m_frame;
    if (end != END_STAY || m_frame < total) NoteDueIn(m_frameTime);
    return 0;
}
