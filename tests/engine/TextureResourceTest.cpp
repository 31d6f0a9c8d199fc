/*
 * Tests how the resource manager loads textures from loose files and from a package. Each load is
 * checked for size, format, mip level count and level-0 bytes against the DDS that was written,
 * and the tests also cover the reports for bad or truncated data, the divisor for large DXT5
 * files, invalidate and restore cycles, stage binding, AsTexture and render-target textures. The
 * TextureFolder fixture writes every file, builds the package and its list, and binds a manager to
 * a recording device. Tests get textures through its Get and hand each one back with
 * ReleaseResource. The device's call log lets tests count device calls.
 */
#include "engine/resource/TextureResource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/RenderTargetTexture.h"
#include "engine/resource/ResourceManager.h"
#include "platform/File.h"
#include "platform/GfxFormatInfo.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/DdsWriter.h"
#include "tools/PackageWriter.h"

using namespace platform;

namespace {

// A picture whose every texel differs, so that a texture made from the wrong
// bytes or the wrong place shows.
std::vector<uint32_t> Gradient(uint32_t w, uint32_t h) {
    // The size is computed in size_t so that w * h cannot wrap in 32 bits before the allocation.
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    // Red grows with x and green with y, each scaled to 0..254. For w = 16, x = 15 gives 15 * 255
    // / 16 = 239. Alpha is full and blue is fixed, so no two texels of a row or column match.
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            argb[y * w + x] = 0xFF000000u | (x * 255 / w) << 16 | (y * 255 / h) << 8 | 0x40;
    return argb;
}

// Copies level 0 of the device texture. It returns an empty vector when there is no texture or no
// level data, so a comparison fails instead of reading through null.
std::vector<uint8_t> Level0(const CTextureResource& t) {
    const CGfxTexture* tex = t.Texture();
    if (!tex || !tex->LevelData(0)) return {};
    return std::vector<uint8_t>(tex->LevelData(0), tex->LevelData(0) + tex->LevelSize(0));
}

// The bytes of level 0 as the DDS file holds them.
std::vector<uint8_t> FileLevel0(const std::vector<uint8_t>& dds, uint32_t format, uint32_t w, uint32_t h) {
    // 128 is the 4-byte DDS magic plus the 124-byte header; level 0 follows at once, and its
    // length comes from LevelBytes. For 16x8 A8R8G8B8 that is 16 * 8 * 4 = 512 bytes.
    size_t header = 128;
    return std::vector<uint8_t>(dds.begin() + header, dds.begin() + header + LevelBytes(format, w, h));
}

// A game folder with loose textures and one package of textures, the
// recording device, and a manager that indexes the folder.
struct TextureFolder {
    TempFolder tmp;
    CBound<CErrorReport> report;
    CBound<CMessageTable> messages;
    CGfxRecordingDevice device;
    // One 16x8 A8R8G8B8 image is written under several names, so every good load can be compared
    // with the same bytes.
    std::vector<uint8_t> gradient = CDdsWriter::FromArgb(FMT_A8R8G8B8, 16, 8, Gradient(16, 8), 0);
    // Created in the constructor only after all files and the package list exist on disk.
    std::unique_ptr<CBound<CResourceManager>> rm;

    TextureFolder() {
        // These formats produce the exact report texts asserted by the tests, e.g. "Not a DDS
        // texture : lower.dds".
        messages.SetMsg(MSG_ERROR_FILE_NOT_FOUND, "File not found : %s");
        messages.SetMsg(MSG_ERROR_FILE_NOT_READ, "File not read : %s");
        messages.SetMsg(MSG_ERROR_NOT_DDS_TEXTURE_FILE, "Not a DDS texture : %s");
        tmp.Write("UI/GRADIENT.DDS", gradient);
        // Same bytes as GRADIENT.DDS, but with a lower-case extension.
        tmp.Write("UI/lower.dds", gradient);
        tmp.Write("UI/JUNK.DDS", std::string("this is not an image at all, only words"));
        // Holds only the first 140 bytes: the 128-byte header plus 12 of the 512 texel bytes of
        // level 0.
        tmp.Write("UI/SHORT.DDS", std::vector<uint8_t>(gradient.begin(), gradient.begin() + 140));
        CPackageWriter package("TEX.DRP");
        package.Add("PACKED.dds", gradient);
        package.Add("PJUNK.DDS", std::string("garbage inside a package"));
        package.Add("P64.DDS", CDdsWriter::Solid(FMT_DXT5, 64, 64, 0xFF336699u, 0));
        // The package goes into the DATA subfolder, and the list written next names it.
        EXPECT_TRUE(package.WritePackage(tmp.path() + "\\DATA"));
        EXPECT_TRUE(CPackageWriter::WriteList(tmp.Path("PACKAGELIST.DRL"), {&package}));
        rm = std::make_unique<CBound<CResourceManager>>(tmp.path());
        // The device must be set before any GetResource, since loading creates device textures.
        rm->SetDevice(&device);
        // Without the list loaded, names that exist only inside the package would not resolve.
        EXPECT_TRUE(rm->FileIndex().LoadPackageList("PACKAGELIST.DRL"));
    }

    // AsTexture turns a failed load, or a resource that is not a texture, into null.
    CTextureResource* Get(const char* name) { return AsTexture(rm->GetResource(name, RES_TEXTURE, nullptr, 1)); }
};

TEST(TextureResource, LooseFilesNeedTheUpperCaseExtensionPackagesDoNot) {
    TextureFolder f;
    CTextureResource* loose = f.Get("GRADIENT.DDS");
    ASSERT_NE(loose, nullptr) << f.report.GetText();
    EXPECT_EQ(loose->Width(), 16u);
    EXPECT_EQ(loose->Height(), 8u);
    EXPECT_EQ(loose->Format(), static_cast<uint32_t>(FMT_A8R8G8B8));
    // A full chain from 16x8 has 5 levels: 16x8, 8x4, 4x2, 2x1, 1x1.
    EXPECT_EQ(loose->Texture()->GetLevelCount(), 5u);
    EXPECT_EQ(loose->State(), 1);
    EXPECT_FALSE(loose->IsPackageEntry());
    // The device copy of level 0 must equal the file's 512 texel bytes exactly.
    EXPECT_EQ(Level0(*loose), FileLevel0(f.gradient, FMT_A8R8G8B8, 16, 8));

    // A loose file with a lower-case extension fails with ERR_RESOURCE_LINK, even though its bytes
    // are the same as GRADIENT.DDS.
    EXPECT_EQ(f.Get("lower.dds"), nullptr);
    EXPECT_EQ(f.report.GetCode(), ERR_RESOURCE_LINK);
    EXPECT_STREQ(f.report.GetText(), "Not a DDS texture : lower.dds");

    // The same bytes under a lower-case name inside a package load, texel for texel.
    CTextureResource* packed = f.Get("PACKED.dds");
    ASSERT_NE(packed, nullptr) << f.report.GetText();
    EXPECT_TRUE(packed->IsPackageEntry());
    EXPECT_EQ(Level0(*packed), Level0(*loose));
    // Each Get holds the resource, so each one is released through the manager.
    f.rm->ReleaseResource(loose);
    f.rm->ReleaseResource(packed);
}

// Plain text, a file cut after its header, and junk inside a package all fail with
// ERR_FILE_NOT_FOUND. The texture cache stays empty, so a failed load leaves no entry behind.
TEST(TextureResource, BytesThatAreNoImageGive10001) {
    TextureFolder f;
    for (const char* name : {"JUNK.DDS", "SHORT.DDS", "PJUNK.DDS"}) {
        // Clearing the report first makes the code and text asserted below belong to this name
        // alone.
        f.report.Set(0, "");
        EXPECT_EQ(f.Get(name), nullptr) << name;
        EXPECT_EQ(f.report.GetCode(), ERR_FILE_NOT_FOUND) << name;
        EXPECT_EQ(f.report.Text(), std::string("File not found : ") + name);
        EXPECT_EQ(f.rm->Cache(RES_TEXTURE)->Count(), 0u);
    }
}

// P64.DDS is 64x64 DXT5, which is 16 blocks by 16 blocks at 16 bytes each, or 4096 bytes. Once the
// package is cut to a third, its entry reaches past the end of the file, and the load reports
// ERR_DATA with "File not read".
TEST(TextureResource, APackageEntryOutsideItsPackageIsRefusedBeforeReading) {
    TextureFolder f;
    // The package shrinks after its list was read (a broken patch): its
    // entries now reach past the end.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(f.tmp.path() + "\\DATA\\TEX.DRP", bytes));
    // The package list was already read by the fixture, so the index still holds the old offsets
    // and sizes.
    bytes.resize(bytes.size() / 3);
    ASSERT_TRUE(WriteWholeFile(f.tmp.path() + "\\DATA\\TEX.DRP", bytes.data(), bytes.size()));
    EXPECT_EQ(f.Get("P64.DDS"), nullptr);
    EXPECT_EQ(f.report.GetCode(), ERR_DATA);
    EXPECT_STREQ(f.report.GetText(), "File not read : P64.DDS");
}

TEST(TextureResource, APackageThatShrinksBeforeARestoreFailsTheRestore) {
    TextureFolder f;
    CTextureResource* t = f.Get("PACKED.dds");
    ASSERT_NE(t, nullptr);
    // Invalidate first so that RestoreAll has to reread the package that is about to shrink.
    f.rm->InvalidateAll();
    ASSERT_TRUE(WriteWholeFile(f.tmp.path() + "\\DATA\\TEX.DRP", "x", 1));
    // RestoreAll returns 0 when a texture cannot be rebuilt, and that texture keeps no device
    // texture.
    EXPECT_EQ(f.rm->RestoreAll(), 0);
    EXPECT_EQ(f.report.GetCode(), ERR_DATA);
    EXPECT_STREQ(f.report.GetText(), "File not read : PACKED.dds");
    EXPECT_EQ(t->Texture(), nullptr);
    f.rm->ReleaseResource(t);
}

// In these cases only loose DXT5 files with both sides at least 64 are divided: 128x64 by 4 gives
// 32x16. Cases with 64x32, 32x64, DXT1, A8R8G8B8, divisor 1 or a packaged file all keep their
// size, and the format never changes.
TEST(TextureResource, TheDivisorShrinksOnlyLargeDxt5LooseFiles) {
    struct Case {
        uint32_t format, width, height, divisor;
        bool packaged;
        uint32_t wantWidth, wantHeight;
    } cases[] = {
        {FMT_DXT5, 64, 64, 2, false, 32, 32},     {FMT_DXT5, 128, 64, 4, false, 32, 16},
        {FMT_DXT5, 64, 64, 1, false, 64, 64},     {FMT_DXT5, 64, 32, 2, false, 64, 32},
        {FMT_DXT5, 32, 64, 2, false, 32, 64},     {FMT_DXT1, 64, 64, 2, false, 64, 64},
        {FMT_A8R8G8B8, 64, 64, 2, false, 64, 64}, {FMT_DXT5, 64, 64, 2, true, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " " << c.width << "x" << c.height << " /"
                                        << c.divisor << (c.packaged ? " packaged" : ""));
        TempFolder tmp;
        CBound<CErrorReport> report;
        CGfxRecordingDevice device;
        std::vector<uint8_t> dds = CDdsWriter::Solid(c.format, c.width, c.height, 0xFF804020u, 0);
        CPackageWriter package("T.DRP");
        if (c.packaged) {
            package.Add("T.DDS", dds);
            ASSERT_TRUE(package.WritePackage(tmp.path()));
            ASSERT_TRUE(CPackageWriter::WriteList(tmp.Path("PACKAGELIST.DRL"), {&package}));
        } else {
            tmp.Write("T.DDS", dds);
        }
        CBound<CResourceManager> rm(tmp.path());
        rm.SetDevice(&device);
        // Loaded even when no package was written; in the loose cases its result is ignored.
        rm.FileIndex().LoadPackageList("PACKAGELIST.DRL");
        // The divisor is global, so it is set just before this one load and put back to 1 before
        // any assertion. A failing ASSERT therefore cannot leave it set for later cases or tests.
        SetTextureDivisor(c.divisor);
        CTextureResource* t = AsTexture(rm.GetResource("T.DDS", RES_TEXTURE, nullptr, 1));
        SetTextureDivisor(1);
        ASSERT_NE(t, nullptr) << report.GetText();
        EXPECT_EQ(t->Width(), c.wantWidth);
        EXPECT_EQ(t->Height(), c.wantHeight);
        EXPECT_EQ(t->Format(), c.format);
        rm.ReleaseResource(t);
    }
}

TEST(TextureResource, ADeviceLossCycleKeepsTheTexels) {
    TextureFolder f;
    CTextureResource* loose = f.Get("GRADIENT.DDS");
    CTextureResource* packed = f.Get("P64.DDS");
    ASSERT_TRUE(loose && packed);
    std::vector<uint8_t> looseTexels = Level0(*loose), packedTexels = Level0(*packed);

    // Invalidate drops the device objects and sets State to 0 before the device is lost and reset.
    f.rm->InvalidateAll();
    EXPECT_EQ(loose->Texture(), nullptr);
    EXPECT_EQ(loose->State(), 0);
    f.device.LoseDevice();
    f.device.AllowReset();
    GfxPresentParameters params = f.device.GetPresentParameters();
    ASSERT_EQ(f.device.Reset(&params), GFX_OK);
    // RestoreAll returns 1 only when every resource came back, and both textures must then hold
    // the texels captured before the loss.
    ASSERT_EQ(f.rm->RestoreAll(), 1) << f.report.GetText();

    EXPECT_EQ(loose->State(), 1);
    EXPECT_EQ(Level0(*loose), looseTexels);
    EXPECT_EQ(Level0(*packed), packedTexels);
    EXPECT_EQ(packed->Width(), 64u);

    // Restoring what is there already does not touch the device.
    f.device.ClearLog();
    // Restore on a texture that already holds its device objects returns 1 and logs no device
    // call.
    EXPECT_EQ(loose->Restore(), 1);
    EXPECT_TRUE(f.device.Log().empty());
    f.rm->ReleaseResource(loose);
    f.rm->ReleaseResource(packed);
}

// SetToStage calls the device only when the stage would change. Repeating the same texture on the
// same stage adds no call, while switching texture or stage does.
TEST(TextureResource, SetToStageCallsTheDeviceOnlyForAChange) {
    TextureFolder f;
    CTextureResource* a = f.Get("GRADIENT.DDS");
    CTextureResource* b = f.Get("PACKED.dds");
    ASSERT_TRUE(a && b);
    f.device.ClearLog();
    a->SetToStage(0);
    a->SetToStage(0);
    EXPECT_EQ(f.device.Count("Texture 0"), 1u);
    EXPECT_EQ(f.device.GetTexture(0), a->Texture());
    b->SetToStage(0);
    EXPECT_EQ(f.device.Count("Texture 0"), 2u);
    a->SetToStage(1);
    EXPECT_EQ(f.device.Count("Texture 1"), 1u);

    // A texture without device objects clears the stage once.
    b->Invalidate();
    b->SetToStage(0);
    b->SetToStage(0);
    EXPECT_EQ(f.device.Count("Texture 0 0"), 1u);
    EXPECT_EQ(f.device.GetTexture(0), nullptr);
    f.rm->ReleaseResource(a);
    f.rm->ReleaseResource(b);
}

// A resource filed under the texture type that is not a texture.
class CNotATexture : public CResource {
public:
    CNotATexture() : CResource(RES_TEXTURE) {}
    int Load(const char*, int) override { return 1; }
};

TEST(TextureResource, OnlyTexturesConvert) {
    CGfxRecordingDevice device;
    CTextureResource texture(&device);
    CRenderTargetTexture target(&device);
    CNotATexture other;
    // AsTexture accepts null and a render-target texture, and rejects this other resource of the
    // same type.
    EXPECT_EQ(AsTexture(nullptr), nullptr);
    EXPECT_EQ(AsTexture(&texture), &texture);
    EXPECT_EQ(AsTexture(&target), &target);
    EXPECT_EQ(AsTexture(&other), nullptr);
}

// BeginRender must make the target's own colour and depth surfaces current and clear them.
// EndRender must put back whatever was current before, including a null depth surface.
TEST(RenderTargetTexture, DrawsIntoItselfAndPutsThePreviousTargetsBack) {
    // With the device's own depth surface, and without one (null is put back too).
    for (uint32_t autoDepth : {1u, 0u}) {
        SCOPED_TRACE(autoDepth ? "automatic depth surface" : "no depth surface");
        CBound<CErrorReport> report;
        GfxPresentParameters params;
        params.enableAutoDepthStencil = autoDepth;
        params.autoDepthStencilFormat = FMT_D24S8;
        CGfxRecordingDevice device(params);
        CRenderTargetTexture target(&device);
        // Creates a 128x64 colour target with a D24S8 depth surface; the size and format it
        // reports must match.
        ASSERT_EQ(target.Create(128, 64, FMT_A8R8G8B8, FMT_D24S8, 0, 0), 1) << report.GetText();
        EXPECT_EQ(target.Width(), 128u);
        EXPECT_EQ(target.Height(), 64u);
        EXPECT_EQ(target.Format(), static_cast<uint32_t>(FMT_A8R8G8B8));

        CGfxSurface* before = nullptr;
        CGfxSurface* beforeDepth = nullptr;
        // The surfaces queried here are released at the end of each step of the loop.
        ASSERT_EQ(device.GetRenderTarget(0, &before), GFX_OK);
        device.GetDepthStencilSurface(&beforeDepth);
        EXPECT_EQ(beforeDepth != nullptr, autoDepth != 0);

        device.ClearLog();
        ASSERT_EQ(target.BeginRender(0xFF102030u), 1);
        CGfxSurface* during = nullptr;
        CGfxSurface* duringDepth = nullptr;
        device.GetRenderTarget(0, &during);
        device.GetDepthStencilSurface(&duringDepth);
        EXPECT_TRUE(during->SameAs(target.ColorSurface()));
        EXPECT_EQ(duringDepth, target.DepthSurface());
        GfxRelease(during);
        GfxRelease(duringDepth);
        // The clear colour appears in the log as a decimal number and must be logged exactly once.
        EXPECT_EQ(device.Count("Clear 3 " + std::to_string(0xFF102030u) + " 1.000000 0"), 1u);

        target.EndRender();
        CGfxSurface* after = nullptr;
        CGfxSurface* afterDepth = nullptr;
        device.GetRenderTarget(0, &after);
        device.GetDepthStencilSurface(&afterDepth);
        EXPECT_TRUE(after->SameAs(before));
        EXPECT_EQ(afterDepth, beforeDepth);
        for (CGfxSurface* s : {before, beforeDepth, after, afterDepth}) {
            if (s) s->Release();
        }

        // Once unloaded, nothing of the default pool is held: the device can reset.
        target.Unload();
        EXPECT_EQ(device.HeldDefaultPoolResources(), 0u);
        EXPECT_EQ(target.BeginRender(0), 0);
    }
}

// Sharing keeps the device's depth surface only where it serves the target
// as the target's own would; otherwise, and without sharing, the target's own.
TEST(RenderTargetTexture, SharesTheDevicesDepthOnlyWhereItServes) {
    // Each case gives whether sharing is on, the size and format of the device's depth surface,
    // and whether the target should end up using it.
    struct Case {
        const char* what;
        bool share;
        uint32_t deviceSize, deviceFormat;  // 0: no depth surface on the device
        bool shared;
    } cases[] = {
        {"larger, same format", true, 256, FMT_D24S8, true},      {"the same size", true, 128, FMT_D24S8, true},
        {"smaller than the target", true, 100, FMT_D24S8, false}, {"another format", true, 256, FMT_D16, false},
        {"none on the device", true, 0, FMT_D24S8, false},        {"sharing off", false, 256, FMT_D24S8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBound<CErrorReport> report;
        GfxPresentParameters params;
        // The back buffer stays 256 when the device has no depth surface, so size 0 is never
        // passed to the device.
        params.backBufferWidth = params.backBufferHeight = c.deviceSize ? c.deviceSize : 256;
        params.enableAutoDepthStencil = c.deviceSize ? 1 : 0;
        params.autoDepthStencilFormat = c.deviceFormat;
        CGfxRecordingDevice device(params);
        CRenderTargetTexture target(&device);
        target.ShareDepth(c.share);
        ASSERT_EQ(target.Create(128, 128, FMT_A8R8G8B8, FMT_D24S8, 0, 0), 1) << report.GetText();
        CGfxSurface* deviceDepth = nullptr;
        device.GetDepthStencilSurface(&deviceDepth);
        ASSERT_EQ(target.BeginRender(0), 1);
        CGfxSurface* during = nullptr;
        device.GetDepthStencilSurface(&during);
        // Depth in use while rendering: the device's surface when it is shared, otherwise the
        // target's own.
        EXPECT_EQ(during, c.shared ? deviceDepth : target.DepthSurface());
        target.EndRender();
        CGfxSurface* after = nullptr;
        device.GetDepthStencilSurface(&after);
        // In every case, EndRender gives the device back its own depth surface.
        EXPECT_EQ(after, deviceDepth);
        for (CGfxSurface* surface : {deviceDepth, during, after})
            if (surface) surface->Release();
    }
}

// A zero width, a block-compressed colour format or a colour format used as depth makes Create
// return 0 with ERR_DEVICE_CALL and the class name in the text. No texture or surface is left,
// State is 0 and nothing stays in the default pool.
TEST(RenderTargetTexture, CreateReportsWhatItCouldNotMake) {
    struct Case {
        const char* what;
        uint32_t width, color, depth;
    } cases[] = {
        {"no size", 0, FMT_A8R8G8B8, FMT_D24S8},
        {"a block format cannot be a target", 64, FMT_DXT5, FMT_D24S8},
        {"a colour format as depth", 64, FMT_A8R8G8B8, FMT_A8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBound<CErrorReport> report;
        CGfxRecordingDevice device;
        CRenderTargetTexture target(&device);
        EXPECT_EQ(target.Create(c.width, 64, c.color, c.depth, 0, 0), 0);
        EXPECT_EQ(report.GetCode(), ERR_DEVICE_CALL);
        EXPECT_NE(report.Text().find("RenderTargetTexture"), std::string::npos) << report.Text();
        EXPECT_EQ(target.Texture(), nullptr);
        EXPECT_EQ(target.ColorSurface(), nullptr);
        EXPECT_EQ(target.DepthSurface(), nullptr);
        EXPECT_EQ(target.State(), 0);
        EXPECT_EQ(device.HeldDefaultPoolResources(), 0u);
    }
}

}  // namespace
