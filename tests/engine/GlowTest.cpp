#include "engine/render/ZEMGauss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

#include "platform/GfxGlDevice.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tools/StandardEffects.h"

using namespace platform;

namespace {

// Four tiles of the add a side: the glow's corner far from the patches is not drawn over.
constexpr uint32_t kSize = 128;

uint32_t Red(uint32_t argb) { return (argb >> 16) & 0xFF; }

// The two ways the glow is made: worked out in memory on a renderer that
// reads back cheaply (the software renderer here), drawn pass by pass on a GPU.
enum class Way { InMemory, Drawn };

std::unique_ptr<CGfxGlDevice> GlFor(Way way, uint32_t size) {
    return way == Way::InMemory ? CreateHeadlessGl(size, true) : CreateHeadlessGlLikeGpu(size, true);
}

const char* NameOf(Way way) { return way == Way::InMemory ? "in memory" : "drawn"; }

// The largest difference of any channel between two pictures.
int WorstChannel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, size_t* at) {
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
            if (d > worst) worst = d, *at = i;
        }
    return worst;
}

}  // namespace

TEST(GlowWeights, FollowTheGaussianOfDeviationSeven) {
    float w[CZEMGauss::kTaps];
    ComputeGaussWeights(7.0f, 1.5f, w);
    const float expected[] = {0.085488f, 0.084620f, 0.082069f, 0.077986f, 0.072610f, 0.066239f, 0.059206f};
    for (int i = 0; i < CZEMGauss::kTaps; ++i) EXPECT_NEAR(w[i], expected[i], 1e-5f) << i;
}

TEST(Glow, ReleaseIsHarmlessAndASizeOfZeroDividesNothing) {
    CGfxRecordingDevice device;
    CGfxEffect* effect = nullptr;
    std::vector<uint8_t> bytes = GaussEffectFile();
    ASSERT_EQ(CreateEffect(&device, bytes.data(), bytes.size(), &effect), GFX_OK);
    {
        CZEMGauss glow(&device);
        glow.Release();
        glow.SetSize(0, 0, 0.25f);
        glow.Create(effect, FMT_A8R8G8B8);
        glow.Render();
        glow.Release();
        glow.Release();
        EXPECT_EQ(CZEMGauss::LiveCount(), 1u);
    }
    EXPECT_EQ(CZEMGauss::LiveCount(), 0u);
    EXPECT_EQ(device.HeldDefaultPoolResources(), 0u);
    GfxRelease(effect);
}

// A read-back every frame is cheap where the pixels are in memory already:
// there the scene is read once and the glow worked out from it. A GPU would
// first finish every draw queued before it, so there the passes are drawn
// whole and nothing is read back.
TEST(Glow, ReadsTheSceneBackOnlyWhereThatIsCheap) {
    for (const bool cheap : {true, false}) {
        SCOPED_TRACE(cheap ? "read back cheaply" : "a GPU");
        struct CCountingDevice : CGfxRecordingDevice {
            explicit CCountingDevice(bool cheap) : cheap(cheap) {}
            bool ReadsBackCheaply() const override { return cheap; }
            GfxResult ReadSurface(CGfxSurface* surface, std::vector<uint32_t>* argb) override {
                ++reads;
                return CGfxRecordingDevice::ReadSurface(surface, argb);
            }
            bool cheap;
            int reads = 0;
        } device(cheap);
        CGfxEffect* effect = nullptr;
        std::vector<uint8_t> bytes = GaussEffectFile();
        ASSERT_EQ(CreateEffect(&device, bytes.data(), bytes.size(), &effect), GFX_OK);
        CZEMGauss glow(&device);
        glow.SetSize(kSize, kSize, 0.25f);
        ASSERT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
        glow.Render();
        EXPECT_EQ(device.reads, cheap ? 1 : 0);
        glow.Release();
        GfxRelease(effect);
    }
}

// The glow a full-size pass would give, one channel: the bright part of
// every pixel, blurred across and down with the 7-tap kernel (edges clamped),
// added to the scene at the player's strength.
std::vector<float> FullSizeGlow(const std::vector<float>& scene, float strength) {
    float w[CZEMGauss::kTaps];
    ComputeGaussWeights(7.0f, 1.5f, w);
    auto at = [](const std::vector<float>& img, int x, int y) {
        x = std::clamp(x, 0, static_cast<int>(kSize) - 1);
        y = std::clamp(y, 0, static_cast<int>(kSize) - 1);
        return img[static_cast<size_t>(y) * kSize + x];
    };
    std::vector<float> bright(scene.size()), across(scene.size()), out(scene.size());
    for (size_t i = 0; i < scene.size(); ++i) {
        const float t = std::clamp((scene[i] - 0.5f) / 0.5f, 0.0f, 1.0f);  // grey: luminance is the level
        bright[i] = scene[i] * t * t * (3 - 2 * t);
    }
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<float>& from = pass ? across : bright;
        std::vector<float>& to = pass ? out : across;
        for (int y = 0; y < static_cast<int>(kSize); ++y)
            for (int x = 0; x < static_cast<int>(kSize); ++x) {
                float sum = 0;
                for (int i = 1 - CZEMGauss::kTaps; i < CZEMGauss::kTaps; ++i)
                    sum += w[std::abs(i)] * (pass ? at(from, x, y + i) : at(from, x + i, y));
                to[static_cast<size_t>(y) * kSize + x] = sum;
            }
    }
    for (size_t i = 0; i < scene.size(); ++i) out[i] = std::min(1.0f, scene[i] + strength * out[i]);
    return out;
}

// The glow works on reduced targets; what the player sees stays the
// full-size glow within a few levels, at the normal strength and at the
// player's strongest (where the sum saturates), and beyond its reach stays
// the scene, either way it is made. The scene's samplers and blending are
// left as they were.
class GlowStrength : public ::testing::TestWithParam<std::tuple<float, Way>> {};

TEST_P(GlowStrength, ABrightSquareGlowsAsTheFullSizeGlowWould) {
    const float blurValue = std::get<0>(GetParam());  // 0: unset, the normal strength
    auto device = GlFor(std::get<1>(GetParam()), kSize);
    ASSERT_NE(device, nullptr);
    CGfxEffect* effect = nullptr;
    std::string errors;
    std::vector<uint8_t> bytes = GaussEffectFile();
    ASSERT_EQ(CreateEffect(device.get(), bytes.data(), bytes.size(), &effect, &errors), GFX_OK) << errors;

    CZEMGauss glow(device.get());
    glow.SetSize(kSize, kSize, 0.25f);
    ASSERT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
    ASSERT_EQ(glow.Target(1)->GetWidth(), kSize / CZEMGauss::kReduction);
    // The scene: a white 16 x 16 square, a light grey 3 x 3 patch and one
    // lone white pixel on an odd column, in black; the scene's samplers left
    // at point filtering.
    std::vector<float> scene(static_cast<size_t>(kSize) * kSize, 0.0f);
    device->SetRenderTarget(0, glow.Surface(0));
    device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const struct {
        GfxRect rect;
        uint32_t grey;
    } patches[] = {{{24, 24, 40, 40}, 0xFF}, {{6, 50, 9, 53}, 0xD0}, {{51, 9, 52, 10}, 0xFF}};
    for (const auto& patch : patches) {
        device->Clear(1, &patch.rect, CLEAR_TARGET, 0xFF000000 | patch.grey * 0x010101u, 1.0f, 0);
        for (int y = patch.rect.top; y < patch.rect.bottom; ++y)
            for (int x = patch.rect.left; x < patch.rect.right; ++x)
                scene[static_cast<size_t>(y) * kSize + x] = static_cast<float>(patch.grey) / 255.0f;
    }
    for (uint32_t stage = 0; stage < 2; ++stage) {
        device->SetSamplerState(stage, SAMP_MINFILTER, TEXF_POINT);
        device->SetSamplerState(stage, SAMP_MAGFILTER, TEXF_POINT);
    }
    const uint32_t sceneBlend[][2] = {
        {RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, BLEND_SRCALPHA}, {RS_DESTBLEND, BLEND_INVSRCALPHA}};
    for (const auto& [state, value] : sceneBlend) device->SetRenderState(state, value);
    if (blurValue > 0) effect->SetFloat("fColor", blurValue);
    glow.Render();
    uint32_t filter = 0;
    device->GetSamplerState(1, SAMP_MAGFILTER, &filter);
    EXPECT_EQ(filter, static_cast<uint32_t>(TEXF_POINT)) << "the scene's samplers are left as they were";
    for (const auto& [state, value] : sceneBlend) {
        uint32_t now = 0;
        device->GetRenderState(state, &now);
        EXPECT_EQ(now, value) << "the scene's blending is left as it was: state " << state;
    }

    const std::vector<uint32_t> px = ReadBackBuffer(*device);
    ASSERT_EQ(px.size(), static_cast<size_t>(kSize) * kSize);
    const std::vector<float> expected = FullSizeGlow(scene, blurValue > 0 ? blurValue / 1.8f : 1.0f);
    int worst = 0, worstAt = 0;
    for (size_t i = 0; i < px.size(); ++i) {
        const int diff = std::abs(static_cast<int>(Red(px[i])) - static_cast<int>(std::lround(expected[i] * 255)));
        if (diff > worst) worst = diff, worstAt = static_cast<int>(i);
    }
    // 10 levels at the normal strength; the reduction's error grows with the glow.
    const float strength = blurValue > 0 ? blurValue / 1.8f : 1.0f;
    EXPECT_LE(worst, std::lround(10 * strength)) << "at " << worstAt % kSize << ", " << worstAt / kSize;
    auto at = [&](int x, int y) { return Red(px[static_cast<size_t>(y) * kSize + x]); };
    for (int d : {2, 3}) {  // the glow itself, just outside each edge of the square
        EXPECT_GT(at(40 + d, 32), 0x20u) << d;
        EXPECT_GT(at(23 - d, 32), 0x20u) << d;
    }
    EXPECT_EQ(at(4, 4), 0u);
    EXPECT_EQ(at(60, 60), 0u);
    EXPECT_EQ(at(120, 120), 0u);
    glow.Release();
    GfxRelease(effect);
}

INSTANTIATE_TEST_SUITE_P(Glow, GlowStrength,
                         ::testing::Combine(::testing::Values(0.0f, 3.0f), ::testing::Values(Way::InMemory, Way::Drawn)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) > 0 ? "Strongest" : "Normal") +
                                    (std::get<1>(info.param) == Way::InMemory ? "InMemory" : "Drawn");
                         });

// Whatever the targets held before (anything, or the last frame's glow)
// never shows, either way the glow is made: a frame glows as the same scene
// glows in a glow that made no frame before, and a frame with nothing bright
// is the scene.
TEST(Glow, WhatItsTargetsOrTheLastFrameHeldDoesNotShow) {
    for (const Way way : {Way::InMemory, Way::Drawn}) {
        SCOPED_TRACE(NameOf(way));
        auto device = GlFor(way, kSize);
        ASSERT_NE(device, nullptr);
        CGfxEffect* effect = nullptr;
        std::vector<uint8_t> bytes = GaussEffectFile();
        ASSERT_EQ(CreateEffect(device.get(), bytes.data(), bytes.size(), &effect), GFX_OK);
        auto frame = [&](CZEMGauss& glow, const GfxRect& square, uint32_t leftover) {
            device->SetRenderTarget(0, glow.Surface(0));
            device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
            if (square.right > square.left) device->Clear(1, &square, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
            for (int i : {1, 2}) {
                device->SetRenderTarget(0, glow.Surface(i));
                device->Clear(0, nullptr, CLEAR_TARGET, leftover, 1.0f, 0);
            }
            glow.Render();
            return ReadBackBuffer(*device);
        };
        auto fresh = [&](const GfxRect& square) {
            CZEMGauss glow(device.get());
            glow.SetSize(kSize, kSize, 0.25f);
            EXPECT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
            return frame(glow, square, 0xFF000000);
        };
        // The moved square's add starts one tile to the right of the first
        // square, just past where that one's glow ends.
        const GfxRect nearCorner{12, 40, 28, 56}, moved{48, 40, 64, 56}, farCorner{90, 84, 106, 100}, none{};
        const std::vector<uint32_t> alone[] = {fresh(nearCorner), fresh(moved), fresh(farCorner)};
        ASSERT_EQ(alone[0].size(), static_cast<size_t>(kSize) * kSize);
        EXPECT_GT(Red(alone[0][48 * kSize + 30]), 0u) << "the square glows";

        CZEMGauss glow(device.get());
        glow.SetSize(kSize, kSize, 0.25f);
        ASSERT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
        EXPECT_EQ(frame(glow, nearCorner, 0xFF000000), alone[0]);
        EXPECT_EQ(frame(glow, nearCorner, 0xFFFFFFFF), alone[0]);
        EXPECT_EQ(frame(glow, moved, 0xFF808080), alone[1]) << "the glow moves with the square";
        EXPECT_EQ(frame(glow, farCorner, 0xFF000000), alone[2]) << "and far";
        EXPECT_EQ(frame(glow, moved, 0xFF000000), alone[1]) << "and back";
        const std::vector<uint32_t> dark = frame(glow, none, 0xFFFFFFFF);
        EXPECT_EQ(std::count(dark.begin(), dark.end(), 0xFF000000u), static_cast<std::ptrdiff_t>(dark.size()))
            << "nothing bright, nothing glows";
        EXPECT_EQ(frame(glow, nearCorner, 0xFF000000), alone[0]) << "and it glows again";
        glow.Release();
        GfxRelease(effect);
    }
}

// Both ways give the same picture, to a level of rounding, for
// colours about the brightness threshold, whose weights differ by channel,
// at a size the reduction divides and one it does not; worked out in memory,
// the glow draws only the add.
TEST(Glow, InMemoryAsDrawnAndOnlyTheAddDrawn) {
    for (const uint32_t size : {kSize, kSize - 2}) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> pictures[2];
        uint64_t draws[2] = {};
        for (const Way way : {Way::InMemory, Way::Drawn}) {
            auto device = GlFor(way, size);
            ASSERT_NE(device, nullptr);
            CGfxEffect* effect = nullptr;
            std::vector<uint8_t> bytes = GaussEffectFile();
            ASSERT_EQ(CreateEffect(device.get(), bytes.data(), bytes.size(), &effect), GFX_OK);
            effect->SetFloat("fColor", 2.4f);
            CZEMGauss glow(device.get());
            glow.SetSize(size, size, 0.25f);
            ASSERT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
            EXPECT_EQ(glow.WorksInMemory(), way == Way::InMemory);
            device->SetRenderTarget(0, glow.Surface(0));
            device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
            // Bands of colour: reds, yellows, cyans and blues that the
            // luminance's weights put on either side of the threshold, greys
            // about it, one white pixel and a white square near an edge.
            const uint32_t colours[] = {0xFFFF0000, 0xFFFFFF00, 0xFF00FFFF, 0xFF8080FF, 0xFFFFC800,
                                        0xFF00C8FF, 0xFF808080, 0xFF7F7F7F, 0xFFC0C0C0, 0xFF40FF40};
            for (int i = 0; i < 10; ++i) {
                const GfxRect band{3 + 12 * i, 10 + (i % 3) * 20, 13 + 12 * i, 17 + (i % 3) * 20};
                device->Clear(1, &band, CLEAR_TARGET, colours[i], 1.0f, 0);
            }
            const GfxRect pixel{61, 91, 62, 92};
            device->Clear(1, &pixel, CLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
            const auto edge = static_cast<int32_t>(size);
            const GfxRect square{edge - 9, edge - 14, edge, edge - 5};
            device->Clear(1, &square, CLEAR_TARGET, 0xFFF0F0F0, 1.0f, 0);
            const uint64_t before = device->GlDraws();
            glow.Render();
            draws[way == Way::Drawn] = device->GlDraws() - before;
            pictures[way == Way::Drawn] = ReadBackBuffer(*device);
            ASSERT_EQ(pictures[way == Way::Drawn].size(), static_cast<size_t>(size) * size);
            glow.Release();
            GfxRelease(effect);
        }
        size_t at = 0;
        EXPECT_LE(WorstChannel(pictures[0], pictures[1], &at), 1) << "at " << at % size << ", " << at / size;
        EXPECT_NE(pictures[0][39 * size + 20], 0xFF102030u) << "the yellow band glows";
        EXPECT_EQ(pictures[0][8 * size + 8], 0xFF102030u) << "the red band does not";
        EXPECT_EQ(draws[0], 1u) << "in memory: the add alone";
        EXPECT_EQ(draws[1], 4u) << "drawn: the four passes";
    }
}

// The blur and the add are drawn over the rectangles GlowingRects gives:
// every pixel whose linear-filtered read touches a texel that the blur's
// spread reaches from a bright texel must lie in exactly one of them (a pixel
// left out loses its glow, one covered twice gets it twice), and far from any
// glow nothing is drawn. Sides that divide by the reduction and sides rounded
// up; bright texels at the corners, on tile edges and alone in the middle;
// no spread, and the blur's.
TEST(GlowWeights, TheAddCoversEveryPixelTheGlowReachesOnce) {
    struct Case {
        uint32_t width, height;
        std::vector<std::pair<uint32_t, uint32_t>> glowing;  // texels
    };
    const Case cases[] = {
        {256, 256, {{31, 31}}},
        {256, 256, {{8, 8}, {7, 7}}},
        {256, 192, {{0, 0}, {63, 47}}},
        {1366, 766, {{341, 191}, {0, 100}, {170, 8}, {171, 15}}},
        {1366, 766, {}},
        {100, 60, {{12, 7}}},
    };
    for (const uint32_t spread : {0u, static_cast<uint32_t>(CZEMGauss::kTexelReach)})
    for (const Case& c : cases) {
        const uint32_t gw = (c.width + CZEMGauss::kReduction - 1) / CZEMGauss::kReduction;
        const uint32_t gh = (c.height + CZEMGauss::kReduction - 1) / CZEMGauss::kReduction;
        std::vector<uint32_t> texels(static_cast<size_t>(gw) * gh, 0xFF000000u);
        for (auto [x, y] : c.glowing) texels[static_cast<size_t>(y) * gw + x] = 0xFF010000u;
        const std::vector<GfxRect> rects = GlowingRects(texels, gw, gh, c.width, c.height, spread);
        std::vector<int> covered(static_cast<size_t>(c.width) * c.height, 0);
        for (const GfxRect& r : rects) {
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
                        r.right <= static_cast<int32_t>(c.width) && r.bottom <= static_cast<int32_t>(c.height));
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x) ++covered[static_cast<size_t>(y) * c.width + x];
        }
        // Whether a pixel centre's linear read weighs a texel within the
        // spread of texel t, the edges clamped.
        auto reads = [spread](uint32_t p, uint32_t pixels, uint32_t texels, uint32_t t) {
            const double u = (p + 0.5) * texels / pixels - 0.5;
            const auto first = static_cast<int64_t>(std::floor(u));
            const auto near = [&](int64_t i) {
                const int64_t read = std::clamp<int64_t>(i, 0, texels - 1);
                return std::abs(read - static_cast<int64_t>(t)) <= static_cast<int64_t>(spread);
            };
            return near(first) || near(first + 1);
        };
        size_t reached = 0, drawn = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                bool reachedHere = false;
                for (auto [tx, ty] : c.glowing) reachedHere |= reads(x, c.width, gw, tx) && reads(y, c.height, gh, ty);
                const int n = covered[static_cast<size_t>(y) * c.width + x];
                EXPECT_LE(n, 1) << c.width << " x " << c.height << " spread " << spread << " at " << x << ", " << y;
                if (reachedHere) {
                    EXPECT_EQ(n, 1) << c.width << " x " << c.height << " spread " << spread << " at " << x << ", " << y;
                }
                reached += reachedHere;
                drawn += n;
            }
        // The tiles keep the add near the glow: a lone texel's few tiles, not the screen.
        EXPECT_LE(drawn, std::max<size_t>(reached, 1) * 64 + c.glowing.size() * 4 * 4096) << c.width << " x " << c.height;
        if (c.glowing.empty()) {
            EXPECT_TRUE(rects.empty());
        }
    }
}

// A frame with nothing bright: the picture is the scene as it was drawn, and
// the glow neither clears nor switches to its own targets for it (each
// switch is a scene of its own to a software renderer).
TEST(Glow, NothingBrightLeavesTheSceneAsItIsWithoutTheBlur) {
    auto device = CreateHeadlessGl(kSize, true);
    ASSERT_NE(device, nullptr);
    GfxPresentParameters withDepth;
    withDepth.enableAutoDepthStencil = 1;
    withDepth.autoDepthStencilFormat = FMT_D24S8;
    CGfxRecordingDevice recording(withDepth);
    for (CGfxDevice* d : {static_cast<CGfxDevice*>(device.get()), static_cast<CGfxDevice*>(&recording)}) {
        CGfxEffect* effect = nullptr;
        std::vector<uint8_t> bytes = GaussEffectFile();
        ASSERT_EQ(CreateEffect(d, bytes.data(), bytes.size(), &effect), GFX_OK);
        CZEMGauss glow(d);
        glow.SetSize(kSize, kSize, 0.25f);
        ASSERT_EQ(glow.Create(effect, FMT_A8R8G8B8), 1);
        // Greys up to just under the bright pass's threshold.
        d->SetRenderTarget(0, glow.Surface(0));
        d->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
        const GfxRect patches[] = {{24, 24, 40, 40}, {0, 100, 128, 128}};
        d->Clear(1, &patches[0], CLEAR_TARGET, 0xFF7F7F7F, 1.0f, 0);
        d->Clear(1, &patches[1], CLEAR_TARGET, 0xFF604020, 1.0f, 0);
        recording.ClearLog();
        glow.Render();
        if (d == &recording) {
            for (const std::string& line : recording.Log()) {
                if (line.rfind("Clear ", 0) != 0) continue;
                EXPECT_EQ(std::stoul(line.substr(6)) & CLEAR_TARGET, 0u) << "no target is cleared: " << line;
            }
            EXPECT_EQ(recording.Count("RenderTarget"), 1u) << "the back buffer alone";
        } else {
            const std::vector<uint32_t> px = ReadBackBuffer(*device);
            ASSERT_EQ(px.size(), static_cast<size_t>(kSize) * kSize);
            EXPECT_EQ(px[5 * kSize + 5], 0xFF202020u);
            EXPECT_EQ(px[32 * kSize + 32], 0xFF7F7F7Fu);
            EXPECT_EQ(px[110 * kSize + 64], 0xFF604020u);
            EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF7F7F7Fu), 16 * 16);
        }
        glow.Release();
        GfxRelease(effect);
    }
}
