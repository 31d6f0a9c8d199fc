// Pixels of the GL device, headless: large saturated shapes read back and
// compared with a tolerance per channel, one table per state group.
#include "platform/GfxGlDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <numbers>

#include "platform/TextureLoader.h"
#include "tools/DdsWriter.h"

using namespace platform;

namespace {

// The back buffer is 64 by 64 pixels, and every read comes back as one vector in rows, so pixel
// (x, y) sits at y * kSize + x. The halves and quarters that the tests check sit at 32, which is
// kSize / 2.
constexpr uint32_t kSize = 64;

// The field order must match kRhwFvf: a pretransformed screen position with its reciprocal w, then
// one ARGB diffuse colour, then one u, v pair. Draws pass sizeof(RhwVertex) as the stride, so
// adding a field without changing the format flags would shift every attribute after it.
struct RhwVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// The format flags that describe RhwVertex to the device. SetFVF must be called with them before
// any draw that reads RhwVertex data.
constexpr uint32_t kRhwFvf = FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1;

// An untransformed vertex for the lighting and fog test. The normal is needed so that a
// directional light has something to act on. The layout must match kLitFvf.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t kLitFvf = FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1;

// Each test gets a new 64 by 64 headless device with a 24-bit depth and 8-bit stencil surface.
// SetUp turns lighting and culling off, so a pretransformed quad shows its diffuse colour
// whichever way its triangles wind.
class GfxGlDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        GfxPresentParameters p;
        p.backBufferWidth = kSize;
        p.backBufferHeight = kSize;
        p.enableAutoDepthStencil = 1;
        p.autoDepthStencilFormat = FMT_D24S8;
        m_device = CGfxGlDevice::CreateHeadless(p);
        // A fatal failure in SetUp keeps Google Test from running the test body, so no test ever
        // calls d() on a null device.
        ASSERT_NE(m_device, nullptr) << "no headless GL (EGL on Mesa) available";
        // With lighting on, a vertex colour could be replaced by lit material colours. With it
        // off, the diffuse colour goes straight to the texture stages.
        d().SetRenderState(RS_LIGHTING, 0);
        d().SetRenderState(RS_CULLMODE, CULL_NONE);
    }

    // The helper dereferences m_device without a check. It is valid only after SetUp, or after a
    // test has recreated the device.
    CGfxGlDevice& d() { return *m_device; }

    // A screen rectangle in pixels (edges on pixel boundaries, by the half-pixel rule).
    void DrawRect(float l, float t, float r, float b, uint32_t colour, float z = 0.5f) {
        // Direct3D puts pixel centres on whole coordinates, so edges at l - 0.5 and r - 0.5 cover
        // the pixels l to r - 1. For l = 10 and r = 30 the vertices sit at 9.5 and 29.5, and the
        // centres 10 to 29 fall inside: 20 pixels. The order top-left, top-right, bottom-left,
        // bottom-right makes a two-triangle strip, with u and v running from 0 to 1 across it.
        RhwVertex v[4] = {{l - 0.5f, t - 0.5f, z, 1, colour, 0, 0},
                          {r - 0.5f, t - 0.5f, z, 1, colour, 1, 0},
                          {l - 0.5f, b - 0.5f, z, 1, colour, 0, 1},
                          {r - 0.5f, b - 0.5f, z, 1, colour, 1, 1}};
        d().SetFVF(kRhwFvf);
        // ASSERT inside a void helper only leaves the helper. The calling test carries on, with
        // the failure recorded.
        ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex)), GFX_OK);
    }
    // Texture coordinates 0 to 1 span all 64 pixels. A texture of n texels across therefore gives
    // each texel 64 / n pixels.
    void DrawFull(uint32_t colour) { DrawRect(0, 0, kSize, kSize, colour); }

    // Fetches the back buffer and reads it as one 0xAARRGGBB value per pixel. The values are
    // compared directly with the colours passed to Clear and to the vertices. The surface is
    // released before returning.
    std::vector<uint32_t> Read() {
        CGfxSurface* back = nullptr;
        EXPECT_EQ(d().GetBackBuffer(0, 0, &back), GFX_OK);
        std::vector<uint32_t> px;
        // An EXPECT rather than an ASSERT, so a failed read returns an empty vector. The callers'
        // index or Region checks then fail on it.
        EXPECT_EQ(d().ReadSurface(back, &px), GFX_OK);
        GfxRelease(back);
        return px;
    }

    // Builds a DDS image of one level in memory from the given ARGB pixels, written in the
    // requested format. It then loads that image through the same in-memory file loader the
    // program uses, into the managed pool. On failure t stays null and the EXPECT records why,
    // which is why callers follow with ASSERT_NE.
    CGfxTexture* Texture(uint32_t format, uint32_t w, uint32_t h, const std::vector<uint32_t>& argb) {
        std::vector<uint8_t> dds = CDdsWriter::FromArgb(format, w, h, argb, 1);
        CGfxTexture* t = nullptr;
        EXPECT_EQ(CreateTextureFromFileInMemoryEx(&d(), dds.data(), dds.size(), w, h, 1, 0, format, POOL_MANAGED, 0, 0,
                                                  0, nullptr, &t),
                  GFX_OK);
        return t;
    }

    // Owns the device. One test destroys it and creates another mid-test, so textures made by the
    // first must survive on their own.
    std::unique_ptr<CGfxGlDevice> m_device;
};

::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 3, bool alpha = false) {
    // Compares byte by byte. The shifts 0, 8 and 16 are blue, green and red, and 24, alpha, is
    // checked only when alpha is true. For example, got 0xFF807F00 against want 0xFF808000 differs
    // by 1 in green only, so it passes at the default tolerance of 3.
    for (int s = 0; s < (alpha ? 32 : 24); s += 8) {
        int g = (got >> s) & 0xFF, w = (want >> s) & 0xFF;
        if (std::abs(g - w) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << " want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

// Every pixel of a rectangle (inset by one pixel from the shape's edges, which are tested elsewhere).
::testing::AssertionResult Region(const std::vector<uint32_t>& px, uint32_t l, uint32_t t, uint32_t r, uint32_t b,
                                  uint32_t want, int tolerance = 3) {
    // Checks from l + 1 to r - 2 and from t + 1 to b - 2, skipping the edge pixels where
    // rasterisation or filtering may blend. For l = 0 and r = 32 the columns 1 to 30 are checked.
    // A rectangle two pixels wide or less checks nothing and passes. The index uses kSize, so it
    // fits only back-buffer reads.
    for (uint32_t y = t + 1; y + 1 < b; ++y)
        for (uint32_t x = l + 1; x + 1 < r; ++x) {
            auto res = Near(px[y * kSize + x], want, tolerance);
            // Only the first differing pixel is reported, in decimal after the hex colours.
            if (!res) return res << " at " << std::dec << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Red, green, blue, white, laid out as a 2 by 2 texture in rows: red top-left, green top-right,
// blue bottom-left, white bottom-right. Several tests read these positions back from screen
// quadrants.
std::vector<uint32_t> Quadrants() { return {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}; }

}  // namespace

TEST_F(GfxGlDeviceTest, ClearAndThePixelsOfAPretransformedQuad) {
    // Clears both colour and depth, so that what follows starts from a known background and a
    // depth of 1.
    ASSERT_EQ(d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0), GFX_OK);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF102030u, 0));

    d().SetRenderState(RS_ZENABLE, 0);
    // SELECTARG2 with the diffuse colour as argument 2 makes the drawn colour exactly the vertex
    // colour. No texture is involved, which allows the exact comparison below.
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    DrawRect(10, 20, 30, 40, 0xFFFF8000u);
    std::vector<uint32_t> px = Read();
    // Exactly the pixels 10..29 x 20..39, no more, no fewer.
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            // Tests the rule from DrawRect exactly, with no tolerance. A half-pixel mistake would
            // add or drop a whole row or column, and the ASSERT stops at the first such pixel.
            bool inside = x >= 10 && x < 30 && y >= 20 && y < 40;
            ASSERT_EQ(px[y * kSize + x], inside ? 0xFFFF8000u : 0xFF102030u) << x << "," << y;
        }

    // A clear with a rectangle and a viewport touches only their intersection.
    Viewport vp{0, 0, 32, kSize, 0, 1};
    // The viewport spans columns 0 to 31 over the full height. The clear rectangle spans columns
    // 16 to 47 in rows 0 to 7, so only columns 16 to 31 of rows 0 to 7 may turn green.
    d().SetViewport(&vp);
    GfxRect r{16, 0, 48, 8};
    d().Clear(1, &r, CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    px = Read();
    // Pixel (20, 4) lies in both and turns green. Pixel (40, 4) is in the rectangle but outside
    // the viewport, and (10, 4) is in the viewport but outside the rectangle, so both keep the
    // first clear colour.
    EXPECT_EQ(px[4 * kSize + 20], 0xFF00FF00u);
    EXPECT_EQ(px[4 * kSize + 40], 0xFF102030u);
    EXPECT_EQ(px[4 * kSize + 10], 0xFF102030u);
}

// The tolerance follows each format's precision. A8R8G8B8 is exact. 5 or 6 bits per channel lose a
// few steps, 4 bits lose more, and DXT blocks are lossy.
TEST_F(GfxGlDeviceTest, TexturesKeepTheTopLeftOrigin) {
    struct Case {
        const char* what;
        uint32_t format;
        int tolerance;
    } cases[] = {{"A8R8G8B8", FMT_A8R8G8B8, 0},
                 {"R5G6B5", FMT_R5G6B5, 4},
                 {"A4R4G4B4", FMT_A4R4G4B4, 9},
                 {"DXT1", FMT_DXT1, 8},
                 {"DXT5", FMT_DXT5, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds an 8 by 8 image of four 4 by 4 blocks. The quadrant index is (y / 4) * 2 + x / 4,
        // so texel (5, 2) takes index 1, green. If the texture's rows came out flipped, red would
        // show at the bottom-left and the first Region would fail.
        CGfxTexture* t = Texture(c.format, 8, 8, [] {
            std::vector<uint32_t> px(64);
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x) px[y * 8 + x] = Quadrants()[(y / 4) * 2 + x / 4];
            return px;
        }());
        ASSERT_NE(t, nullptr);
        d().SetTexture(0, t);
        // Each format starts from black, so nothing left from the previous format can pass for
        // this one.
        d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        DrawFull(0xFFFFFFFFu);
        std::vector<uint32_t> px = Read();
        // The 8 texels across become 64 pixels, 8 per texel, so each 4-texel block covers one 32
        // by 32 quadrant.
        EXPECT_TRUE(Region(px, 0, 0, 32, 32, 0xFFFF0000u, c.tolerance));
        EXPECT_TRUE(Region(px, 32, 0, 64, 32, 0xFF00FF00u, c.tolerance));
        EXPECT_TRUE(Region(px, 0, 32, 32, 64, 0xFF0000FFu, c.tolerance));
        EXPECT_TRUE(Region(px, 32, 32, 64, 64, 0xFFFFFFFFu, c.tolerance));
        // Unbound before release, so the device is not left holding a stage texture that is about
        // to be released.
        d().SetTexture(0, nullptr);
        GfxRelease(t);
    }
}

// A texture that was sent whole is sent again only where it was written
// (the bounding rectangle of the locks since), and not at all when unchanged.
TEST_F(GfxGlDeviceTest, ATextureWrittenInPartIsSentInPart) {
    d().SetRenderState(RS_ZENABLE, 0);
    CGfxTexture* t = nullptr;
    // Made directly, with no image file behind it. Its texels are only what fill writes through
    // locks.
    ASSERT_EQ(d().CreateTexture(16, 16, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &t), GFX_OK);
    // Locks rect, or the whole level when rect is null, and writes argb into each texel.
    // locked.bits points at the rectangle's top-left texel. Rows are stepped by locked.pitch,
    // because a row's stride may be larger than its width times 4.
    auto fill = [&](const GfxRect* rect, uint32_t argb) {
        GfxLockedRect locked;
        ASSERT_EQ(t->LockRect(0, &locked, rect, 0), GFX_OK);
        const GfxRect r = rect ? *rect : GfxRect{0, 0, 16, 16};
        for (int32_t y = 0; y < r.bottom - r.top; ++y)
            for (int32_t x = 0; x < r.right - r.left; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = argb;
        ASSERT_EQ(t->UnlockRect(0), GFX_OK);
    };
    // Bound once, before any fill, so that each draw below reads this texture. The upload counters
    // then show what each draw sent.
    d().SetTexture(0, t);
    auto draw = [&] {
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // 16 texels over 64 pixels makes each texel a block of 4 by 4 pixels. Texel (tx, ty)
        // covers pixels 4tx to 4tx+3 and 4ty to 4ty+3.
        DrawFull(0xFFFFFFFFu);  // four pixels a texel
        return Read();
    };
    fill(nullptr, 0xFFFF0000u);
    uint64_t uploads = d().TextureUploads(), texels = d().UploadedTexels();
    draw();
    EXPECT_EQ(d().TextureUploads() - uploads, 1u);
    // The first draw after a whole fill sends all 16 * 16 = 256 texels in one upload.
    EXPECT_EQ(d().UploadedTexels() - texels, 256u);

    uploads = d().TextureUploads();
    draw();
    // No lock came between the two draws, so the second draw sends nothing.
    EXPECT_EQ(d().TextureUploads(), uploads) << "unchanged";

    // a covers texels x 4 to 7 and y 8 to 9, and b covers x 10 to 11 and y 9 to 11. The rectangle
    // round both spans x 4 to 11 and y 8 to 11: 8 by 4 = 32 texels, which is what the texel count
    // below expects.
    const GfxRect a{4, 8, 8, 10}, b{10, 9, 12, 12};
    fill(&a, 0xFF00FF00u);
    fill(&b, 0xFF0000FFu);
    uploads = d().TextureUploads();
    texels = d().UploadedTexels();
    std::vector<uint32_t> px = draw();
    EXPECT_EQ(d().TextureUploads() - uploads, 1u);
    EXPECT_EQ(d().UploadedTexels() - texels, 8u * 4u) << "the rectangle round both locks";
    // Texel to pixel is times 4: a shows at pixels x 16 to 31, y 32 to 39, and b at x 40 to 47, y
    // 36 to 47.
    EXPECT_TRUE(Region(px, 16, 32, 32, 40, 0xFF00FF00u, 0));
    EXPECT_TRUE(Region(px, 40, 36, 48, 48, 0xFF0000FFu, 0));
    // Texel columns 8 to 9 lie inside the rectangle that was sent but were never written. They
    // must arrive still red.
    EXPECT_TRUE(Region(px, 32, 32, 40, 48, 0xFFFF0000u, 0)) << "between the two, as it was";
    // Rows above texel 8 and below texel 12 are outside the rectangle that was sent. They keep the
    // red of the first upload.
    EXPECT_TRUE(Region(px, 0, 0, 64, 32, 0xFFFF0000u, 0));
    EXPECT_TRUE(Region(px, 0, 48, 64, 64, 0xFFFF0000u, 0));
    d().SetTexture(0, nullptr);
    GfxRelease(t);
}

// A texture sent ahead of its first draw is drawn with its pixels and not
// sent again there; one written since goes again. Sent while draws are held
// back for one GL draw, it leaves the texture they read as it was.
TEST_F(GfxGlDeviceTest, ATextureSentAheadIsNotSentAgainAtItsDraw) {
    d().SetRenderState(RS_ZENABLE, 0);
    CGfxTexture* red = Texture(FMT_A8R8G8B8, 2, 2, std::vector<uint32_t>(4, 0xFFFF0000u));
    CGfxTexture* green = Texture(FMT_A8R8G8B8, 2, 2, std::vector<uint32_t>(4, 0xFF00FF00u));
    ASSERT_TRUE(red && green);
    bool sent = false;
    // A null texture is refused, and the flag stays false.
    EXPECT_EQ(d().UploadTexture(nullptr, &sent), GFXERR_INVALIDCALL);
    EXPECT_FALSE(sent);

    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d().SetTexture(0, red);
    // The draw is not yet sent to GL at this point. Its pixels, checked later, must still come
    // from red, although green is uploaded before that draw reaches GL.
    DrawRect(0, 0, kSize / 2, kSize, 0xFFFFFFFFu);  // held back, reading red on unit 0
    uint64_t uploads = d().TextureUploads();
    // Uploading green now sends it: the flag turns true and the upload counter goes up by 1.
    ASSERT_EQ(d().UploadTexture(green, &sent), GFX_OK);
    EXPECT_TRUE(sent);
    EXPECT_EQ(d().TextureUploads() - uploads, 1u);
    // Nothing was written since the last send, so asking again sends nothing.
    ASSERT_EQ(d().UploadTexture(green, &sent), GFX_OK);
    EXPECT_FALSE(sent) << "held as it is";

    uploads = d().TextureUploads();
    // Drawing with green, sent ahead, must not upload it again. The unchanged counter below checks
    // that.
    d().SetTexture(0, green);
    DrawRect(kSize / 2, 0, kSize, kSize, 0xFFFFFFFFu);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(d().TextureUploads(), uploads) << "the draw sent nothing";
    // The left half, drawn while green was being sent, still reads red.
    EXPECT_TRUE(Region(px, 0, 0, kSize / 2, kSize, 0xFFFF0000u, 0));
    EXPECT_TRUE(Region(px, kSize / 2, 0, kSize, kSize, 0xFF00FF00u, 0));

    GfxLockedRect locked;
    ASSERT_EQ(green->LockRect(0, &locked, nullptr, 0), GFX_OK);
    // Writing one texel through a lock marks the texture as changed, so the next UploadTexture
    // must send it again.
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF0000FFu;
    ASSERT_EQ(green->UnlockRect(0), GFX_OK);
    ASSERT_EQ(d().UploadTexture(green, &sent), GFX_OK);
    EXPECT_TRUE(sent) << "written since";
    d().SetTexture(0, nullptr);
    GfxRelease(red);
    GfxRelease(green);
}

TEST_F(GfxGlDeviceTest, StageOperations) {
    CGfxTexture* tex = Texture(FMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0x80FF8000u));
    // Each row gives the stage settings, the vertex colour, the texture factor and the expected
    // RGB. Region leaves alpha out, so the alpha operations here change nothing that is checked.
    // The texture is 0x80FF8000: alpha 0x80, red 0xFF, green 0x80, blue 0.
    struct Case {
        const char* what;
        bool textured;
        uint32_t colorOp, arg1, arg2, alphaOp;
        uint32_t diffuse, tfactor;
        uint32_t want;
    } cases[] = {
        {"default modulate, no texture reads white", false, TOP_MODULATE, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG1,
         0xFF4080C0u, 0xFFFFFFFFu, 0xFF4080C0u},
        {"modulate texture and diffuse", true, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, 0xFF808080u, 0,
         0xFF804000u},
        {"select texture factor", true, TOP_SELECTARG1, TA_TFACTOR, TA_DIFFUSE, TOP_SELECTARG1, 0xFF000000u,
         0xFF00FF00u, 0xFF00FF00u},
        {"add", true, TOP_ADD, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, 0xFF0000FFu, 0, 0xFFFF80FFu},
        {"modulate 2x", true, TOP_MODULATE2X, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, 0xFF808080u, 0, 0xFFFF8000u},
        {"complement", true, TOP_SELECTARG1, TA_TEXTURE | TA_COMPLEMENT, TA_DIFFUSE, TOP_SELECTARG1, 0, 0, 0xFF007FFFu},
        {"blend by texture alpha", true, TOP_BLENDTEXTUREALPHA, TA_TFACTOR, TA_DIFFUSE, TOP_SELECTARG1, 0xFF0000FFu,
         0xFFFF0000u, 0xFF80007Fu},
        {"blend by diffuse alpha", true, TOP_BLENDDIFFUSEALPHA, TA_TEXTURE, TA_TFACTOR, TOP_SELECTARG1, 0x00000000u,
         0xFF0000FFu, 0xFF0000FFu},
        {"add signed", true, TOP_ADDSIGNED, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, 0xFF808080u, 0, 0xFFFF8000u},
    };
    // Worked numbers. Modulate: (FF,80,00) times (80,80,80) / 255 gives (80,40,00). Modulate 2x
    // doubles that, and the red saturates: (FF,80,00). Add signed: texture plus diffuse minus 0x80
    // gives (FF,80,00). Blend by texture alpha: alpha 0x80 is about 0.5, so half of the red factor
    // plus half of the blue diffuse gives (80,00,7F). Blend by diffuse alpha: diffuse alpha 0
    // leaves all of argument 2, the blue factor.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row draws with no texture. A texture argument then reads white, so a modulate
        // returns the diffuse colour unchanged.
        d().SetTexture(0, c.textured ? tex : nullptr);
        d().SetTextureStageState(0, TSS_COLOROP, c.colorOp);
        d().SetTextureStageState(0, TSS_COLORARG1, c.arg1);
        d().SetTextureStageState(0, TSS_COLORARG2, c.arg2);
        d().SetTextureStageState(0, TSS_ALPHAOP, c.alphaOp);
        d().SetRenderState(RS_TEXTUREFACTOR, c.tfactor);
        // Colour and depth are cleared in every row, so each row's result comes from that row's
        // settings alone.
        d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        DrawFull(c.diffuse);
        EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, c.want, 3));
    }

    // Stage 1 works on stage 0's result; a disabled stage 1 ends the chain.
    d().SetTexture(0, tex);
    // Stage 0 passes the texture through, (FF,80,00). Stage 1 multiplies that by the factor
    // (00,FF,FF) and gives (00,80,00). The stage 0 alpha settings are left as the last row set
    // them.
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d().SetTextureStageState(1, TSS_COLOROP, TOP_MODULATE);
    d().SetTextureStageState(1, TSS_COLORARG1, TA_TFACTOR);
    d().SetTextureStageState(1, TSS_COLORARG2, TA_CURRENT);
    d().SetRenderState(RS_TEXTUREFACTOR, 0xFF00FFFFu);
    DrawFull(0xFFFFFFFFu);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF008000u, 3));
    // Disabling stage 1 ends the chain after stage 0, so the plain texture colour shows again.
    d().SetTextureStageState(1, TSS_COLOROP, TOP_DISABLE);
    DrawFull(0xFFFFFFFFu);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFFFF8000u, 3));
    d().SetTexture(0, nullptr);
    GfxRelease(tex);
}

TEST_F(GfxGlDeviceTest, BlendingAndAlphaTest) {
    // Both colour and alpha come from the vertex. The vertex alpha is then the source alpha that
    // blending and the alpha test use.
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d().SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    struct Case {
        const char* what;
        uint32_t blend, src, dst, alphaTest, alphaFunc, alphaRef;
        uint32_t colour, want;
    } cases[] = {
        {"no blending", 0, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0, CMP_ALWAYS, 0, 0x80FF0000u, 0xFFFF0000u},
        {"source alpha", 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA, 0, CMP_ALWAYS, 0, 0x80FF0000u, 0xFF80007Fu},
        {"additive", 1, BLEND_ONE, BLEND_ONE, 0, CMP_ALWAYS, 0, 0xFFFF0000u, 0xFFFF00FFu},
        {"zero and source colour", 1, BLEND_ZERO, BLEND_SRCCOLOR, 0, CMP_ALWAYS, 0, 0xFF808080u, 0xFF000080u},
        {"alpha test passes", 0, BLEND_ONE, BLEND_ZERO, 1, CMP_GREATER, 0x20, 0x40FF0000u, 0xFFFF0000u},
        {"alpha test fails", 0, BLEND_ONE, BLEND_ZERO, 1, CMP_GREATER, 0x80, 0x40FF0000u, 0xFF0000FFu},
        {"alpha test equal", 0, BLEND_ONE, BLEND_ZERO, 1, CMP_EQUAL, 0x40, 0x40FF0000u, 0xFFFF0000u},
    };
    // Each row clears to blue (0,0,FF). Source alpha with 0x80: red FF * 0.5 gives 0x80, blue FF *
    // 0.5 gives 0x7F, so 0x80007F. One and one adds the two: FF00FF. Zero and source colour
    // multiplies blue FF by 0x80 / 255, giving 0x000080.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d().SetRenderState(RS_ALPHABLENDENABLE, c.blend);
        d().SetRenderState(RS_SRCBLEND, c.src);
        d().SetRenderState(RS_DESTBLEND, c.dst);
        // The alpha test compares the vertex alpha 0x40 with the reference. Greater than 0x20
        // passes and draws red. Greater than 0x80 fails and leaves the blue clear. Equal to 0x40
        // passes.
        d().SetRenderState(RS_ALPHATESTENABLE, c.alphaTest);
        d().SetRenderState(RS_ALPHAFUNC, c.alphaFunc);
        d().SetRenderState(RS_ALPHAREF, c.alphaRef);
        d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0);
        DrawFull(c.colour);
        EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, c.want, 3));
    }
}

TEST_F(GfxGlDeviceTest, DepthTestAndCulling) {
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Red is drawn first at depth 0.3. Green, at 0.6, fails the depth test where the two overlap
    // (columns 24 to 39), so red reaches column 39 and green shows only from 40 on.
    DrawRect(0, 0, 40, 64, 0xFFFF0000u, 0.3f);
    DrawRect(24, 0, 64, 64, 0xFF00FF00u, 0.6f);  // behind the red one where they overlap
    std::vector<uint32_t> px = Read();
    EXPECT_TRUE(Region(px, 0, 0, 40, 64, 0xFFFF0000u));
    EXPECT_TRUE(Region(px, 40, 0, 64, 64, 0xFF00FF00u));

    // Direct3D culls counter-clockwise triangles by default: on screen (y down),
    // top-left, top-right, bottom-left is clockwise.
    d().SetRenderState(RS_ZENABLE, 0);
    // Depth is off, so each case's result depends on culling alone.
    d().SetRenderState(RS_CULLMODE, CULL_CCW);
    struct Case {
        uint32_t cull;
        bool clockwise, drawn;
    } cases[] = {{CULL_CCW, true, true},
                 {CULL_CCW, false, false},
                 {CULL_CW, true, false},
                 {CULL_CW, false, true},
                 {CULL_NONE, false, true}};
    for (const auto& c : cases) {
        d().SetRenderState(RS_CULLMODE, c.cull);
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // The three corners cover the upper-left half of the screen, which contains pixel (8, 8).
        // In this order the triangle is clockwise on screen. Swapping the last two corners
        // reverses it.
        RhwVertex cw[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                           {63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                           {-0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
        if (!c.clockwise) std::swap(cw[1], cw[2]);
        d().SetFVF(kRhwFvf);
        d().DrawPrimitiveUP(PT_TRIANGLELIST, 1, cw, sizeof(RhwVertex));
        // CULL_CCW drops the counter-clockwise triangle and CULL_CW the clockwise one. CULL_NONE
        // keeps either.
        EXPECT_EQ(Read()[8 * kSize + 8], c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << c.cull << " " << c.clockwise;
    }
}

// A depth clear that would write the values the surface holds everywhere is
// left out; one after anything that may have changed them reaches GL. Each
// case starts from a whole clear to 1, does its steps and clears the depth
// to 1 again, then draws green at depth 0.6 over the screen: where it does
// not show, the last clear did not reach the depth.
TEST_F(GfxGlDeviceTest, ADepthClearIsLeftOutOnlyWhileNothingChangedTheDepth) {
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    CGfxTexture* texture = nullptr;
    // A 32 by 32 target smaller than the back buffer. The back buffer's 64 by 64 depth surface
    // stays set while it is drawn into.
    ASSERT_EQ(d().CreateTexture(32, 32, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &texture), GFX_OK);
    CGfxSurface* small = nullptr;
    texture->GetSurfaceLevel(0, &small);
    CGfxSurface* back = nullptr;
    d().GetRenderTarget(0, &back);
    // Draws red at depth 0.2 over the screen with the given depth flags, then turns both flags on
    // again. The depth test is on in the green check that follows, so any depth left at 0.2 stops
    // green there.
    auto nearDraw = [&](bool zEnable, bool zWrite) {
        d().SetRenderState(RS_ZENABLE, zEnable);
        d().SetRenderState(RS_ZWRITEENABLE, zWrite);
        DrawRect(0, 0, kSize, kSize, 0xFFFF0000u, 0.2f);
        d().SetRenderState(RS_ZENABLE, 1);
        d().SetRenderState(RS_ZWRITEENABLE, 1);
    };
    // The back buffer's depth under a smaller target: its clears and draws reach only the target's part.
    auto inSmallTarget = [&](const std::function<void()>& step) {
        d().SetRenderTarget(0, small);
        step();
        d().SetRenderTarget(0, back);
    };
    struct Case {
        const char* name;
        std::function<void()> steps;
        // Whether the final clear to 1 must reach GL. That is the case exactly when some depth or
        // stencil value may differ from a whole clear to 1 with stencil 0.
        bool sent;  // the last clear reaches GL
    };
    const GfxRect leftHalf{0, 0, kSize / 2, kSize};
    // The draws without depth writes, or with the depth test off, leave every depth at 1, so their
    // clear may be left out. The stencil case changes no depth, but the stencil values differ from
    // those of the first clear, so that clear is sent.
    const Case cases[] = {
        {"nothing between", [] {}, false},
        {"a draw with depth writes", [&] { nearDraw(true, true); }, true},
        {"a draw without depth writes", [&] { nearDraw(true, false); }, false},
        {"a draw with the depth test off", [&] { nearDraw(false, true); }, false},
        {"a clear to another depth", [&] { d().Clear(0, nullptr, CLEAR_ZBUFFER, 0, 0.2f, 0); }, true},
        {"a clear to another depth in part", [&] { d().Clear(1, &leftHalf, CLEAR_ZBUFFER, 0, 0.2f, 0); }, true},
        {"another stencil", [&] { d().Clear(0, nullptr, CLEAR_STENCIL, 0, 1.0f, 7); }, true},
        {"a draw in a smaller target", [&] { inSmallTarget([&] { nearDraw(true, true); }); }, true},
        {"a draw in a smaller target, then its clear",
         [&] {
             // This writes 0.2 over the whole screen. The clear inside the small target then puts
             // back 1 only in its 32 by 32 corner, so the last clear is still needed for the rest.
             nearDraw(true, true);
             inSmallTarget([&] { d().Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0); });
         },
         true},
    };
    for (const Case& c : cases) {
        // A whole clear to 1, so each case begins from a depth whose values the device knows.
        d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        c.steps();
        const uint64_t before = d().DepthClears();
        d().Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0);
        // DepthClears counts only the clears that reached GL. A difference of 0 means the clear
        // was left out.
        EXPECT_EQ(d().DepthClears() - before, c.sent ? 1u : 0u) << c.name;
        DrawRect(0, 0, kSize, kSize, 0xFF00FF00u, 0.6f);
        // Green at 0.6 shows everywhere only if every depth value is 1 again. If a clear was left
        // out wrongly, the pixels that still hold 0.2 stay red.
        EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF00FF00u)) << c.name;
    }

    // After a reset nothing is known of the depth.
    GfxRelease(small);
    GfxRelease(texture);
    GfxRelease(back);
    // The depth is already 1 everywhere at this point, so this clear may be left out. The one
    // after the reset must not be.
    d().Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0);
    GfxPresentParameters p = d().GetPresentParameters();
    d().LoseDevice();
    d().AllowReset();
    // The parameters read back from the device are given to Reset, after LoseDevice and
    // AllowReset.
    ASSERT_EQ(d().Reset(&p), GFX_OK);
    const uint64_t before = d().DepthClears();
    d().Clear(0, nullptr, CLEAR_ZBUFFER, 0, 1.0f, 0);
    // Exactly one clear reaches GL, although the value is the same as before the reset.
    EXPECT_EQ(d().DepthClears() - before, 1u);
}

TEST_F(GfxGlDeviceTest, LightAndFogOnATransformedQuad) {
    // A quad facing the camera at a given distance, seen through a 90-degree perspective.
    auto drawQuadAt = [&](float distance, uint32_t colour) {
        // With a 90-degree field of view, the view's half-width at distance d is d. A quad
        // reaching plus or minus d therefore fills the screen at any distance. Its normals point
        // at the camera, and the corners in screen order make a strip.
        float s = distance;  // fills the view at this distance
        LitVertex v[4] = {{-s, s, distance, 0, 0, -1, colour, 0, 0},
                          {s, s, distance, 0, 0, -1, colour, 1, 0},
                          {-s, -s, distance, 0, 0, -1, colour, 0, 1},
                          {s, -s, distance, 0, 0, -1, colour, 1, 1}};
        d().SetFVF(kLitFvf);
        ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), GFX_OK);
    };
    // A left-handed camera at the origin looks along +z, with y up. The perspective keeps depths
    // from 1 to 100.
    Matrix view = MatrixLookAtLH(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    Matrix proj = MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 2, 1.0f, 1.0f, 100.0f);
    Matrix world = Matrix::Identity();
    d().SetTransform(TS_WORLD, &world);
    d().SetTransform(TS_VIEW, &view);
    d().SetTransform(TS_PROJECTION, &proj);
    d().SetRenderState(RS_ZENABLE, 0);

    GfxMaterial m;
    m.diffuse = ColorValue(1, 1, 1, 1);
    // Diffuse and ambient are white, so the light's colours and the ambient state pass through
    // unchanged. With MCS_MATERIAL the results below come straight from the light.
    m.ambient = ColorValue(1, 1, 1, 1);
    d().SetMaterial(&m);
    GfxLight light;
    light.type = LIGHT_DIRECTIONAL;
    light.diffuse = ColorValue(0, 1, 0, 1);
    // Diffuse lighting uses the dot product of the normal (0,0,-1) with minus the light direction.
    // For (0,0,1) that is 1, giving full green.
    light.direction = Vec3(0, 0, 1);  // shining along the view, onto the quad's front
    d().SetLight(0, &light);
    d().LightEnable(0, true);
    // The global ambient adds red 0x40 to every lit vertex. That is why every lit result has red
    // 0x40.
    d().SetRenderState(RS_AMBIENT, 0xFF400000u);
    struct LightCase {
        const char* what;
        uint32_t lighting, diffuseSource;
        Vec3 direction;
        uint32_t vertexColour, want;
    } lights[] = {
        {"lighting off uses the vertex colour", 0, MCS_COLOR1, Vec3(0, 0, 1), 0xFF0000FFu, 0xFF0000FFu},
        {"lit from the front, material colour", 1, MCS_MATERIAL, Vec3(0, 0, 1), 0xFF0000FFu, 0xFF40FF00u},
        {"lit from behind: ambient only", 1, MCS_MATERIAL, Vec3(0, 0, -1), 0xFF0000FFu, 0xFF400000u},
        {"diffuse from the vertex colour", 1, MCS_COLOR1, Vec3(0, 0, 1), 0xFF00FFFFu, 0xFF40FF00u},
        {"at an angle of 60 degrees", 1, MCS_MATERIAL, Vec3(0, 0.8660254f, 0.5f), 0xFF0000FFu, 0xFF408000u},
    };
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    // From the front: green FF plus ambient gives 0x40FF00. From behind the dot product is -1,
    // clamped to 0, leaving 0x400000. At 60 degrees it is 0.5, so green is 0x80. With the vertex
    // colour 0x00FFFF as diffuse, the green-only light keeps just its green.
    for (const auto& c : lights) {
        SCOPED_TRACE(c.what);
        d().SetRenderState(RS_LIGHTING, c.lighting);
        d().SetRenderState(RS_DIFFUSEMATERIALSOURCE, c.diffuseSource);
        light.direction = c.direction;
        d().SetLight(0, &light);
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuadAt(10, c.vertexColour);
        // The region from 8 to 56 keeps away from the quad's edges, where the view's border cuts
        // it.
        EXPECT_TRUE(Region(Read(), 8, 8, 56, 56, c.want, 3));
    }

    d().SetRenderState(RS_LIGHTING, 0);
    d().SetRenderState(RS_FOGENABLE, 1);
    d().SetRenderState(RS_FOGCOLOR, 0xFF00FF00u);
    // FloatBits passes the float's bits through the integer render state. Fog is linear from 10,
    // where it is none, to 30, where it is full.
    d().SetRenderState(RS_FOGSTART, FloatBits(10.0f));
    d().SetRenderState(RS_FOGEND, FloatBits(30.0f));
    struct FogCase {
        const char* what;
        uint32_t vertexMode, tableMode;
        float distance;
        uint32_t want;
    } fogs[] = {
        {"vertex fog at its start", FOG_LINEAR, FOG_NONE, 10, 0xFFFF0000u},
        {"vertex fog halfway", FOG_LINEAR, FOG_NONE, 20, 0xFF808000u},
        {"vertex fog at its end", FOG_LINEAR, FOG_NONE, 30, 0xFF00FF00u},
        {"table fog at its start", FOG_NONE, FOG_LINEAR, 10, 0xFFFF0000u},
        {"table fog at its end", FOG_NONE, FOG_LINEAR, 30, 0xFF00FF00u},
        {"fog enabled without a mode", FOG_NONE, FOG_NONE, 30, 0xFFFF0000u},
    };
    // The linear fog factor is (30 - d) / (30 - 10). At d = 20 it is 0.5, so half of red and half
    // of the green fog give 0x808000. With both modes off, fog is enabled but does nothing, and
    // the quad stays red even at 30.
    for (const auto& c : fogs) {
        SCOPED_TRACE(c.what);
        d().SetRenderState(RS_FOGVERTEXMODE, c.vertexMode);
        d().SetRenderState(RS_FOGTABLEMODE, c.tableMode);
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        drawQuadAt(c.distance, 0xFFFF0000u);
        EXPECT_TRUE(Region(Read(), 8, 8, 56, 56, c.want, 3));
    }
}

TEST_F(GfxGlDeviceTest, RenderTargetRoundTrip) {
    CGfxTexture* target = nullptr;
    // A 32 by 32 colour target with its own 16-bit depth surface of the same size.
    ASSERT_EQ(d().CreateTexture(32, 32, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), GFX_OK);
    CGfxSurface* depth = nullptr;
    ASSERT_EQ(d().CreateDepthStencilSurface(32, 32, FMT_D16, 0, 0, false, &depth), GFX_OK);
    CGfxSurface* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    CGfxSurface* savedColour = nullptr;
    CGfxSurface* savedDepth = nullptr;
    // The back buffer's colour and depth surfaces are saved so they can be set again afterwards.
    d().GetRenderTarget(0, &savedColour);
    d().GetDepthStencilSurface(&savedDepth);

    d().SetRenderTarget(0, level);
    d().SetDepthStencilSurface(depth);
    d().SetRenderState(RS_ZENABLE, 0);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    // The corners from -0.5 to 31.5 across and from -0.5 to 15.5 down cover rows 0 to 15 of the
    // 32-pixel target, its top half.
    RhwVertex top[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                        {31.5f, -0.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                        {-0.5f, 15.5f, 0.5f, 1, 0xFFFF0000u, 0, 0},
                        {31.5f, 15.5f, 0.5f, 1, 0xFFFF0000u, 0, 0}};
    d().SetFVF(kRhwFvf);
    d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, top, sizeof(RhwVertex));
    std::vector<uint32_t> inTarget;
    // The read comes back as 32 by 32, so the index is y * 32 + x: row 4 is red and row 28 keeps
    // the green clear.
    ASSERT_EQ(d().ReadSurface(level, &inTarget), GFX_OK);
    EXPECT_EQ(inTarget[4 * 32 + 4], 0xFFFF0000u);   // top half red
    EXPECT_EQ(inTarget[28 * 32 + 4], 0xFF00FF00u);  // bottom half green

    d().SetRenderTarget(0, savedColour);
    d().SetDepthStencilSurface(savedDepth);
    // Released after they are set again, so the test no longer holds them.
    GfxRelease(savedColour);
    GfxRelease(savedDepth);
    d().SetTexture(0, target);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    DrawFull(0xFFFFFFFFu);
    std::vector<uint32_t> px = Read();
    // Drawn as a texture over the screen, the target must keep its top at the top: the red rows 0
    // to 15 become pixel rows 0 to 31.
    EXPECT_TRUE(Region(px, 0, 0, kSize, 32, 0xFFFF0000u));
    EXPECT_TRUE(Region(px, 0, 32, kSize, kSize, 0xFF00FF00u));

    // Reset is refused while the target is held, and works once it is released.
    d().SetTexture(0, nullptr);
    GfxPresentParameters p = d().GetPresentParameters();
    d().LoseDevice();
    d().AllowReset();
    // The target, its level and its depth surface are still held, so the reset is refused.
    EXPECT_EQ(d().Reset(&p), GFXERR_INVALIDCALL);
    GfxRelease(level);
    GfxRelease(target);
    GfxRelease(depth);
    // Once they are released the reset succeeds. Lighting is then turned off again, as SetUp does,
    // before the clear checks the reset back buffer.
    ASSERT_EQ(d().Reset(&p), GFX_OK);
    d().SetRenderState(RS_LIGHTING, 0);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF0000FFu, 0));
}

TEST_F(GfxGlDeviceTest, BuffersAndPrimitiveTypes) {
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d().SetRenderState(RS_ZENABLE, 0);
    // Two quads in one managed buffer: the second is drawn through indices and a base vertex.
    CGfxVertexBuffer* vb = nullptr;
    CGfxIndexBuffer* ib = nullptr;
    // Room for two quads of four vertices, and for six 16-bit indices, 12 bytes.
    ASSERT_EQ(d().CreateVertexBuffer(8 * sizeof(RhwVertex), 0, kRhwFvf, POOL_MANAGED, &vb), GFX_OK);
    ASSERT_EQ(d().CreateIndexBuffer(6 * 2, 0, FMT_INDEX16, POOL_MANAGED, &ib), GFX_OK);
    void* p = nullptr;
    // An offset and size of 0 lock the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), GFX_OK);
    auto* v = static_cast<RhwVertex*>(p);
    auto quad = [](RhwVertex* out, float l, float t, float r, float b, uint32_t c) {
        out[0] = {l - 0.5f, t - 0.5f, 0.5f, 1, c, 0, 0};
        out[1] = {r - 0.5f, t - 0.5f, 0.5f, 1, c, 0, 0};
        out[2] = {l - 0.5f, b - 0.5f, 0.5f, 1, c, 0, 0};
        out[3] = {r - 0.5f, b - 0.5f, 0.5f, 1, c, 0, 0};
    };
    quad(v, 0, 0, 32, 64, 0xFFFF0000u);
    // The second quad starts at vertex 4. The indexed draw reaches it through a base vertex of 4,
    // not through its indices.
    quad(v + 4, 32, 0, 64, 64, 0xFF0000FFu);
    vb->Unlock();
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), GFX_OK);
    // The triangles are 0,1,2 (top-left, top-right, bottom-left) and 2,1,3 (bottom-left,
    // top-right, bottom-right). Both turn the same way as the strip's.
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();

    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    d().SetFVF(kRhwFvf);
    d().SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    d().SetIndices(ib);
    // Starting at vertex 0, two strip triangles draw the first quad only.
    ASSERT_EQ(d().DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    // A base vertex of 4, minimum index 0, 4 vertices, start index 0 and two triangles. Index 0
    // then reads vertex 4, the blue quad.
    ASSERT_EQ(d().DrawIndexedPrimitive(PT_TRIANGLELIST, 4, 0, 4, 0, 2), GFX_OK);
    std::vector<uint32_t> px = Read();
    EXPECT_TRUE(Region(px, 0, 0, 32, 64, 0xFFFF0000u));
    EXPECT_TRUE(Region(px, 32, 0, 64, 64, 0xFF0000FFu));

    // A change through a lock reaches the GL copy.
    ASSERT_EQ(vb->Lock(0, 4 * sizeof(RhwVertex), &p, 0), GFX_OK);
    quad(static_cast<RhwVertex*>(p), 0, 0, 32, 64, 0xFF00FF00u);
    vb->Unlock();
    ASSERT_EQ(d().DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    EXPECT_TRUE(Region(Read(), 0, 0, 32, 64, 0xFF00FF00u));
    GfxRelease(vb);
    GfxRelease(ib);

    // A fan from memory, and an indexed list from memory.
    RhwVertex fan[4];
    quad(fan, 0, 0, 64, 64, 0xFFFFFF00u);
    // Order round the rim, so the fan's two triangles, centred on the top-left corner, cover the
    // whole quad.
    std::swap(fan[2], fan[3]);  // around the rim: top left, top right, bottom right, bottom left
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLEFAN, 2, fan, sizeof(RhwVertex)), GFX_OK);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFFFFFF00u));
    RhwVertex list[4];
    quad(list, 0, 32, 64, 64, 0xFF00FFFFu);
    // The same six indices against vertices in memory draw the bottom half cyan. The top half
    // keeps the yellow of the fan.
    ASSERT_EQ(d().DrawIndexedPrimitiveUP(PT_TRIANGLELIST, 0, 4, 2, idx, FMT_INDEX16, list, sizeof(RhwVertex)), GFX_OK);
    px = Read();
    EXPECT_TRUE(Region(px, 0, 32, kSize, kSize, 0xFF00FFFFu));
    EXPECT_TRUE(Region(px, 0, 0, kSize, 32, 0xFFFFFF00u));

    // A line strip along row 10.
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // These vertices are not shifted by half a pixel. The line runs along row 10 from x 4 to 60,
    // so (30, 10) is white and row 20 stays black.
    RhwVertex line[2] = {{4, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {60, 10, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    ASSERT_EQ(d().DrawPrimitiveUP(PT_LINESTRIP, 1, line, sizeof(RhwVertex)), GFX_OK);
    px = Read();
    EXPECT_EQ(px[10 * kSize + 30], 0xFFFFFFFFu);
    EXPECT_EQ(px[20 * kSize + 30], 0xFF000000u);
    // Every draw in this test used kRhwFvf and the same stage settings. A second program would
    // mean one was built for a state already seen.
    EXPECT_EQ(d().ProgramCount(), 1u);  // one vertex format, one stage setting: one program
}

TEST_F(GfxGlDeviceTest, SamplerAddressingAndGeneratedCoordinates) {
    // A 2 x 2 texture: red, green / blue, white.
    CGfxTexture* tex = Texture(FMT_A8R8G8B8, 2, 2, Quadrants());
    d().SetTexture(0, tex);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetRenderState(RS_ZENABLE, 0);
    struct Case {
        const char* what;
        uint32_t address;
        // u runs from 0 to 2 across 64 pixels, so pixels 32 to 47 read u from 1 to 1.5. Wrap
        // starts the texture again (red), clamp holds the last column (green), and border reads
        // the border colour.
        uint32_t right;  // what u from 1 to 1.5 shows at the top
    } cases[] = {{"wrap repeats", TADDRESS_WRAP, 0xFFFF0000u},
                 {"clamp keeps the edge", TADDRESS_CLAMP, 0xFF00FF00u},
                 {"border colour", TADDRESS_BORDER, 0xFFFF00FFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d().SetSamplerState(0, SAMP_ADDRESSU, c.address);
        d().SetSamplerState(0, SAMP_BORDERCOLOR, 0xFFFF00FFu);
        RhwVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                          {63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 0},
                          {-0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                          {63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFFu, 2, 1}};
        d().SetFVF(kRhwFvf);
        d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, v, sizeof(RhwVertex));
        std::vector<uint32_t> px = Read();
        // Pixels 0 to 15 read u from 0 to 0.5, always the red texel. The top 32 rows read v from 0
        // to 0.5, which is the top row.
        EXPECT_TRUE(Region(px, 0, 0, 16, 32, 0xFFFF0000u));
        EXPECT_TRUE(Region(px, 32, 0, 48, 32, c.right));
    }
    // V is clamped as well, so that generated coordinates at exactly 1 do not wrap to the opposite
    // edge.
    d().SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_CLAMP);
    d().SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_CLAMP);

    // Coordinates from the camera-space position through the texture matrix,
    // as the shadow map uses them: (x, y) of a 64-unit square, halved by the
    // projection's divide (the matrix doubles them and puts 2 into the divisor).
    Matrix id = Matrix::Identity();
    // Left 0, right 64, bottom 64 and top 0 put camera-space y = 0 at the top of the screen, so a
    // position (x, y) draws at pixel (x, y).
    Matrix ortho = MatrixOrthoOffCenterLH(0, 64, 64, 0, 0, 1);
    d().SetTransform(TS_WORLD, &id);
    d().SetTransform(TS_VIEW, &id);
    d().SetTransform(TS_PROJECTION, &ortho);
    Matrix texMatrix;
    texMatrix(0, 0) = 2.0f / 64;
    texMatrix(1, 1) = 2.0f / 64;
    // (3, 2) puts a constant 2 into the third coordinate, which COUNT3 with PROJECTED divides by.
    // For (48, 16): u = (96 / 64) / 2 = 0.75 and v = (32 / 64) / 2 = 0.25, the green texel.
    texMatrix(3, 2) = 2.0f;
    texMatrix(3, 3) = 1.0f;
    d().SetTransform(TS_TEXTURE0, &texMatrix);
    // The texture coordinates come from the vertex's camera-space position. That is why the
    // vertices here carry no u, v at all.
    d().SetTextureStageState(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    d().SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3 | TTFF_PROJECTED);
    struct Position {
        float x, y, z;
    } square[4] = {{0, 0, 0.5f}, {64, 0, 0.5f}, {0, 64, 0.5f}, {64, 64, 0.5f}};
    d().SetFVF(FVF_XYZ);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, square, sizeof(Position)), GFX_OK);
    std::vector<uint32_t> px = Read();
    EXPECT_TRUE(Region(px, 0, 0, 32, 32, 0xFFFF0000u));
    EXPECT_TRUE(Region(px, 32, 0, 64, 32, 0xFF00FF00u));
    EXPECT_TRUE(Region(px, 0, 32, 32, 64, 0xFF0000FFu));
    EXPECT_TRUE(Region(px, 32, 32, 64, 64, 0xFFFFFFFFu));
    d().SetTexture(0, nullptr);
    GfxRelease(tex);
}

TEST_F(GfxGlDeviceTest, ResourcesMadeOnALoaderThreadAreUploadedWhenFirstUsed) {
    d().SetRenderState(RS_ZENABLE, 0);
    CGfxTexture* tex = nullptr;
    CGfxVertexBuffer* vb = nullptr;
    std::atomic<bool> done{false};
    // The loader creates and fills while the drawing thread keeps drawing.
    std::thread loader([&] {
        // A 16 by 16 DXT1 image of solid green. It is loaded with the size and level count taken
        // from the file, not given by the caller.
        std::vector<uint8_t> dds = CDdsWriter::Solid(FMT_DXT1, 16, 16, 0xFF00FF00u, 0);
        CreateTextureFromFileInMemoryEx(&d(), dds.data(), dds.size(), kGfxDefault, kGfxDefault, kGfxFromFile, 0,
                                        FMT_UNKNOWN, POOL_MANAGED, 0, 0, 0, nullptr, &tex);
        // The vertex buffer is created and filled on the loader thread too. Its contents must
        // reach GL when the drawing thread first uses it.
        if (GfxSucceeded(d().CreateVertexBuffer(4 * sizeof(RhwVertex), 0, kRhwFvf, POOL_MANAGED, &vb))) {
            void* p = nullptr;
            vb->Lock(0, 0, &p, 0);
            RhwVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                              {63.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                              {-0.5f, 63.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                              {63.5f, 63.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
            std::memcpy(p, v, sizeof(v));
            vb->Unlock();
        }
        done = true;
    });
    // The drawing thread keeps clearing and drawing until the loader has finished, so creation and
    // drawing run at the same time.
    while (!done) {
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        DrawRect(0, 0, 8, 8, 0xFFFFFFFFu);
    }
    loader.join();
    // Checked only after the join, because the loader writes tex and vb.
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(vb, nullptr);
    d().SetTexture(0, tex);
    d().SetFVF(kRhwFvf);
    d().SetStreamSource(0, vb, 0, sizeof(RhwVertex));
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(d().DrawPrimitive(PT_TRIANGLESTRIP, 0, 2), GFX_OK);
    // The tolerance of 4 allows for the DXT1 encoding of the green.
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF00FF00u, 4));
    d().SetTexture(0, nullptr);
    d().SetStreamSource(0, nullptr, 0, 0);
    GfxRelease(tex);
    GfxRelease(vb);
}

TEST_F(GfxGlDeviceTest, DepthBiasAndFillMode) {
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    // Two quads at the same depth: the second wins only with a bias toward the viewer.
    struct Case {
        // With ZFUNC LESS, a second quad at exactly the first one's depth fails the test. A bias
        // of -0.01 moves it toward the viewer and lets it pass.
        float bias;
        uint32_t want;
    } cases[] = {{0.0f, 0xFFFF0000u}, {-0.01f, 0xFF00FF00u}};
    for (const auto& c : cases) {
        d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        d().SetRenderState(RS_ZFUNC, CMP_LESS);
        // The bias is reset before each red quad, so only the green one is biased.
        d().SetRenderState(RS_DEPTHBIAS, FloatBits(0.0f));
        DrawRect(0, 0, kSize, kSize, 0xFFFF0000u, 0.5f);
        d().SetRenderState(RS_DEPTHBIAS, FloatBits(c.bias));
        DrawRect(0, 0, kSize, kSize, 0xFF00FF00u, 0.5f);
        EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, c.want)) << c.bias;
    }
    d().SetRenderState(RS_DEPTHBIAS, FloatBits(0.0f));
    d().SetRenderState(RS_ZENABLE, 0);
    // Wireframe leaves the inside of a quad untouched.
    d().SetRenderState(RS_FILLMODE, FILL_WIREFRAME);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // In wireframe only the edges are drawn, including the strip's diagonal where x + y is about
    // 63. The checked pixels 17 to 29 sum to at most 58, so they avoid every line.
    DrawRect(8, 8, 56, 56, 0xFFFFFFFFu);
    EXPECT_TRUE(Region(Read(), 16, 16, 30, 30, 0xFF000000u, 0));
    d().SetRenderState(RS_FILLMODE, FILL_SOLID);
}

TEST_F(GfxGlDeviceTest, ManagedTexturesOutliveTheirDevice) {
    CGfxTexture* tex = Texture(FMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0xFF00FFFFu));
    d().SetTexture(0, tex);
    // Drawing once sends the texture into the first device's GL context before that device is
    // destroyed.
    DrawFull(0xFFFFFFFFu);  // uploads it into this device's context
    d().SetTexture(0, nullptr);
    GfxPresentParameters p = d().GetPresentParameters();
    // Destroys the device while the test still holds tex, so the texture outlives the device that
    // made it.
    m_device.reset();
    // A new device (as after a failed reset) gives the texture GL objects of its own.
    m_device = CGfxGlDevice::CreateHeadless(p);
    ASSERT_NE(m_device, nullptr);
    // The new device starts from its own defaults, so the SetUp states are set again before it
    // draws.
    d().SetRenderState(RS_LIGHTING, 0);
    d().SetRenderState(RS_ZENABLE, 0);
    d().SetTexture(0, tex);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawFull(0xFFFFFFFFu);
    EXPECT_TRUE(Region(Read(), 0, 0, kSize, kSize, 0xFF00FFFFu, 0));
    d().SetTexture(0, nullptr);
    GfxRelease(tex);
}

TEST_F(GfxGlDeviceTest, PretransformedQuadsMapTexelsOntoPixelsExactly) {
    // Every texel different; with the half-pixel rule each lands on one pixel, even when filtered.
    std::vector<uint32_t> texels(16 * 16);
    // Each texel gets its own colour from its index i. Green, 255 - i, is different for every i,
    // and a pixel taking a neighbour's texel would fail the exact comparison.
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i) << 8 | (i * 7);
    CGfxTexture* tex = Texture(FMT_A8R8G8B8, 16, 16, texels);
    d().SetTexture(0, tex);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetRenderState(RS_ZENABLE, 0);
    // Both filters must give exact texels. With linear filtering, pixel 10's centre lies 0.5 past
    // the edge at 9.5, which gives u = 0.5 / 16: texel 0's centre, with no weight on its
    // neighbours.
    for (uint32_t filter : {TEXF_POINT, TEXF_LINEAR}) {
        d().SetSamplerState(0, SAMP_MINFILTER, filter);
        d().SetSamplerState(0, SAMP_MAGFILTER, filter);
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // 16 by 16 pixels at (10, 20) for the 16 by 16 texels, one pixel per texel.
        DrawRect(10, 20, 26, 36, 0xFFFFFFFFu);
        std::vector<uint32_t> px = Read();
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                ASSERT_EQ(px[(20 + y) * kSize + 10 + x], texels[y * 16 + x]) << filter << " " << x << "," << y;
    }
    d().SetTexture(0, nullptr);
    GfxRelease(tex);
}

// A render target larger than the back buffer, drawn into while the back
// buffer's smaller depth surface stays set (as the shadow pass does, with
// depth off), then read through a projected stage that spans it all.
TEST_F(GfxGlDeviceTest, ATargetLargerThanTheBackBufferIsDrawnAndSampledWhole) {
    constexpr uint32_t kBig = 256;
    struct Case {
        const char* what;
        uint32_t format, levels, transform;
    } cases[] = {{"full chain, three coordinates", FMT_X8R8G8B8, 0, TTFF_COUNT3},
                 {"one level, four coordinates", FMT_A8R8G8B8, 1, TTFF_COUNT4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGfxTexture* target = nullptr;
        ASSERT_EQ(d().CreateTexture(kBig, kBig, c.levels, USAGE_RENDERTARGET, c.format, POOL_DEFAULT, &target), GFX_OK);
        CGfxSurface* level = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &level), GFX_OK);
        CGfxSurface* saved = nullptr;
        // The back buffer is kept so it can be set again. Its 64 by 64 depth surface is never
        // changed, so it stays set under the 256 by 256 target.
        d().GetRenderTarget(0, &saved);

        // White, with a dark top-left quarter and a grey bottom-right one.
        d().SetRenderTarget(0, level);
        d().SetRenderState(RS_ZENABLE, 0);
        d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
        d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        // White everywhere first. Only two quarters are then drawn over: dark top-left and grey
        // bottom-right.
        ASSERT_EQ(d().Clear(0, nullptr, CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), GFX_OK);
        DrawRect(0, 0, kBig / 2, kBig / 2, 0xFF000000u);
        DrawRect(kBig / 2, kBig / 2, kBig, kBig, 0xFF646464u);
        std::vector<uint32_t> inTarget;
        ASSERT_EQ(d().ReadSurface(level, &inTarget), GFX_OK);
        ASSERT_EQ(inTarget.size(), kBig * kBig);
        const int tolerance = 3;
        auto texel = [&](uint32_t x, uint32_t y) { return inTarget[y * kBig + x]; };
        // The texels sit well inside their quarters, as the two halves meet at 128: (100, 100) is
        // dark, (200, 60) and (60, 200) are white, and (200, 200) is grey.
        EXPECT_TRUE(Near(texel(100, 100), 0xFF000000u, tolerance));
        EXPECT_TRUE(Near(texel(200, 60), 0xFFFFFFFFu, tolerance));
        EXPECT_TRUE(Near(texel(60, 200), 0xFFFFFFFFu, tolerance));
        EXPECT_TRUE(Near(texel(200, 200), 0xFF646464u, tolerance));

        // Back on the back buffer: the square (0..64)^2 in camera space maps onto the whole image.
        d().SetRenderTarget(0, saved);
        GfxRelease(saved);
        Matrix id = Matrix::Identity();
        Matrix ortho = MatrixOrthoOffCenterLH(0, kSize, kSize, 0, 0, 1);
        d().SetTransform(TS_WORLD, &id);
        d().SetTransform(TS_VIEW, &id);
        d().SetTransform(TS_PROJECTION, &ortho);
        Matrix texMatrix;
        texMatrix(0, 0) = 2.0f / kSize;
        texMatrix(1, 1) = 2.0f / kSize;
        // The constant 2 goes into the coordinate that this case divides by: the third for COUNT3,
        // the fourth for COUNT4. Either way u = x / 64, so the 256-texel target spans the 64
        // pixels.
        texMatrix(3, c.transform == TTFF_COUNT4 ? 3 : 2) = 2.0f;
        d().SetTransform(TS_TEXTURE0, &texMatrix);
        d().SetTexture(0, target);
        d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        d().SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        d().SetTextureStageState(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
        d().SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, c.transform | TTFF_PROJECTED);
        d().SetSamplerState(0, SAMP_ADDRESSU, TADDRESS_BORDER);
        d().SetSamplerState(0, SAMP_ADDRESSV, TADDRESS_BORDER);
        // Any coordinate outside 0 to 1 would read white through the border, and any pixel left
        // undrawn would keep the red clear. A wrong span shows in either case.
        d().SetSamplerState(0, SAMP_BORDERCOLOR, 0xFFFFFFFFu);
        d().SetSamplerState(0, SAMP_MINFILTER, TEXF_LINEAR);
        d().SetSamplerState(0, SAMP_MAGFILTER, TEXF_LINEAR);
        struct Position {
            float x, y, z;
        } square[4] = {{0, 0, 0.5f}, {kSize, 0, 0.5f}, {0, kSize, 0.5f}, {kSize, kSize, 0.5f}};
        d().SetFVF(FVF_XYZ);
        d().Clear(0, nullptr, CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
        ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, square, sizeof(Position)), GFX_OK);
        std::vector<uint32_t> px = Read();
        EXPECT_TRUE(Region(px, 0, 0, 32, 32, 0xFF000000u, tolerance));
        EXPECT_TRUE(Region(px, 32, 0, 64, 32, 0xFFFFFFFFu, tolerance));
        EXPECT_TRUE(Region(px, 0, 32, 32, 64, 0xFFFFFFFFu, tolerance));
        EXPECT_TRUE(Region(px, 32, 32, 64, 64, 0xFF646464u, tolerance));

        d().SetTexture(0, nullptr);
        // Both are set back to 0, so the next case's pretransformed draws into the target do not
        // take generated coordinates.
        d().SetTextureStageState(0, TSS_TEXCOORDINDEX, 0);
        d().SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, 0);
        GfxRelease(level);
        GfxRelease(target);
    }
}

// A projected coordinate whose divisor changes across the quad: u = 2x / (x + 64)
// reaches the texture's middle at x = 21.3, where a divide made only at the
// vertices (u then linear in x) would put it at x = 32.
TEST_F(GfxGlDeviceTest, TheProjectiveDivideIsMadeForEachPixel) {
    CGfxTexture* tex = Texture(FMT_A8R8G8B8, 2, 2, Quadrants());
    d().SetTexture(0, tex);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetRenderState(RS_ZENABLE, 0);
    Matrix id = Matrix::Identity();
    Matrix ortho = MatrixOrthoOffCenterLH(0, kSize, kSize, 0, 0, 1);
    d().SetTransform(TS_WORLD, &id);
    d().SetTransform(TS_VIEW, &id);
    d().SetTransform(TS_PROJECTION, &ortho);
    // In row-vector order, row 0 multiplies x and row 3 is the constant. That gives u' = 2x, v' =
    // x / 4 + 16 and w' = x + 64, so v = 0.25 at every x.
    Matrix texMatrix;  // (2x, x / 4 + 16, x + 64): v stays at a quarter, in the top row
    texMatrix(0, 0) = 2.0f;
    texMatrix(0, 1) = 0.25f;
    texMatrix(3, 1) = 16.0f;
    texMatrix(0, 2) = 1.0f;
    texMatrix(3, 2) = 64.0f;
    d().SetTransform(TS_TEXTURE0, &texMatrix);
    d().SetTextureStageState(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    d().SetTextureStageState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3 | TTFF_PROJECTED);
    struct Position {
        float x, y, z;
    } square[4] = {{0, 0, 0.5f}, {kSize, 0, 0.5f}, {0, kSize, 0.5f}, {kSize, kSize, 0.5f}};
    d().SetFVF(FVF_XYZ);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, square, sizeof(Position)), GFX_OK);
    std::vector<uint32_t> px = Read();
    // u = 2x / (x + 64) reaches 0.5 at x = 21.3. Columns up to 18 must be red and columns from 24
    // on green, while the pixels next to the switch are not checked.
    EXPECT_TRUE(Region(px, 0, 0, 20, kSize, 0xFFFF0000u));
    EXPECT_TRUE(Region(px, 23, 0, kSize, kSize, 0xFF00FF00u));
    d().SetTexture(0, nullptr);
    GfxRelease(tex);
}

// Draws from caller memory under one state reach GL as one draw, in their
// order and with each primitive type's triangles facing as they did; a draw
// under another state, a texture written in between and the scene's end each
// close the batch, and what came between keeps its place.
TEST_F(GfxGlDeviceTest, ConsecutiveDrawsFromMemoryGoAsOneInTheirOrder) {
    d().SetRenderState(RS_ZENABLE, 0);
    // The strip, fan and list each wind clockwise on screen. A triangle reversed by batching would
    // be culled and would leave a gap.
    d().SetRenderState(RS_CULLMODE, CULL_CCW);  // a triangle turned the wrong way would vanish
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    d().SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG2);
    d().SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
    auto blendOn = [&](bool on) {
        d().SetRenderState(RS_ALPHABLENDENABLE, on ? 1 : 0);
        d().SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        d().SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    };
    // The corners round the rim: top-left, top-right, bottom-right, bottom-left. The fan uses them
    // as they are, and the list splits them into 0,1,2 and 0,2,3, both turning the same way.
    auto corners = [](float l, float t, float r, float b, uint32_t c, std::array<RhwVertex, 4>* v) {
        (*v)[0] = {l - 0.5f, t - 0.5f, 0.5f, 1, c, 0, 0};
        (*v)[1] = {r - 0.5f, t - 0.5f, 0.5f, 1, c, 1, 0};
        (*v)[2] = {r - 0.5f, b - 0.5f, 0.5f, 1, c, 1, 1};
        (*v)[3] = {l - 0.5f, b - 0.5f, 0.5f, 1, c, 0, 1};
    };
    auto fan = [&](float l, float t, float r, float b, uint32_t c) {
        std::array<RhwVertex, 4> v;
        corners(l, t, r, b, c, &v);
        ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLEFAN, 2, v.data(), sizeof(RhwVertex)), GFX_OK);
    };
    auto list = [&](float l, float t, float r, float b, uint32_t c) {
        std::array<RhwVertex, 4> v;
        corners(l, t, r, b, c, &v);
        const RhwVertex six[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
        ASSERT_EQ(d().DrawPrimitiveUP(PT_TRIANGLELIST, 2, six, sizeof(RhwVertex)), GFX_OK);
    };
    // Half of src over dst, as 8-bit blending gives it.
    auto over = [](uint32_t dst, uint32_t src) {
        uint32_t out = 0xFF000000u;
        for (int s = 0; s < 24; s += 8) {
            const double a = 128.0 / 255.0;
            const double v = ((src >> s) & 0xFF) * a + ((dst >> s) & 0xFF) * (1 - a);
            out |= static_cast<uint32_t>(v + 0.5) << s;
        }
        return out;
    };
    constexpr uint32_t kBlack = 0xFF000000u, kRed = 0x80FF0000u, kGreen = 0x8000FF00u, kBlue = 0x800000FFu;

    blendOn(true);
    d().Clear(0, nullptr, CLEAR_TARGET, kBlack, 1.0f, 0);
    uint64_t draws = d().GlDraws();
    DrawRect(0, 0, 40, 40, kRed);  // a strip
    fan(24, 0, 64, 40, kGreen);
    list(0, 24, 64, 64, kBlue);
    std::vector<uint32_t> px = Read();
    // A strip, a fan and a list from memory under the same states go to GL as one draw.
    EXPECT_EQ(d().GlDraws() - draws, 1u);
    EXPECT_TRUE(Region(px, 0, 0, 24, 24, over(kBlack, kRed), 2));
    EXPECT_TRUE(Region(px, 24, 0, 40, 24, over(over(kBlack, kRed), kGreen), 2));
    EXPECT_TRUE(Region(px, 40, 0, 64, 24, over(kBlack, kGreen), 2));
    // The middle square is covered by all three, so red, green and blue must blend there in the
    // order they were drawn.
    EXPECT_TRUE(Region(px, 24, 24, 40, 40, over(over(over(kBlack, kRed), kGreen), kBlue), 2));
    EXPECT_TRUE(Region(px, 0, 40, 64, 64, over(kBlack, kBlue), 2));

    // An opaque draw between two blended ones stays between them.
    d().Clear(0, nullptr, CLEAR_TARGET, kBlack, 1.0f, 0);
    draws = d().GlDraws();
    fan(0, 0, 64, 64, kRed);
    blendOn(false);
    // Turning blending off and on again ends the batch twice. That gives three GL draws, with the
    // opaque green between the two blended ones.
    fan(16, 16, 48, 48, 0xFF00FF00u);
    blendOn(true);
    fan(0, 0, 64, 32, kBlue);
    px = Read();
    EXPECT_EQ(d().GlDraws() - draws, 3u);
    // Green is drawn over red and the blue half is drawn over green. In rows 16 to 31 the result
    // is therefore blue over green, and in rows 32 to 47 pure green.
    EXPECT_TRUE(Region(px, 16, 16, 48, 32, over(0xFF00FF00u, kBlue), 2));
    EXPECT_TRUE(Region(px, 16, 32, 48, 48, 0xFF00FF00u, 0));
    EXPECT_TRUE(Region(px, 0, 0, 16, 32, over(over(kBlack, kRed), kBlue), 2));

    // A texture written between two draws: the first shows what it held.
    CGfxTexture* t = Texture(FMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));
    ASSERT_NE(t, nullptr);
    blendOn(false);
    d().SetTexture(0, t);
    d().SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    d().SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
    d().Clear(0, nullptr, CLEAR_TARGET, kBlack, 1.0f, 0);
    draws = d().GlDraws();
    // The left fan reads the red texture. Writing the texture afterwards ends its batch, so it
    // goes to GL before the texture changes.
    fan(0, 0, 32, 64, 0xFFFFFFFFu);
    GfxLockedRect locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), GFX_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch)[x] = 0xFF0000FFu;
    ASSERT_EQ(t->UnlockRect(0), GFX_OK);
    fan(32, 0, 64, 64, 0xFFFFFFFFu);
    // The scene's end sends what is held, before anything is read.
    ASSERT_EQ(d().BeginScene(), GFX_OK);
    // Its states match the right fan's, so it joins that fan's batch. The two go together when the
    // scene ends, for two GL draws in all. Pixel (0, 0) lies outside every Region checked here.
    fan(0, 0, 1, 1, 0xFFFFFFFFu);
    ASSERT_EQ(d().EndScene(), GFX_OK);
    EXPECT_EQ(d().GlDraws() - draws, 2u);
    px = Read();
    EXPECT_TRUE(Region(px, 0, 0, 32, 64, 0xFFFF0000u, 0));
    // The right half shows the blue written through the lock, and the left half still shows red.
    EXPECT_TRUE(Region(px, 32, 0, 64, 64, 0xFF0000FFu, 0));
    d().SetTexture(0, nullptr);
    GfxRelease(t);
}

TEST_F(GfxGlDeviceTest, StretchRectCopiesAndStretchesPixelsWithoutDrawingOrStates) {
    CGfxTexture* texture = Texture(FMT_A8R8G8B8, 2, 2, Quadrants());
    ASSERT_NE(texture, nullptr);
    CGfxSurface* source = nullptr;
    CGfxSurface* back = nullptr;
    texture->GetSurfaceLevel(0, &source);
    d().GetBackBuffer(0, 0, &back);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // A copy is no draw: neither the write mask nor the blending of the draws applies to it.
    d().SetRenderState(RS_COLORWRITEENABLE, 0);
    d().SetRenderState(RS_ALPHABLENDENABLE, 1);
    const uint64_t draws = d().GlDraws();
    // With no rectangles, the whole 2 by 2 surface is stretched over 64 by 64. Point filtering
    // gives each texel a 32 by 32 block.
    ASSERT_EQ(d().StretchRect(source, nullptr, back, nullptr, TEXF_POINT), GFX_OK);
    const GfxRect green{1, 0, 2, 1}, middle{16, 16, 24, 24};
    // The texel at (1, 0), green, is stretched into pixels 16 to 23 by 16 to 23. That area lies
    // inside the red quarter.
    ASSERT_EQ(d().StretchRect(source, &green, back, &middle, TEXF_POINT), GFX_OK);
    EXPECT_EQ(d().GlDraws(), draws);
    std::vector<uint32_t> px = Read();
    // Columns up to 15 of the top-left quarter stay red, and the green square checks its inside
    // from 16 to 23.
    EXPECT_TRUE(Region(px, 0, 0, 16, 32, 0xFFFF0000u, 0));
    EXPECT_TRUE(Region(px, 15, 15, 25, 25, 0xFF00FF00u, 0));
    EXPECT_TRUE(Region(px, 32, 0, kSize, 32, 0xFF00FF00u, 0));
    EXPECT_TRUE(Region(px, 0, 32, 32, kSize, 0xFF0000FFu, 0));
    EXPECT_TRUE(Region(px, 32, 32, kSize, kSize, 0xFFFFFFFFu, 0));
    // The draws after it have their states again: nothing is written through the mask.
    DrawFull(0xFF123456u);
    // The write mask is 0 again for this draw, so the whole image is unchanged.
    EXPECT_EQ(Read(), px);

    // Into a render-target texture, from the back buffer.
    CGfxTexture* target = nullptr;
    ASSERT_EQ(d().CreateTexture(kSize, kSize, 1, USAGE_RENDERTARGET, FMT_A8R8G8B8, POOL_DEFAULT, &target), GFX_OK);
    CGfxSurface* level = nullptr;
    target->GetSurfaceLevel(0, &level);
    // Copying the back buffer into a 64 by 64 render-target texture must give the same pixels.
    ASSERT_EQ(d().StretchRect(back, nullptr, level, nullptr, TEXF_POINT), GFX_OK);
    std::vector<uint32_t> copied;
    ASSERT_EQ(d().ReadSurface(level, &copied), GFX_OK);
    EXPECT_EQ(copied, px);
    GfxRelease(level);
    GfxRelease(target);
    GfxRelease(source);
    GfxRelease(back);
    GfxRelease(texture);
}

// A texture whose bytes are red, green, blue, alpha reads with its colours, drawn or copied.
TEST_F(GfxGlDeviceTest, ARedFirstTextureIsDrawnAndCopiedWithItsColours) {
    CGfxTexture* t = nullptr;
    // FMT_A8B8G8R8 keeps each texel's bytes in the order red, green, blue, alpha.
    ASSERT_EQ(d().CreateTexture(2, 2, 1, 0, FMT_A8B8G8R8, POOL_MANAGED, &t), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), GFX_OK);
    // Two texels per row, with their bytes in that order: red and green on top, then blue and
    // (12,34,56). These must read as 0xFF123456.
    const uint8_t rows[2][8] = {{0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF}, {0, 0, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0xFF}};
    // Rows are copied through the lock pitch, 8 bytes, two texels, each.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, rows[y], 8);
    t->UnlockRect(0);
    const uint32_t quadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF123456u};
    auto expectQuadrants = [&](const char* how) {
        SCOPED_TRACE(how);
        std::vector<uint32_t> px = Read();
        EXPECT_TRUE(Region(px, 0, 0, 32, 32, quadrants[0], 0));
        EXPECT_TRUE(Region(px, 32, 0, 64, 32, quadrants[1], 0));
        EXPECT_TRUE(Region(px, 0, 32, 32, 64, quadrants[2], 0));
        EXPECT_TRUE(Region(px, 32, 32, 64, 64, quadrants[3], 0));
    };
    d().SetTexture(0, t);
    d().Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // Stage 0 is left at its defaults. The first StageOperations case shows that modulates the
    // texture by the white diffuse, so the texture colours show unchanged.
    DrawFull(0xFFFFFFFFu);
    expectQuadrants("drawn");
    d().SetTexture(0, nullptr);

    CGfxSurface* source = nullptr;
    CGfxSurface* back = nullptr;
    t->GetSurfaceLevel(0, &source);
    d().GetBackBuffer(0, 0, &back);
    d().Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // The same texels, copied instead of drawn, must land in the same quarters with the same
    // colours.
    ASSERT_EQ(d().StretchRect(source, nullptr, back, nullptr, TEXF_POINT), GFX_OK);
    expectQuadrants("copied");
    GfxRelease(source);
    GfxRelease(back);
    GfxRelease(t);
}
