/*
 * Tests CRenderStateCache against a recording device that logs each call it receives. Identical
 * render, stage and sampler states reach the device only once. The comparison is against the
 * device's own record, so a value changed through another setter is sent again.
 */
#include "engine/render/RenderStateCache.h"

#include <gtest/gtest.h>

#include "engine/render/DeviceStates.h"
#include "platform/GfxRecordingDevice.h"

using namespace platform;

TEST(RenderStateCache, RepeatedValuesNeverReachTheDevice) {
    CGfxRecordingDevice device;
    CBound<CRenderStateCache> cache;
    EXPECT_TRUE(g_pRenderStateCache.Holds(cache));
    // Before SetDevice, every set fails with GFXERR_INVALIDCALL.
    EXPECT_EQ(cache.SetRenderState(RS_ZENABLE, 1), GFXERR_INVALIDCALL);  // no device yet
    cache.SetDevice(&device);
    EXPECT_EQ(GetDevice(), &device);
    device.ClearLog();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.SetRenderState(RS_LIGHTING, 0), GFX_OK);
        EXPECT_EQ(cache.SetTextureStageState(1, TSS_COLOROP, TOP_MODULATE), GFX_OK);
        EXPECT_EQ(cache.SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR), GFX_OK);
        EXPECT_EQ(cache.SetSamplerState(3, SAMP_MINFILTER, TEXF_LINEAR), GFX_OK);
    }
    // Three passes produce one device call per state. Samplers 0 and 3 are counted separately, so
    // values are tracked per stage.
    EXPECT_EQ(device.Count("RenderState"), 1u);
    EXPECT_EQ(device.Count("StageState"), 1u);
    EXPECT_EQ(device.Count("Sampler 0"), 1u);
    EXPECT_EQ(device.Count("Sampler 3"), 1u);
}

// One record, the device's: a value set by another path is never hidden by a
// stale copy.
TEST(RenderStateCache, NoCopyGoesStaleBehindAnotherSetter) {
    CGfxRecordingDevice device;
    CBound<CRenderStateCache> cache;
    cache.SetDevice(&device);
    cache.SetRenderState(RS_LIGHTING, 0);
    cache.SetSamplerState(1, SAMP_MAGFILTER, TEXF_POINT);
    // Both values are changed behind the cache, so its repeats of the first values must reach the
    // device, which ends holding 0.
    SetRenderStateCached(device, RS_LIGHTING, 1);
    device.SetSamplerState(1, SAMP_MAGFILTER, TEXF_LINEAR);
    device.ClearLog();
    cache.SetRenderState(RS_LIGHTING, 0);
    cache.SetSamplerState(1, SAMP_MAGFILTER, TEXF_POINT);
    EXPECT_EQ(device.Count("RenderState"), 1u);
    EXPECT_EQ(device.Count("Sampler 1"), 1u);
    uint32_t value = 7;
    ASSERT_EQ(device.GetRenderState(RS_LIGHTING, &value), GFX_OK);
    EXPECT_EQ(value, 0u);
}
