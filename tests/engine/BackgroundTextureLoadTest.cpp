/*
 * Checks that a texture can load on the resource manager's loader thread while the main thread
 * keeps drawing on a recording graphics device. A sample game folder and its package list are set
 * up first, and then a job is started that fetches LOGO1.DDS and publishes a phase word. The main
 * loop draws a full-screen quad each frame until the phase changes and at least three frames are
 * drawn, and then it waits for the thread. The texture's size, format, mip levels and package
 * origin are then checked, and the test binds it and draws once more.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/resource/LoaderJob.h"
#include "engine/core/MessageTable.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/TextureResource.h"
#include "platform/GfxRecordingDevice.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/SampleGameFolder.h"

using namespace platform;

namespace {

// The start-up job's shape: load on the loader thread, publish a phase word.
class CTextureJob : public CLoaderJob {
public:
    explicit CTextureJob(CResourceManager& rm) : m_rm(rm) {}
    // The phase is 1 on success and 2 on failure, and it is stored with release order after
    // texture is set, so the main loop's acquire load sees the pointer; the return value becomes
    // the loader's exit code.
    int Job() override {
        texture = AsTexture(m_rm.GetResource("LOGO1.DDS", RES_TEXTURE, nullptr, 1));
        phase.store(texture ? 1 : 2, std::memory_order_release);
        return texture ? 1 : 0;
    }
    std::atomic<int> phase{0};
    CTextureResource* texture = nullptr;

private:
    CResourceManager& m_rm;
};

// The layout is a pretransformed position with rhw followed by a diffuse color, matching the FVF
// set for each draw.
struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
};

TEST(BackgroundTextureLoad, TheSampleFolderLogoLoadsOnTheLoaderThreadWhileTheMainThreadDraws) {
    TempFolder tmp;
    CBound<CErrorReport> report;
    CBound<CMessageTable> messages;
    ASSERT_EQ(MakeSampleGameFolder(tmp.path()), 1);
    CGfxRecordingDevice device;
    CBound<CResourceManager> rm(tmp.path());
    rm.SetDevice(&device);
    ASSERT_EQ(rm.FileIndex().LoadPackageList("PACKAGELIST.DRL"), 1) << report.GetText();

    CTextureJob job(rm);
    ASSERT_EQ(rm.StartLoaderThread(&job, 1), 1);
    // The main loop keeps drawing and only polls the job's phase.
    const Vertex quad[4] = {{0, 0, 0, 1, 0xFF000000u},
                            {1024, 0, 0, 1, 0xFF000000u},
                            {0, 768, 0, 1, 0xFF000000u},
                            {1024, 768, 0, 1, 0xFF000000u}};
    uint32_t frames = 0;
    // The loop keeps running until the phase is nonzero and at least three frames have been drawn,
    // so drawing is shown to go on while the load is in progress.
    while (job.phase.load(std::memory_order_acquire) == 0 || frames < 3) {
        device.BeginScene();
        device.SetFVF(FVF_XYZRHW | FVF_DIFFUSE);
        device.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        device.EndScene();
        device.Present();
        ++frames;
    }
    // Waiting for the thread makes its exit code available and leaves the texture to the main
    // thread alone.
    ASSERT_EQ(rm.WaitLoaderThread(CResourceManager::kInfinite), 1);
    EXPECT_EQ(rm.LoaderExitCode(), 1) << report.GetText();
    ASSERT_NE(job.texture, nullptr);
    EXPECT_EQ(job.texture->Width(), 256u);
    EXPECT_EQ(job.texture->Height(), 256u);
    EXPECT_EQ(job.texture->Format(), static_cast<uint32_t>(FMT_DXT5));
    EXPECT_EQ(job.texture->Texture()->GetLevelCount(), 9u);
    EXPECT_TRUE(job.texture->IsPackageEntry());

    // Back on the main thread the logo is drawn with the texture bound.
    job.texture->SetToStage(0);
    EXPECT_EQ(device.GetTexture(0), job.texture->Texture());
    EXPECT_EQ(device.DrawPrimitiveUP(PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), GFX_OK);
    // Each loop frame made one draw, and the bound draw above adds one more.
    EXPECT_EQ(device.DrawCount(), frames + 1);
    rm.ReleaseResource(job.texture);
}

}  // namespace
