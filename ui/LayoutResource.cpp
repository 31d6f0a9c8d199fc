/*
 * Ties a UI window to a layout resource. Loading reads the layout into the window and adds it to
 * the UI manager's lower windows. Unloading or destroying the resource deletes the window once.
 */
#include "ui/LayoutResource.h"

#include "engine/core/ErrorReport.h"
#include "engine/resource/ResourceManager.h"
#include "ui/UiManager.h"
#include "ui/UiWindow.h"

CLayoutResource::CLayoutResource(CUiWindow* owner) : CResource(RES_LAYOUT), m_window(owner) {}

CLayoutResource::~CLayoutResource() { DeleteWindow(); }

void CLayoutResource::DeleteWindow() {
    CUiWindow* window = m_window;
    if (!window) return;
    // Cleared before the delete, so a second call (Unload and then the destructor) finds nothing
    // to do.
    m_window = nullptr;
    window->SetLayoutResource(nullptr);
    // The application's resource manager outlives its UI manager: a layout
    // released after the UI manager's end deletes its window itself.
    if (g_pUiManager.IsBound())
        g_pUiManager->DeleteWindow(window);
    else
        delete window;
}

int CLayoutResource::Load(const char* path, int) {
    if (!m_window) {
        ErrorReport().SetError(ERR_DATA, "Layout %s has no window to load into", Name());
        return 0;
    }
    m_window->SetLayoutResource(this);
    if (!m_window->LoadLayout(path, Offset(), Size())) return 0;
    g_pUiManager->AddLowerWindow(m_window);
    SetState(1);
    return 1;
}

void CLayoutResource::Unload() {
    DeleteWindow();
    CResource::Unload();
}

void RegisterLayoutResource(CResourceManager& manager) {
    manager.SetFactory(RES_LAYOUT, [](CUiWindow* owner) { return new CLayoutResource(owner); });
}
