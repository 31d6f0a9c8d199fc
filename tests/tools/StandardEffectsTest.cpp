/*
 * Drives the standard glow and skin effects on a headless 64 x 64 GL device and checks the pixels
 * they leave. The glow test renders a scene into a full-size target, then runs the effect's
 * techniques in order: a bright pass into a reduced target, a horizontal blur into a second
 * reduced target, a vertical blur back into the first, and a final blit over a copy of the scene
 * in the back buffer. Surfaces are read back between these steps. The skin test draws one quad
 * through a bone palette, world, view and projection, then checks the lit colour at the centre.
 * The last test only checks that both compiled effects packed in the sample game folder can be
 * created from their bytes.
 */
#include "tools/StandardEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/ZEMGauss.h"
#include "platform/GfxEffect.h"
#include "platform/GfxFormatInfo.h"
#include "platform/File.h"
#include "platform/GfxGlDevice.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/IndexedFolder.h"
#include "tools/SampleGameFolder.h"

using namespace platform;

namespace {
// Each test gets its own device with a 64 x 64 back buffer and a D24S8 depth-stencil; callers
// assert it is non-null before using it.
std::unique_ptr<CGfxGlDevice> Device() {
    GfxPresentParameters p;
    p.backBufferWidth = p.backBufferHeight = 64;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = FMT_D24S8;
    return CGfxGlDevice::CreateHeadless(p);
}

// Pixels come back row by row as 32-bit values, indexed y * width + x by the checks; a failed read
// is recorded without stopping the test.
std::vector<uint32_t> ReadBack(CGfxDevice& d, CGfxSurface* s) {
    std::vector<uint32_t> px;
    EXPECT_EQ(d.ReadSurface(s, &px), GFX_OK);
    return px;
}
}  // namespace

TEST(StandardEffects, GlowSpreadsABrightSpotAndKeepsTheScene) {
    auto device = Device();
    ASSERT_NE(device, nullptr);
    CGfxDevice& d = *device;
    std::vector<uint8_t> bytes = GaussEffectFile();
    CGfxEffect* glow = nullptr;
    std::string errors;
    ASSERT_EQ(CreateEffect(&d, bytes.data(), bytes.size(), &glow, &errors), GFX_OK) << errors;

    // The scene full size, the bright pass and the blur at the glow's
    // reduced size, with the weights the glow object gives the effect.
    const uint32_t size = 64, small = size / CZEMGauss::kReduction;
    CGfxTexture* t[3] = {};
    CGfxSurface* s[3] = {};
    for (int i = 0; i < 3; ++i) {
        const uint32_t side = i == 0 ? size : small;
        ASSERT_EQ(d.CreateTexture(side, side, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &t[i]), GFX_OK);
        t[i]->GetSurfaceLevel(0, &s[i]);
    }
    // The offset arrays hold interleaved pairs, so tap i is (i / small, 0) in vOffsetX and (0, i /
    // small) in vOffsetY: whole texels of the reduced target. The seven pixel weights are
    // converted by GlowTexelWeights for the reduction factor, and each becomes an RGB weight with
    // alpha 1.
    float offsetX[14], offsetY[14], pixelWeights[7], texelWeights[7];
    ComputeGaussWeights(7.0f, 1.5f, pixelWeights);
    GlowTexelWeights(pixelWeights, CZEMGauss::kReduction, texelWeights);
    Vec4 weight[7];
    for (int i = 0; i < 7; ++i) {
        offsetX[2 * i] = static_cast<float>(i) / small;
        offsetX[2 * i + 1] = 0;
        offsetY[2 * i] = 0;
        offsetY[2 * i + 1] = static_cast<float>(i) / small;
        weight[i] = Vec4(texelWeights[i], texelWeights[i], texelWeights[i], 1);
    }
    // With size 64 this is (-0.03125, 0.03125, 1, 1).
    glow->SetVector("vPixelSize", Vec4(-2.0f / size, 2.0f / size, 1, 1));
    glow->SetFloatArray("vOffsetX", offsetX, 14);
    glow->SetFloatArray("vOffsetY", offsetY, 14);
    glow->SetVectorArray("vWeight", weight, 7);

    // The scene: dark grey with a white square in the middle.
    CGfxSurface* back = nullptr;
    d.GetBackBuffer(0, 0, &back);
    d.SetRenderTarget(0, s[0]);
    d.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF202020u, 1.0f, 0);
    // Corners 28 and 36 put pixel (32, 32) inside the square and (38, 32) just beside it, where
    // the glow is checked.
    GfxRect square{28, 28, 36, 36};
    d.Clear(1, &square, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);

    // One full-screen quad in clip space, drawn as a two-triangle strip; only a 2D position is
    // declared for it.
    struct QuadVertex {
        float x, y;
    } quad[4] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    GfxVertexElement position;
    position.type = DECLTYPE_FLOAT2;
    position.usage = DECLUSAGE_POSITION;
    CGfxVertexDeclaration* decl = nullptr;
    ASSERT_EQ(d.CreateVertexDeclaration(&position, 1, &decl), GFX_OK);
    d.SetVertexDeclaration(decl);
    // Runs every pass the technique reports into whatever target and textures are set at the time.
    // An ASSERT inside the lambda only returns from the lambda, so the test goes on after such a
    // failure.
    auto pass = [&](const char* technique) {
        ASSERT_EQ(glow->SetTechnique(technique), GFX_OK);
        uint32_t passes = 0;
        glow->Begin(&passes, 0);
        for (uint32_t i = 0; i < passes; ++i) {
            glow->BeginPass(i);
            ASSERT_EQ(d.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), GFX_OK);
            glow->EndPass();
        }
        glow->End();
    };
    d.SetRenderTarget(0, s[1]);
    d.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    glow->SetTexture("NormalTex", t[0]);
    pass("LUMINANCE");
    std::vector<uint32_t> bright = ReadBack(d, s[1]);
    EXPECT_EQ(bright[small / 2 * small + small / 2], 0xFFFFFFFFu);  // the white square passes
    EXPECT_EQ(bright[4 * small + 4], 0xFF000000u);                  // the dark grey does not
    // The blur ping-pongs: GAUSSX reads t[1] into s[2], then GAUSSY reads t[2] back into s[1]. The
    // blurred result therefore ends in t[1], which BLIT reads as SmallTex.
    d.SetRenderTarget(0, s[2]);
    d.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    glow->SetTexture("SmallTex", t[1]);
    pass("GAUSSX");
    d.SetRenderTarget(0, s[1]);
    glow->SetTexture("SmallTex", t[2]);
    pass("GAUSSY");
    // The last pass adds the glow over the scene, which the glow copies to
    // the back buffer first.
    d.SetRenderTarget(0, back);
    // Both surfaces are 64 x 64 and point filtering keeps the copy exact, so a pixel far from the
    // square stays at 0x20.
    ASSERT_EQ(d.StretchRect(s[0], nullptr, back, nullptr, TEXF_POINT), GFX_OK);
    glow->SetTexture("NormalTex", t[0]);
    glow->SetTexture("SmallTex", t[1]);
    pass("BLIT");

    std::vector<uint32_t> px = ReadBack(d, back);
    // Bits 16 to 23 of an X8R8G8B8 pixel are red.
    auto red = [&](uint32_t x, uint32_t y) { return static_cast<int>((px[y * size + x] >> 16) & 0xFF); };
    EXPECT_EQ(red(32, 32), 255);
    EXPECT_EQ(red(2, 2), 0x20);        // far from the square: the scene as it was
    EXPECT_GT(red(38, 32), 0x20 + 8);  // beside the square the glow has spread
    EXPECT_GT(red(32, 38), 0x20 + 8);
    EXPECT_GT(red(38, 32), red(42, 32));  // and fades with the distance

    // Bindings are cleared before the objects they name are released.
    glow->SetTexture("NormalTex", nullptr);
    glow->SetTexture("SmallTex", nullptr);
    d.SetVertexDeclaration(nullptr);
    GfxRelease(decl);
    GfxRelease(back);
    for (int i = 0; i < 3; ++i) {
        GfxRelease(s[i]);
        GfxRelease(t[i]);
    }
    GfxRelease(glow);
}

TEST(StandardEffects, SkinPosesByTheBonesPlacesByTheWorldAndLights) {
    auto device = Device();
    ASSERT_NE(device, nullptr);
    CGfxDevice& d = *device;
    std::vector<uint8_t> bytes = SkinEffectFile();
    CGfxEffect* skin = nullptr;
    std::string errors;
    ASSERT_EQ(CreateEffect(&d, bytes.data(), bytes.size(), &skin, &errors), GFX_OK) << errors;
    ASSERT_EQ(skin->SetTechnique("SkinShader"), GFX_OK);

    // The 64-byte skinned vertex: position, normal, uv, four weights, four palette indices.
    struct SkinVertex {
        float x, y, z, nx, ny, nz, u, v;
        float w[4];
        float i[4];
    };
    // A quad of unit size whose vertices all follow bone 1, which shrinks it;
    // the object's world matrix then moves it into view.
    auto vertex = [](float x, float y) { return SkinVertex{x, y, 0, 0, 0, -1, 0, 0, {1, 0, 0, 0}, {1, 0, 0, 0}}; };
    SkinVertex quad[4] = {vertex(-1, 1), vertex(1, 1), vertex(-1, -1), vertex(1, -1)};
    // The 45 matches the count passed to SetMatrixArray. Every bone but 1 moves vertices 100 units
    // aside, so a vertex read with a wrong palette index leaves the screen instead of landing on
    // the checked pixel.
    Matrix bones[45];
    for (auto& b : bones) b = MatrixTranslation(100, 0, 0);  // out of view
    bones[1] = MatrixScaling(0.5f, 0.5f, 1);
    // The camera sits at the origin looking down +z with a 90-degree field and aspect 1; the world
    // matrix puts the quad at z = 5. Its half-size of 0.5 then projects to about ±0.1 in clip
    // space, around pixel 32.
    Matrix view = MatrixLookAtLH(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    Matrix proj = MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1, 1, 100);
    skin->SetMatrixArray("mWorldMatrixArray", bones, 45);
    skin->SetMatrix("mWorld", MatrixTranslation(0, 0, 5));
    skin->SetMatrix("mView", view);
    skin->SetMatrix("mProj", proj);
    skin->SetVector("lightDir", Vec4(0, 0, 1, 0));
    skin->SetVector("MaterialDiffuse", Vec4(0, 1, 0, 1));
    skin->SetVector("MaterialAmbient", Vec4(1, 1, 1, 1));
    // A red ambient of 0.25 is 0.25 x 255 ≈ 64, the 0x40 expected in the centre pixel's red
    // channel.
    skin->SetVector("DayNightAmbient", Vec4(0.25f, 0, 0, 1));
    skin->SetBool("bLightEnable", true);

    std::vector<GfxVertexElement> elements;
    // The declaration built from this FVF code has to match the 64-byte SkinVertex, which is also
    // the stride given to the draw.
    ASSERT_TRUE(DeclarationFromFvf(0x280312, &elements));
    CGfxVertexDeclaration* decl = nullptr;
    ASSERT_EQ(d.CreateVertexDeclaration(elements.data(), static_cast<uint32_t>(elements.size()), &decl), GFX_OK);
    d.SetVertexDeclaration(decl);
    // Culling is off so the strip's winding cannot hide the quad.
    d.SetRenderState(RS_CULLMODE, CULL_NONE);
    d.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    uint32_t passes = 0;
    skin->Begin(&passes, 0);
    // Only pass 0 is drawn, whatever count Begin reports.
    skin->BeginPass(0);
    ASSERT_EQ(d.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(SkinVertex)), GFX_OK);
    skin->EndPass();
    skin->End();
    CGfxSurface* back = nullptr;
    d.GetBackBuffer(0, 0, &back);
    std::vector<uint32_t> px = ReadBack(d, back);
    // Half a unit at distance 5 under a 90-degree view: the middle tenth of the screen,
    // lit green by the light plus the red night ambient, untextured (white).
    EXPECT_EQ(px[32 * 64 + 32], 0xFF40FF00u);
    // Pixel x 10 lies at about -0.67 in clip space, well outside the quad's ±0.1, so only the
    // black clear shows there.
    EXPECT_EQ(px[32 * 64 + 10], 0xFF000000u);
    d.SetVertexDeclaration(nullptr);
    GfxRelease(decl);
    GfxRelease(back);
    GfxRelease(skin);
}

// The folder index resolves each effect name to a file plus an offset and size inside it. After a
// bounds check, those bytes go to CreateEffect on a recording device rather than the GL one.
TEST(StandardEffects, TheSampleGameFolderCarriesBothEffects) {
    IndexedFolder folder;
    ASSERT_EQ(MakeSampleGameFolder(folder.tmp.path()), 1);
    ASSERT_TRUE(folder.Index());
    CGfxRecordingDevice device;
    for (const char* name : {"ZEMSKIN.FXO", "ZEMGAUSS.FXO"}) {
        uint32_t offset = 0, size = 0;
        const std::string_view path = folder.index.ResolvePath(name, &offset, &size);
        ASSERT_FALSE(path.empty()) << name;
        std::vector<uint8_t> package;
        ASSERT_TRUE(ReadWholeFile(path, package));
        // Widening to size_t first keeps offset + size from wrapping in 32 bits.
        ASSERT_LE(static_cast<size_t>(offset) + size, package.size());
        CGfxEffect* effect = nullptr;
        EXPECT_EQ(CreateEffect(&device, package.data() + offset, size, &effect), GFX_OK) << name;
        GfxRelease(effect);
    }
}
