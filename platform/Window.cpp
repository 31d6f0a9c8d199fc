// The window's message queue and the test window. The SDL window is in SdlWindow.cpp.
#include "platform/Window.h"

namespace platform {

// Pumps platform events only when nothing is queued, so messages already posted go out first. With
// remove false the front message stays, and the next peek returns it again.
bool CWindow::PeekMessage(WindowMessage* message, bool remove) {
    if (m_queue.empty()) PumpEvents();
    if (m_queue.empty()) return false;
    *message = m_queue.front();
    if (remove) m_queue.pop_front();
    return true;
}

bool CWindow::WaitForMessage(uint32_t timeoutMs, SocketHandle wakeSocket) {
    if (m_queue.empty()) PumpEvents();
    bool data = false;
    // The wait runs only when pumping left the queue empty. A true from WaitEvents makes the
    // result true even with no message, for socket data.
    if (m_queue.empty()) data = WaitEvents(timeoutMs, wakeSocket);
    return data || !m_queue.empty();
}

void CWindow::ShowCursor(bool show) {
    // The first call always reaches the window system, since nothing is known yet. After that,
    // ShowCursor(false) twice counts as one request, not two.
    if (m_shownKnown && m_shown == show) return;
    m_shownKnown = true;
    m_shown = show;
    ++m_cursorRequests;
    ApplyCursorShown(show);
}

void CWindow::SetCursor(uintptr_t cursor) {
    // Same rule as ShowCursor: selecting the cursor already selected neither calls ApplyCursor nor
    // counts.
    if (m_cursorKnown && m_cursor == cursor) return;
    m_cursorKnown = true;
    m_cursor = cursor;
    ++m_cursorRequests;
    ApplyCursor(cursor);
}

void CWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    m_queue.push_back({message, wParam, lParam});
}

CTestWindow::CTestWindow(int width, int height, bool windowed)
    : m_width(width), m_height(height), m_fullscreen(!windowed) {}

bool CTestWindow::SetFullscreen(bool fullscreen) {
    m_fullscreen = fullscreen;
    return true;
}

WindowRect CTestWindow::GetWindowRect() const { return {m_x, m_y, m_x + m_width, m_y + m_height}; }

void CTestWindow::GetClientSize(int* width, int* height) const {
    *width = m_minimised ? 0 : m_width;
    *height = m_minimised ? 0 : m_height;
}

void CTestWindow::SetPlacement(int x, int y, int width, int height) {
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

uintptr_t CTestWindow::CreateCursor(const uint32_t* argb, int width, int height, int hotX, int hotY) {
    // A hot spot must lie inside the picture: a 32 x 32 cursor with hotX 32 is refused with 0.
    if (!argb || width <= 0 || height <= 0 || hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return 0;
    CursorPicture picture;
    picture.argb.assign(argb, argb + static_cast<size_t>(width) * static_cast<size_t>(height));
    picture.width = width;
    picture.height = height;
    picture.hotX = hotX;
    picture.hotY = hotY;
    m_cursors.push_back(std::move(picture));
    return m_cursors.size();  // handles count from 1: 0 is the system's cursor
}

const CTestWindow::CursorPicture* CTestWindow::SelectedCursor() const {
    // Handle h names m_cursors[h - 1]; 0, or any handle past the cursors made, gives null for the
    // system's cursor.
    if (m_cursor == 0 || m_cursor > m_cursors.size()) return nullptr;
    return &m_cursors[m_cursor - 1];
}

void CTestWindow::Minimise() {
    m_minimised = true;
    QueueEvent(WM_SIZE, SIZE_MINIMIZED);
}

void CTestWindow::Restore() {
    m_minimised = false;
    // lParam packs the client size with the height in the high 16 bits and the width in the low,
    // so 640 x 480 gives (480 << 16) | 640.
    QueueEvent(WM_SIZE, SIZE_RESTORED, (static_cast<intptr_t>(m_height) << 16) | m_width);
}

void CTestWindow::SetFocus(bool focus) {
    m_focus = focus;
    QueueEvent(focus ? WM_SETFOCUS : WM_KILLFOCUS);
    QueueEvent(WM_ACTIVATEAPP, focus ? 1 : 0);
}

void CTestWindow::QueueEvent(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    m_events.push_back({message, wParam, lParam});
}

bool CTestWindow::WaitEvents(uint32_t, SocketHandle wakeSocket) {
    // The timeout is ignored: queued test events move into the queue, then the arrival watch is
    // asked without waiting.
    PumpEvents();
    return m_arrivals.Wait(wakeSocket, 0);
}

void CTestWindow::PumpEvents() {
    while (!m_events.empty()) {
        const WindowMessage m = m_events.front();
        m_events.pop_front();
        PostMessage(m.message, m.wParam, m.lParam);
    }
}

}  // namespace platform
