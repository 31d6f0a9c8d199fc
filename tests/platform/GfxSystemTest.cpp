/*
 * Checks the two graphics systems. The recording one has its mode list, depth formats, creation
 * failures and caps result set by the test, and it keeps the parameters of each create call. The
 * GL one must create a headless device and fill in a zero back-buffer size. A last test builds
 * fake device-node trees in a temporary folder to check when GpuDevicePresent reports a graphics
 * device.
 */
#include "platform/GfxSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/GlVideoMemory.h"
#include "tests/fixtures/TempFolder.h"

using namespace platform;

TEST(GfxSystem, RecordingSystemAnswersAsScripted) {
    CGfxRecordingSystem system;
    // Adapter 0 lists three modes, so index 3 is past the end; adapter 1 lists none.
    EXPECT_EQ(system.GetAdapterModeCount(0, FMT_X8R8G8B8), 3u);
    GfxDisplayMode mode;
    ASSERT_EQ(system.EnumAdapterModes(0, FMT_X8R8G8B8, 1, &mode), GFX_OK);
    EXPECT_EQ(mode.width, 1024u);
    EXPECT_EQ(system.EnumAdapterModes(0, FMT_X8R8G8B8, 3, &mode), GFXERR_INVALIDCALL);
    EXPECT_EQ(system.GetAdapterModeCount(1, FMT_X8R8G8B8), 0u);

    // Only D16 left: the framework's depth fall-back ends there.
    system.depthFormats = {FMT_D16};
    struct Case {
        uint32_t format;
        GfxResult want;
    } depth[] = {{FMT_D24S8, GFXERR_NOTAVAILABLE}, {FMT_D24X8, GFXERR_NOTAVAILABLE}, {FMT_D16, GFX_OK}};
    // With only D16 listed, the format check and the depth match both refuse D24S8 and D24X8 as
    // not available.
    for (const auto& c : depth) {
        EXPECT_EQ(system.CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_DEPTHSTENCIL, 1, c.format), c.want);
        EXPECT_EQ(system.CheckDepthStencilMatch(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_X8R8G8B8, c.format), c.want);
    }

    // Creation failures are counted and every attempt's parameters kept.
    system.failCreates = 1;
    GfxPresentParameters p;
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = FMT_D24S8;
    std::unique_ptr<CGfxDevice> device;
    // Both D24S8 attempts fail, the first scripted by failCreates; switching to D16 lets the third
    // through.
    EXPECT_EQ(system.CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_MULTITHREADED, &p, &device), GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system.CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_MULTITHREADED, &p, &device), GFXERR_NOTAVAILABLE);
    p.autoDepthStencilFormat = FMT_D16;
    ASSERT_EQ(system.CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_MULTITHREADED, &p, &device), GFX_OK);
    // All three attempts are kept in order, the failed ones included.
    ASSERT_EQ(system.createCalls.size(), 3u);
    EXPECT_EQ(system.createCalls[1].autoDepthStencilFormat, static_cast<uint32_t>(FMT_D24S8));
    // The device reports an X8R8G8B8 back buffer, though the test never set that format.
    EXPECT_EQ(device->GetPresentParameters().backBufferFormat, static_cast<uint32_t>(FMT_X8R8G8B8));
    // capsResult replaces the result GetDeviceCaps returns.
    system.capsResult = GFXERR_NOTAVAILABLE;
    GfxCaps caps;
    EXPECT_EQ(system.GetDeviceCaps(0, DEVTYPE_HAL, &caps), GFXERR_NOTAVAILABLE);
}

TEST(GfxSystem, GlSystemCreatesAHeadlessDevice) {
    CGfxGlSystem system;
    GfxAdapterIdentifier id;
    ASSERT_EQ(system.GetAdapterIdentifier(0, 0, &id), GFX_OK);
    GfxCaps caps;
    ASSERT_EQ(system.GetDeviceCaps(0, DEVTYPE_HAL, &caps), GFX_OK);
    // The GL caps claim hardware transform and lighting; all three depth formats are accepted,
    // while a color format is refused as a depth format.
    EXPECT_NE(caps.devCaps & DEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_GT(system.GetAdapterModeCount(0, FMT_X8R8G8B8), 0u);
    for (uint32_t f : {FMT_D16, FMT_D24X8, FMT_D24S8})
        EXPECT_EQ(system.CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_DEPTHSTENCIL, 1, f), GFX_OK);
    EXPECT_EQ(system.CheckDeviceFormat(0, DEVTYPE_HAL, FMT_X8R8G8B8, USAGE_DEPTHSTENCIL, 1, FMT_A8R8G8B8),
              GFXERR_NOTAVAILABLE);
    EXPECT_EQ(system.CheckDeviceType(0, DEVTYPE_HAL, FMT_X8R8G8B8, FMT_X8R8G8B8, false), GFX_OK);

    GfxPresentParameters p;  // 0 x 0: the device picks its size
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = FMT_D24S8;
    p.presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    std::unique_ptr<CGfxDevice> device;
    ASSERT_EQ(system.CreateDevice(0, DEVTYPE_HAL, nullptr, CREATE_HARDWARE_VERTEXPROCESSING, &p, &device), GFX_OK);
    // The chosen 1024x768 size is written back into the caller's parameters.
    EXPECT_EQ(p.backBufferWidth, 1024u);
    EXPECT_EQ(p.backBufferHeight, 768u);
    EXPECT_EQ(device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0), GFX_OK);
    EXPECT_EQ(device->Present(), GFX_OK);
    p.autoDepthStencilFormat = FMT_A8R8G8B8;
    std::unique_ptr<CGfxDevice> refused;
    // A color format as the automatic depth format makes creation fail and leaves the out pointer
    // null.
    EXPECT_EQ(system.CreateDevice(0, DEVTYPE_HAL, nullptr, 0, &p, &refused), GFXERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

// The video-memory check starts a headless driver only where a graphics device
// could answer it: a DRM card or render node, or NVIDIA's own node.
TEST(GfxSystem, AGraphicsDeviceIsSeenByItsNodes) {
    struct Case {
        std::vector<std::string> nodes;  // folders end in '/'
        bool present;
    } cases[] = {
        {{}, false},
        {{"dri/"}, false},
        {{"dri/by-path/", "null", "nvidiactl"}, false},
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidia0"}, true},
    };
    // A bare dri folder, a by-path folder, and null or nvidiactl files do not count; a card or
    // render node under dri does, and so does nvidia0.
    for (const Case& c : cases) {
        TempFolder dev;
        for (const std::string& node : c.nodes) {
            // A trailing slash makes an empty folder; other entries become empty files, with their
            // parent folders made first.
            if (node.back() == '/')
                std::filesystem::create_directories(dev.path() + "/" + node);
            else {
                std::filesystem::create_directories(std::filesystem::path(dev.path() + "/" + node).parent_path());
                std::ofstream(dev.path() + "/" + node) << "";
            }
        }
        EXPECT_EQ(GpuDevicePresent(dev.path()), c.present) << ::testing::PrintToString(c.nodes);
    }
}
