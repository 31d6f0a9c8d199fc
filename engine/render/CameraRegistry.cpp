/*
 * Owns each registered camera and numbers it by its place in the list. A size change recomputes
 * every projection and sends each one to the device in turn, so the last camera's projection stays
 * set.
 */
#include "engine/render/CameraRegistry.h"

CServiceSlot<CCameraRegistry> g_pCameraRegistry{"g_pCameraRegistry"};

CCameraRegistry::CCameraRegistry(platform::CGfxDevice* device) : m_device(device) {
}

CCameraRegistry::~CCameraRegistry() {
    m_cameras.clear();
}

void CCameraRegistry::Register(CCamera* camera) {
    if (!camera) return;
    // The index is taken before the push, so the first camera gets 0.
    camera->index = static_cast<int32_t>(m_cameras.size());
    m_cameras.emplace_back(camera);
}

void CCameraRegistry::UpdateProjections(uint32_t width, uint32_t height) {
    for (auto& camera : m_cameras) {
        camera->SetProjection(width, height);
        if (m_device) m_device->SetTransform(platform::TS_PROJECTION, &camera->projection);
    }
}
