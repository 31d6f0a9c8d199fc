/*
 * Exercises the recording device and the format helpers through their public calls. It covers
 * vertex-format and texture-size arithmetic, device loss and reset (where held default-pool
 * resources block Reset), range checks on locks and draws, the text log that accepted calls leave,
 * and Clear and StretchRect on a small back buffer. Each test builds its own device from Params,
 * so no state passes between tests. Every reference taken by a Get or Create call is given back
 * with GfxRelease before the device goes out of scope.
 */
#include "platform/GfxRecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/GfxFormatInfo.h"

using namespace platform;

namespace {
// Parameters with an automatic D24S8 depth surface and immediate presentation; tests that need a
// particular back-buffer size pass it in.
GfxPresentParameters Params(uint32_t w = 64, uint32_t h = 32) {
    GfxPresentParameters p;
    p.backBufferWidth = w;
    p.backBufferHeight = h;
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = FMT_D24S8;
    p.presentationInterval = PRESENT_INTERVAL_IMMEDIATE;
    return p;
}
}  // namespace

// Each case pairs a vertex-format code with the byte size and declaration element count expected
// from it; the last one is built from named flags instead of a literal.
TEST(GfxFormatInfo, VertexFormatsTheClientUses) {
    struct Case {
        uint32_t fvf, size, elements;
    } cases[] = {{0x2, 12, 1},   {0x12, 24, 2},  {0x42, 16, 2},     {0x112, 32, 3},
                 {0x142, 24, 3}, {0x144, 28, 3}, {0x280312, 64, 5}, {FVF_XYZB4 | FVF_LASTBETA_UBYTE4 | 0x110, 48, 5}};
    for (const auto& c : cases) {
        std::vector<GfxVertexElement> e;
        ASSERT_TRUE(DeclarationFromFvf(c.fvf, &e)) << std::hex << c.fvf;
        EXPECT_EQ(FvfVertexSize(c.fvf), c.size) << std::hex << c.fvf;
        EXPECT_EQ(e.size(), c.elements) << std::hex << c.fvf;
    }
    // For this format, element 3 is expected to be a second texture-coordinate set of four floats,
    // and element 4 is expected to start at byte 48 of a 64-byte vertex.
    std::vector<GfxVertexElement> skin;
    DeclarationFromFvf(0x280312, &skin);
    EXPECT_EQ(skin[3].usage, DECLUSAGE_TEXCOORD);
    EXPECT_EQ(skin[3].usageIndex, 1);
    EXPECT_EQ(skin[3].type, DECLTYPE_FLOAT4);
    EXPECT_EQ(skin[4].offset, 48);
    EXPECT_EQ(FvfVertexSize(0x40), 0u);  // no position

    // Block formats round up to whole 4x4 blocks, so 5x5 needs 2x2 blocks of 8 bytes, 32 in all; a
    // 1x1 DXT5 level still takes one 16-byte block; A4R4G4B4 is 2 bytes a pixel, so 3x2 takes 12.
    EXPECT_EQ(LevelBytes(FMT_DXT1, 5, 5), 4u * 8);
    EXPECT_EQ(LevelBytes(FMT_DXT5, 1, 1), 16u);
    EXPECT_EQ(LevelBytes(FMT_A4R4G4B4, 3, 2), 12u);
    // The chain halves the larger side down to 1: 64, 32, 16, 8, 4, 2, 1 gives 7 levels.
    EXPECT_EQ(FullMipCount(64, 16), 7u);
    EXPECT_EQ(FormatColorBits(FMT_X8R8G8B8), 32u);
    EXPECT_EQ(FormatColorBits(FMT_R5G6B5), 16u);
}

TEST(GfxRecordingDevice, ResetIsRefusedWhileDefaultPoolResourcesAreHeld) {
    CGfxRecordingDevice device(Params());
    CGfxTexture* target = nullptr;
    CGfxTexture* managed = nullptr;
    CGfxSurface* depth = nullptr;
    ASSERT_EQ(device.CreateTexture(32, 32, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), GFX_OK);
    ASSERT_EQ(device.CreateTexture(8, 8, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, &managed), GFX_OK);
    ASSERT_EQ(device.CreateDepthStencilSurface(32, 32, FMT_D16, 0, 0, false, &depth), GFX_OK);
    // A level count of 0 asks for the full chain: 8, 4, 2, 1 gives 4 levels.
    EXPECT_EQ(managed->GetLevelCount(), 4u);
    // Only the default-pool render target and depth surface count here; the managed texture does
    // not.
    EXPECT_EQ(device.HeldDefaultPoolResources(), 2u);

    GfxLockedRect lr;
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), GFX_OK);
    // Fills all eight rows of level 0 so that the check after Reset can read any byte of it.
    std::memset(lr.bits, 0xAB, static_cast<size_t>(lr.pitch) * 8);
    ASSERT_EQ(managed->UnlockRect(0), GFX_OK);

    // LoseDevice and later AllowReset script the two stages of a lost device: first nothing is
    // accepted, Reset included, then TestCooperativeLevel reports that a Reset is wanted.
    device.LoseDevice();
    EXPECT_EQ(device.TestCooperativeLevel(), GFXERR_DEVICELOST);
    EXPECT_EQ(device.Present(), GFXERR_DEVICELOST);
    // Drawing while lost is silently dropped, as on the original device.
    EXPECT_EQ(device.Clear(0, nullptr, CLEAR_TARGET, 0, 1, 0), GFX_OK);
    GfxPresentParameters p = Params();
    EXPECT_EQ(device.Reset(&p), GFXERR_DEVICELOST);
    device.AllowReset();
    EXPECT_EQ(device.TestCooperativeLevel(), GFXERR_DEVICENOTRESET);
    // The device now accepts a Reset in principle, but the render target and depth surface still
    // hold it back.
    EXPECT_EQ(device.Reset(&p), GFXERR_INVALIDCALL);

    // A bound render target keeps only a device reference: releasing the caller's one unblocks the reset.
    CGfxSurface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), GFX_OK);
    ASSERT_EQ(device.SetRenderTarget(0, level), GFX_OK);
    // After these releases the render target stays bound only through the device's own reference.
    GfxRelease(level);
    GfxRelease(target);
    EXPECT_EQ(device.Reset(&p), GFXERR_INVALIDCALL);  // the depth surface is still held
    GfxRelease(depth);
    CGfxSurface* back = nullptr;
    ASSERT_EQ(device.GetBackBuffer(0, 0, &back), GFX_OK);
    EXPECT_EQ(device.Reset(&p), GFXERR_INVALIDCALL);  // so is a reference to the back buffer
    GfxRelease(back);
    // The back-buffer reference is not part of this count, though it still blocked Reset above.
    EXPECT_EQ(device.HeldDefaultPoolResources(), 0u);

    // One scripted failure: the first Reset reports loss and leaves the device waiting for another
    // Reset, which then succeeds.
    device.FailNextResets(1);
    EXPECT_EQ(device.Reset(&p), GFXERR_DEVICELOST);
    EXPECT_EQ(device.TestCooperativeLevel(), GFXERR_DEVICENOTRESET);
    EXPECT_EQ(device.Reset(&p), GFX_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), GFX_OK);
    EXPECT_EQ(device.Present(), GFX_OK);

    // The managed texture survived with its pixels.
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, LOCK_READONLY), GFX_OK);
    // Row 7, byte 31 is the last byte of the last pixel of the 8x8 level at 4 bytes a pixel,
    // written before the loss.
    EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[lr.pitch * 7 + 31], 0xAB);
    managed->UnlockRect(0);
    GfxRelease(managed);
}

TEST(GfxRecordingDevice, ResetRestoresDefaultStatesAndTheBackBufferTarget) {
    CGfxRecordingDevice device(Params());
    uint32_t v = 0;
    struct Default {
        uint32_t state, value;
    } defaults[] = {{RS_ZENABLE, 1},
                    {RS_ZWRITEENABLE, 1},
                    {RS_CULLMODE, CULL_CCW},
                    {RS_ZFUNC, CMP_LESSEQUAL},
                    {RS_ALPHAFUNC, CMP_ALWAYS},
                    {RS_LIGHTING, 1},
                    {RS_SRCBLEND, BLEND_ONE},
                    {RS_DESTBLEND, BLEND_ZERO},
                    {RS_TEXTUREFACTOR, 0xFFFFFFFFu},
                    {RS_FOGEND, FloatBits(1.0f)}};
    // Every listed state gets a value that none of them uses by default, so each check after Reset
    // proves a restore rather than an untouched value.
    for (const auto& d : defaults) {
        device.SetRenderState(d.state, 12345);
    }
    device.SetTextureStageState(1, TSS_COLOROP, TOP_MODULATE);
    device.SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
    CGfxTexture* target = nullptr;
    device.CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_X8R8G8B8, POOL_DEFAULT, &target);
    CGfxSurface* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    device.SetRenderTarget(0, level);
    // Binding the 16x16 target resizes the viewport to it; after Reset the viewport follows the
    // new 128x96 back buffer instead.
    Viewport vp;
    device.GetViewport(&vp);
    EXPECT_EQ(vp.width, 16u);
    GfxRelease(level);
    GfxRelease(target);

    GfxPresentParameters p = Params(128, 96);
    ASSERT_EQ(device.Reset(&p), GFX_OK);
    for (const auto& d : defaults) {
        device.GetRenderState(d.state, &v);
        EXPECT_EQ(v, d.value) << "state " << d.state;
    }
    // After Reset, stage 1's color op is disabled again and stage 1 reads texture-coordinate set
    // 1, while stage 0's alpha op selects its first argument.
    device.GetTextureStageState(1, TSS_COLOROP, &v);
    EXPECT_EQ(v, TOP_DISABLE);
    device.GetTextureStageState(0, TSS_ALPHAOP, &v);
    EXPECT_EQ(v, TOP_SELECTARG1);
    device.GetTextureStageState(1, TSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 1u);
    device.GetSamplerState(0, SAMP_MINFILTER, &v);
    EXPECT_EQ(v, TEXF_POINT);
    CGfxSurface* rt = nullptr;
    CGfxSurface* back = nullptr;
    device.GetRenderTarget(0, &rt);
    device.GetBackBuffer(0, 0, &back);
    // After Reset, render target 0 is the back buffer itself, so both Get calls hand back the same
    // pointer.
    EXPECT_EQ(rt, back);
    EXPECT_EQ(back->GetWidth(), 128u);
    device.GetViewport(&vp);
    EXPECT_EQ(vp.width, 128u);
    EXPECT_EQ(vp.height, 96u);
    GfxRelease(rt);
    GfxRelease(back);
}

TEST(GfxRecordingDevice, LocksCheckTheirRanges) {
    CGfxRecordingDevice device(Params());
    CGfxTexture* dxt = nullptr;
    // A 16x8 DXT5 level is 4x2 blocks of 16 bytes, so one locked row of blocks has a pitch of 64.
    ASSERT_EQ(device.CreateTexture(16, 8, 1, 0, FMT_DXT5, POOL_MANAGED, &dxt), GFX_OK);
    GfxLockedRect lr;
    // inside lies on 4-pixel block edges, unaligned starts at x 2 in the middle of a block, and
    // outside reaches x 20 on a 16-wide level.
    GfxRect inside{4, 4, 8, 8}, unaligned{2, 0, 8, 4}, outside{0, 0, 20, 4};
    ASSERT_EQ(dxt->LockRect(0, &lr, &inside, 0), GFX_OK);
    EXPECT_EQ(lr.pitch, 64);
    EXPECT_EQ(dxt->LockRect(0, &lr, nullptr, 0), GFXERR_INVALIDCALL);  // already locked
    EXPECT_EQ(dxt->UnlockRect(0), GFX_OK);
    EXPECT_EQ(dxt->UnlockRect(0), GFXERR_INVALIDCALL);
    EXPECT_EQ(dxt->LockRect(0, &lr, &unaligned, 0), GFXERR_INVALIDCALL);
    EXPECT_EQ(dxt->LockRect(0, &lr, &outside, 0), GFXERR_INVALIDCALL);
    // Only one level was asked for, so level 1 does not exist.
    EXPECT_EQ(dxt->LockRect(1, &lr, nullptr, 0), GFXERR_INVALIDCALL);
    // Marking the whole texture dirty changes its version without any lock.
    uint32_t before = dxt->GetVersion();
    dxt->AddDirtyRect(nullptr);
    EXPECT_NE(dxt->GetVersion(), before);
    GfxRelease(dxt);

    CGfxTexture* target = nullptr;
    ASSERT_EQ(device.CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), GFX_OK);
    // A default-pool render target cannot be locked.
    EXPECT_EQ(target->LockRect(0, &lr, nullptr, 0), GFXERR_INVALIDCALL);
    GfxRelease(target);
    CGfxTexture* bad = nullptr;
    // A render target outside the default pool, a zero width and a depth format on a plain texture
    // are each refused, and the out pointer stays null.
    EXPECT_EQ(device.CreateTexture(16, 16, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_MANAGED, &bad),
              GFXERR_INVALIDCALL);
    EXPECT_EQ(device.CreateTexture(0, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &bad), GFXERR_INVALIDCALL);
    EXPECT_EQ(device.CreateTexture(16, 16, 1, 0, FMT_D16, POOL_MANAGED, &bad), GFXERR_INVALIDCALL);
    EXPECT_EQ(bad, nullptr);

    CGfxVertexBuffer* vb = nullptr;
    // Four vertices of 28 bytes, the size the format table gives 0x144.
    ASSERT_EQ(device.CreateVertexBuffer(28 * 4, 0, 0x144, POOL_MANAGED, &vb), GFX_OK);
    void* p = nullptr;
    // Locks bytes 28 through 111 of the 112-byte buffer.
    EXPECT_EQ(vb->Lock(28, 28 * 3, &p, 0), GFX_OK);
    // Refused while the earlier lock is still open.
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), GFXERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), GFX_OK);
    // 28 plus 112 runs past the end; 0xFFFFFFF0 plus 0x20 overflows 32 bits and is still refused.
    EXPECT_EQ(vb->Lock(28, 28 * 4, &p, 0), GFXERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(0xFFFFFFF0u, 0x20, &p, 0), GFXERR_INVALIDCALL);
    GfxRelease(vb);
}

TEST(GfxRecordingDevice, DrawsAreCheckedAndLogged) {
    CGfxRecordingDevice device(Params());
    CGfxVertexBuffer* vb = nullptr;
    CGfxIndexBuffer* ib = nullptr;
    // Four 32-byte vertices and six 16-bit indices, so plain draws may reach vertex 3 and indexed
    // draws may reach index 5.
    ASSERT_EQ(device.CreateVertexBuffer(32 * 4, 0, 0x112, POOL_MANAGED, &vb), GFX_OK);
    ASSERT_EQ(device.CreateIndexBuffer(6 * 2, 0, FMT_INDEX16, POOL_MANAGED, &ib), GFX_OK);
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1), GFXERR_INVALIDCALL);  // no stream
    device.SetStreamSource(0, vb, 0, 32);
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1), GFXERR_INVALIDCALL);  // no vertex format
    device.SetFVF(0x112);
    device.SetIndices(ib);
    device.ClearLog();
    struct Case {
        uint32_t type, start, prims;
        GfxResult want;
    } plain[] = {{PT_TRIANGLELIST, 0, 1, GFX_OK},
                 {PT_TRIANGLELIST, 1, 1, GFX_OK},
                 {PT_TRIANGLELIST, 2, 1, GFXERR_INVALIDCALL},
                 {PT_TRIANGLESTRIP, 0, 2, GFX_OK},
                 {PT_TRIANGLEFAN, 0, 3, GFXERR_INVALIDCALL},
                 {PT_LINESTRIP, 0, 3, GFX_OK},
                 {PT_LINELIST, 0, 2, GFX_OK},
                 {PT_LINELIST, 0, 0, GFXERR_INVALIDCALL},
                 {99, 0, 1, GFXERR_INVALIDCALL}};
    // A triangle list needs 3 vertices a triangle, a strip or fan needs 2 plus the count, a line
    // strip the count plus 1, a line list 2 a line. Starting at 2 with one triangle therefore
    // reaches a fifth vertex, and a fan of 3 needs 5 vertices.
    for (const auto& c : plain)
        EXPECT_EQ(device.DrawPrimitive(c.type, c.start, c.prims), c.want) << c.type << " " << c.start << " " << c.prims;
    // Two triangles take all six indices from 0. Raising the fifth argument to 1 needs a seventh
    // index; raising the second to 1 pushes the four vertices past the buffer's end.
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), GFX_OK);
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 1, 2), GFXERR_INVALIDCALL);  // past the indices
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 1, 0, 4, 0, 2), GFXERR_INVALIDCALL);  // past the vertices
    void* p = nullptr;
    // An index that points past the vertex buffer is refused, with or without a base vertex.
    const uint16_t farIndices[6] = {0, 1, 2, 2, 1, 4};
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), GFX_OK);
    std::memcpy(p, farIndices, sizeof(farIndices));
    ib->Unlock();
    // Index 4 names a fifth vertex in a four-vertex buffer. One triangle reads only indices 0, 1
    // and 2 and passes, while a base of 2 lifts index 2 to vertex 4.
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 2), GFXERR_INVALIDCALL);
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, 4, 0, 1), GFX_OK);
    EXPECT_EQ(device.DrawIndexedPrimitive(PT_TRIANGLELIST, 2, 0, 2, 0, 1), GFXERR_INVALIDCALL);
    vb->Lock(0, 0, &p, 0);
    // The draw is refused while its stream's buffer is locked.
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1), GFXERR_INVALIDCALL);  // locked
    vb->Unlock();
    // Seven draws were accepted since the log was cleared: five plain and two indexed.
    EXPECT_EQ(device.DrawCount(), 7u);

    // Four vertices of seven floats, 28 bytes each, matching the stride given to the memory draws.
    float quad[4 * 7] = {};
    device.SetFVF(0x144);
    EXPECT_EQ(device.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, 28), GFX_OK);
    // The log entry gives the primitive type and the format as decimal numbers, 0x144 being 324.
    EXPECT_EQ(device.Log().back(), "Draw 5 prims 2 up stride 28 fvf 324");
    // Drawing from memory leaves stream 0 unbound.
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1), GFXERR_INVALIDCALL);
    uint16_t idx[3] = {0, 1, 2};
    EXPECT_EQ(device.DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 3, 1, idx, FMT_INDEX16, quad, 28), GFX_OK);
    // Index 2 is past a vertex count of 2.
    EXPECT_EQ(device.DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 2, 1, idx, FMT_INDEX16, quad, 28), GFXERR_INVALIDCALL);

    device.ClearLog();
    device.SetRenderState(RS_ALPHABLENDENABLE, 1);
    device.SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
    device.SetSamplerState(1, SAMP_ADDRESSU, TADDRESS_CLAMP);
    // Each state call adds one log line holding its numeric arguments.
    ASSERT_EQ(device.Log().size(), 3u);
    EXPECT_EQ(device.Log()[0], "RenderState 27 1");
    EXPECT_EQ(device.Log()[1], "StageState 0 4 4");
    EXPECT_EQ(device.Log()[2], "Sampler 1 1 3");
    // A render state equal to kRenderStateCount is refused, as is stage 8.
    EXPECT_EQ(device.SetRenderState(kRenderStateCount, 1), GFXERR_INVALIDCALL);
    EXPECT_EQ(device.SetTextureStageState(8, TSS_COLOROP, 1), GFXERR_INVALIDCALL);

    // The device's references keep bound resources alive after the caller lets go.
    device.SetStreamSource(0, vb, 0, 32);
    GfxRelease(vb);
    GfxRelease(ib);
    // The format goes back to the 32-byte one that matches the stream's stride.
    device.SetFVF(0x112);
    EXPECT_EQ(device.DrawPrimitive(PT_TRIANGLELIST, 0, 1), GFX_OK);
}

TEST(GfxRecordingDevice, ClearFillsTheBackBufferWithinTheViewport) {
    // An 8x4 back buffer, 32 pixels.
    CGfxRecordingDevice device(Params(8, 4));
    // With the default viewport covering the whole buffer, this first clear colors every pixel.
    device.Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF112233u, 1.0f, 0);
    Viewport vp{4, 0, 4, 4, 0, 1};
    ASSERT_EQ(device.SetViewport(&vp), GFX_OK);
    GfxRect r{0, 2, 8, 3};
    // Row 2, columns 0 to 7 is cut to the viewport's columns 4 to 7. So pixel (3,2) keeps the
    // first color, (4,2) turns red, and (4,1) lies outside the rectangle.
    device.Clear(1, &r, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    CGfxSurface* back = nullptr;
    device.GetBackBuffer(0, 0, &back);
    std::vector<uint32_t> px;
    ASSERT_EQ(device.ReadSurface(back, &px), GFX_OK);
    ASSERT_EQ(px.size(), 32u);
    EXPECT_EQ(px[2 * 8 + 3], 0xFF112233u);
    EXPECT_EQ(px[2 * 8 + 4], 0xFFFF0000u);
    EXPECT_EQ(px[1 * 8 + 4], 0xFF112233u);
    // 4 plus 5 reaches column 9 on an 8-wide buffer.
    Viewport tooWide{4, 0, 5, 4, 0, 1};
    EXPECT_EQ(device.SetViewport(&tooWide), GFXERR_INVALIDCALL);
    GfxRelease(back);
}

TEST(GfxRecordingDevice, StretchRectChecksItsSurfacesAndRectangles) {
    CGfxRecordingDevice device(Params(8, 4));
    CGfxTexture* texture = nullptr;
    ASSERT_EQ(device.CreateTexture(2, 2, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &texture), GFX_OK);
    CGfxSurface* source = nullptr;
    CGfxSurface* back = nullptr;
    CGfxSurface* depth = nullptr;
    texture->GetSurfaceLevel(0, &source);
    device.GetBackBuffer(0, 0, &back);
    device.GetDepthStencilSurface(&depth);

    // outside runs to x 3 on a 2-wide source, empty has zero width, and corner is the bottom-right
    // 2x2 of the 8x4 back buffer.
    const GfxRect outside{1, 0, 3, 2}, empty{1, 1, 1, 2}, corner{6, 2, 8, 4};
    struct Case {
        const char* what;
        CGfxSurface *from, *to;
        const GfxRect *fromRect, *toRect;
        uint32_t filter;
    } refused[] = {
        {"no source", nullptr, back, nullptr, nullptr, TEXF_POINT},
        {"onto itself", back, back, nullptr, nullptr, TEXF_POINT},
        {"a depth surface", depth, back, nullptr, nullptr, TEXF_POINT},
        {"past the source's edge", source, back, &outside, nullptr, TEXF_POINT},
        {"an empty rectangle", source, back, nullptr, &empty, TEXF_POINT},
        {"an unknown filter", source, back, nullptr, nullptr, TEXF_ANISOTROPIC},
    };
    for (const Case& c : refused)
        EXPECT_EQ(device.StretchRect(c.from, c.fromRect, c.to, c.toRect, c.filter), GFXERR_INVALIDCALL) << c.what;
    // No refused call left a StretchRect line in the log.
    EXPECT_EQ(device.Count("StretchRect"), 0u);

    // A null rectangle is the whole surface.
    ASSERT_EQ(device.StretchRect(source, nullptr, back, &corner, TEXF_LINEAR), GFX_OK);
    ASSERT_EQ(device.StretchRect(back, nullptr, source, nullptr, TEXF_POINT), GFX_OK);
    // The null source rectangle is logged expanded to 0 0 2 2, filters are logged as numbers, and
    // a back-buffer destination gets a trailing back.
    EXPECT_EQ(device.Count("StretchRect 0 0 2 2 to 6 2 8 4 filter 2 back"), 1u);
    EXPECT_EQ(device.Count("StretchRect 0 0 8 4 to 0 0 2 2 filter 1"), 1u);
    GfxRelease(source);
    GfxRelease(back);
    GfxRelease(depth);
    GfxRelease(texture);
}
