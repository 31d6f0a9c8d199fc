// The program's own mouse cursors, by the resource ids the screens' cursor
// list names, and the cursor host that makes them into the window's cursors.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/render/ZEMD3DApp.h"
#include "ui/UiCursorHost.h"

struct CursorPicture {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> argb;  // 0xAARRGGBB, rows from the top
};

// The picture of the cursor resource with that id; false for an id the
// program has no cursor for.
bool LoadCursorPicture(uint32_t resourceId, CursorPicture* picture);

// Cursors of the application's window. The list is loaded on the loader
// thread, where the window must not be touched: a handle is the resource id,
// and the window's cursor is made on the main thread when first selected.
// The window is asked for each time: it is made after the host and goes
// before it.
class CAppCursorHost : public IUiCursorHost {
public:
    explicit CAppCursorHost(CZEMD3DApp& app) : m_app(app) {}
    uintptr_t LoadCursor(uint32_t resourceId) override;
    void SetCursor(uintptr_t handle) override;
    void ShowCursor(bool show) override;

private:
    CZEMD3DApp& m_app;
    platform::CWindow* m_madeFor = nullptr;
    std::map<uintptr_t, uintptr_t> m_made;  // resource id -> the window's cursor
};
