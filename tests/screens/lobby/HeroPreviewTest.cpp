// The lobby's hero preview on the sample game folder's models: the pass into
// its own target on the recording device (backdrop without depth, then the
// hero), what changes and what does not when a model is asked for, the
// device reset, the idle switching, and the picture in hero select's detail
// static drawn by the GL device (headless).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/render/RenderStateCache.h"
#include "engine/render/ShaderSet.h"
#include "platform/CrtRandom.h"
#include "platform/GfxRecordingDevice.h"
#include "screens/lobby/HeroPreview.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tests/fixtures/SampleResources.h"
#include "tests/fixtures/TempFolder.h"
#include "tools/LayoutWriter.h"
#include "tools/RoomLayouts.h"
#include "tools/HeadlessWorldServices.h"
#include "tools/SampleGameFolder.h"
#include "ui/UiControls.h"
#include "ui/UiManager.h"
#include "ui/UiStatic.h"
#include "ui/UiWindow.h"

using namespace platform;

namespace {

// The sample heroes' viewpoint, before the column's front.
const Vec3 kHeroEye{0, 8.0f, -25.0f};
const Vec3 kHeroTarget{0, 5.0f, 0};

const std::string& SampleFolder() {
    static const TempFolder folder;
    static const bool made = MakeSampleGameFolder(folder.path()) == 1;
    EXPECT_TRUE(made);
    return folder.path();
}

// What the preview needs of the application: the device holder, the error
// report, the message table and the resources of the sample folder.
struct PreviewServices {
    explicit PreviewServices(CGfxDevice* device, CShaderSet* shaders = nullptr)
        : resources(MakeSampleResources(SampleFolder(), device, shaders)) {
        states.SetDevice(device);
        // The models read the shader set; unloaded, they draw as with the skin off.
        if (!g_pShaderSet.IsBound()) ownShaders.emplace(device);
    }
    CHeadlessWorldServices world;  // the models' effects and ribbons
    std::optional<CBound<CShaderSet>> ownShaders;
    CBound<CErrorReport> report;
    CBound<CMessageTable> messages;
    CBound<CRenderStateCache> states;
    std::unique_ptr<CBound<CResourceManager>> resources;
    // Its windows give their images back to the resources on the way out.
    CBound<CUiManager> ui;
};

GfxPresentParameters WithDepth() {
    GfxPresentParameters pp;
    pp.backBufferWidth = 1024;
    pp.backBufferHeight = 768;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = FMT_D24S8;
    return pp;
}

// The log reduced to the steps of a pass: target switches, clears, depth test and draws.
std::vector<std::string> PassSteps(const CGfxRecordingDevice& device) {
    std::vector<std::string> steps;
    for (const std::string& line : device.Log()) {
        std::string step;
        if (line.rfind("RenderTarget", 0) == 0)
            step = "target";
        else if (line.rfind("Clear", 0) == 0)
            step = line;
        else if (line.rfind("RenderState 7 ", 0) == 0)
            step = line == "RenderState 7 0" ? "depth off" : "depth on";
        else if (line.rfind("Draw", 0) == 0)
            step = "draw";
        if (!step.empty() && (steps.empty() || steps.back() != step || step != "draw")) steps.push_back(step);
    }
    return steps;
}

}  // namespace

TEST(HeroPreview, DrawsTheBackdropThenTheHeroIntoItsOwnTarget) {
    CGfxRecordingDevice device(WithDepth());
    PreviewServices services(&device);
    ASSERT_NE(services.resources, nullptr);
    CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
    ASSERT_EQ(preview.SetUp({"UI_CHA_SELECT_V_BG.DRC"}), 1) << services.report.Text();
    const CRenderTargetTexture* target = preview.View().Target();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->Width(), 1024u);
    EXPECT_EQ(target->Height(), 768u);

    CUiStatic detail;
    preview.Render(&detail);  // nothing loaded yet
    EXPECT_TRUE(detail.HasFlags(UI_HIDDEN));
    EXPECT_EQ(device.DrawCount(), 0u);

    ASSERT_EQ(preview.LoadModel("SAMPLE.DRC", kHeroEye, kHeroTarget), 1) << services.report.Text();
    const Matrix worldView = MatrixTranslation(1, 2, 3);
    device.SetTransform(TS_VIEW, &worldView);
    device.ClearLog();
    preview.Render(&detail);
    EXPECT_FALSE(detail.HasFlags(UI_HIDDEN));
    EXPECT_EQ(detail.Image(), target);
    const std::vector<std::string> expected = {
        "target",    "Clear 3 " + std::to_string(0xff000000u) + " 1.000000 0 rects 0",
        "depth off", "draw",
        "depth on",  "draw",
        "target"};
    EXPECT_EQ(PassSteps(device), expected);
    // The scene around the pass keeps its camera.
    Matrix after;
    device.GetTransform(TS_VIEW, &after);
    EXPECT_EQ(after(3, 0), 1.0f);
    EXPECT_EQ(after(3, 2), 3.0f);
    detail.SetImage(nullptr, std::string());
}

TEST(HeroPreview, SameModelKeepsItsGlideAndAMissingModelShowsNothing) {
    CGfxRecordingDevice device(WithDepth());
    PreviewServices services(&device);
    ASSERT_NE(services.resources, nullptr);
    services.messages.SetMsg(MSG_ERROR_FILE_NOT_READ, "cannot read %s");
    CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
    ASSERT_EQ(preview.SetUp({"UI_CHA_SELECT_H_BG.DRC", "UI_CHA_SELECT_V_BG.DRC"}), 1) << services.report.Text();
    ASSERT_EQ(preview.LoadModel("SAMPLE.DRC", kHeroEye, kHeroTarget), 1);
    EXPECT_FALSE(preview.Glide().Settled());
    EXPECT_EQ(preview.CurrentAction(), CHeroPreview::kShowAction);
    // Both backdrops stand 60 units beyond the goal, across the view.
    for (size_t i = 0; i < preview.BackdropCount(); ++i) {
        const Vec3& at = const_cast<CHeroPreview&>(preview).Backdrop(i).position;
        EXPECT_NEAR(at.x, 0.0f, 1e-4f);
        EXPECT_EQ(at.y, 0.0f);
        EXPECT_GT(at.z, kHeroEye.z + 55.0f);
    }
    preview.Update(0.25f, false);
    const Vec3 midway = preview.Glide().Eye();
    EXPECT_EQ(preview.LoadModel("SAMPLE.DRC", Vec3{50, 50, 50}, Vec3{}), 1);
    EXPECT_EQ(preview.Glide().Eye().z, midway.z);
    EXPECT_EQ(preview.Glide().GoalEye().z, kHeroEye.z);
    EXPECT_EQ(preview.LoadModel(nullptr, Vec3{}, Vec3{}), 1);
    EXPECT_EQ(preview.ModelName(), "SAMPLE.DRC");

    EXPECT_EQ(preview.LoadModel("NO_SUCH_HERO.DRC", kHeroEye, kHeroTarget), 0);
    EXPECT_EQ(services.report.GetCode(), 10003);
    EXPECT_NE(services.report.Text().find("NO_SUCH_HERO.DRC"), std::string::npos) << services.report.Text();
    EXPECT_FALSE(preview.HasModel());
    CUiStatic detail;
    device.ClearLog();
    preview.Render(&detail);
    EXPECT_TRUE(detail.HasFlags(UI_HIDDEN));
    EXPECT_EQ(device.Count("Draw"), 0u);
    preview.Update(0.5f, true);  // nothing to animate, nothing to fail
}

// The target is drawn at the size the static shows it at, never above the
// presentation's, and keeps the presentation's proportions; a reset keeps
// that size for the new presentation.
TEST(HeroPreview, TheTargetTakesTheSizeTheStaticShowsItAt) {
    struct Case {
        const char* what;
        float width, height, spanU, spanV;
        uint32_t wide, high, wideAfterReset, highAfterReset;
    };
    const Case cases[] = {
        {"the whole picture in the static", 384, 300, 1.0f, 1.0f, 384, 300, 384, 300},
        {"a part of the picture, enlarged", 300, 200, 0.5f, 0.5f, 600, 400, 600, 400},
        {"a static larger than the presentation", 2000, 300, 1.0f, 1.0f, 1024, 300, 800, 300},
        {"a fractional size rounds up", 100.5f, 50.25f, 1.0f, 1.0f, 101, 51, 101, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGfxRecordingDevice device(WithDepth());
        PreviewServices services(&device);
        ASSERT_NE(services.resources, nullptr);
        CUiStatic detail;
        detail.Create(nullptr, "ID_STATIC_DETAIL", 620, 20, c.width, c.height, 0);
        float* uv = detail.Uv();
        const float corners[8] = {0, 0, c.spanU, 0, 0, c.spanV, c.spanU, c.spanV};
        std::copy(corners, corners + 8, uv);
        CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
        ASSERT_EQ(preview.SetUp({}, &detail), 1) << services.report.Text();
        const CRenderTargetTexture* target = preview.View().Target();
        EXPECT_EQ(target->Width(), c.wide);
        EXPECT_EQ(target->Height(), c.high);
        EXPECT_EQ(preview.View().Camera().aspect, 1024.0f / 768.0f);

        preview.Invalidate();
        GfxPresentParameters smaller = WithDepth();
        smaller.backBufferWidth = 800;
        smaller.backBufferHeight = 600;
        device.LoseDevice();
        device.AllowReset();
        ASSERT_EQ(device.Reset(&smaller), GFX_OK);
        ASSERT_EQ(preview.Restore(), 1) << services.report.Text();
        EXPECT_EQ(target->Width(), c.wideAfterReset);
        EXPECT_EQ(target->Height(), c.highAfterReset);
        EXPECT_EQ(preview.View().Camera().aspect, 800.0f / 600.0f);
    }
}

TEST(HeroPreview, DeviceResetGivesTheTargetBackAndTheStaticKeepsShowingIt) {
    CGfxRecordingDevice device(WithDepth());
    PreviewServices services(&device);
    ASSERT_NE(services.resources, nullptr);
    CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
    ASSERT_EQ(preview.SetUp({"UI_CHA_SELECT_V_BG.DRC"}), 1) << services.report.Text();
    ASSERT_EQ(preview.LoadModel(CHeroPreview::kRandomModel, Vec3{0, 5.0f, 20.0f}, Vec3{-0.4f, 1.0f, 0}), 1)
        << services.report.Text();
    CUiStatic detail;
    preview.Render(&detail);
    const CRenderTargetTexture* shown = preview.View().Target();
    ASSERT_EQ(detail.Image(), shown);

    preview.Invalidate();
    EXPECT_EQ(device.HeldDefaultPoolResources(), 0u);  // nothing stops the reset
    device.ClearLog();
    preview.Render(&detail);
    EXPECT_TRUE(detail.HasFlags(UI_HIDDEN));
    EXPECT_EQ(device.Count("RenderTarget"), 0u);

    GfxPresentParameters smaller = WithDepth();
    smaller.backBufferWidth = 800;
    smaller.backBufferHeight = 600;
    device.LoseDevice();
    device.AllowReset();
    ASSERT_EQ(device.Reset(&smaller), GFX_OK);
    ASSERT_EQ(preview.Restore(), 1) << services.report.Text();
    EXPECT_EQ(preview.View().Target(), shown);
    EXPECT_EQ(shown->Width(), 800u);
    EXPECT_EQ(preview.View().Camera().aspect, 800.0f / 600.0f);
    preview.Render(&detail);
    EXPECT_FALSE(detail.HasFlags(UI_HIDDEN));
    EXPECT_EQ(detail.Image(), shown);
    detail.SetImage(nullptr, std::string());
}

TEST(HeroPreview, IdleSwitchingAlternatesTheIdleAndARandomAction) {
    CGfxRecordingDevice device(WithDepth());
    PreviewServices services(&device);
    ASSERT_NE(services.resources, nullptr);
    CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
    ASSERT_EQ(preview.SetUp({}), 1);
    // The random figure's action 1 lasts one second, its idle two.
    ASSERT_EQ(preview.LoadModel(CHeroPreview::kRandomModel, Vec3{0, 5.0f, 20.0f}, Vec3{-0.4f, 1.0f, 0}), 1);
    preview.Update(0.6f, false);
    preview.Update(0.6f, false);
    EXPECT_EQ(preview.CurrentAction(), CHeroPreview::kShowAction) << "no switching asked for";
    preview.Update(0.6f, true);
    preview.Update(0.6f, true);
    EXPECT_EQ(preview.CurrentAction(), CHeroPreview::kIdleAction);
    platform::CrtSrand(7);
    const int expected = platform::CrtRand() % 3 + 1;
    platform::CrtSrand(7);
    for (int i = 0; i < 3; ++i) preview.Update(0.7f, true);
    EXPECT_EQ(preview.CurrentAction(), expected);
}

// Skinned by the skin effect, as the client draws it, and on the processor.
class HeroPreviewPixels : public ::testing::TestWithParam<bool> {};

TEST_P(HeroPreviewPixels, TheHeroShowsInsideTheDetailStatic) {
    auto device = CreateHeadlessGl(1024, true);
    ASSERT_NE(device, nullptr);
    {
        CBound<CShaderSet> shaders(device.get());
        PreviewServices services(device.get(), GetParam() ? &shaders : nullptr);
        ASSERT_NE(services.resources, nullptr);
        if (GetParam()) {
            ASSERT_EQ(shaders.LoadSkinEffect(CShaderSet::kSkinFvf), 1) << services.report.Text();
            ASSERT_TRUE(shaders.IsReady());
        }
        // Hero select's own detail static, as its layout places it.
        LayoutFileSpec layout = HeroSelectLayout();
        layout.window.colour[3] = 0;
        std::erase_if(layout.children, [](const LayoutRecordSpec& c) { return c.name != "ID_STATIC_DETAIL"; });
        ASSERT_EQ(layout.children.size(), 1u);
        TempFolder tmp;
        const std::string path = tmp.Path("SELECT_HERO.DUI");
        ASSERT_EQ(WriteLayoutFile(path.c_str(), layout), 1);
        RegisterUiControls();
        CUiManager& ui = services.ui;
        ui.SetDevice(device.get());
        auto* window = new CUiWindow;
        ASSERT_EQ(window->LoadLayout(path.c_str(), 0), 1) << services.report.Text();
        ui.AddLowerWindow(window);
        auto* detail = static_cast<CUiStatic*>(window->FindChild(NameHash("ID_STATIC_DETAIL")));
        ASSERT_NE(detail, nullptr);

        // Drawn as the screens draw it, at the static's size, and at the
        // presentation's size that the static squeezes: the same picture.
        CHeroPreview preview(Vec3{0, 0, 30.0f}, Vec3{0, 5.0f, 0});
        ASSERT_EQ(preview.SetUp({"UI_CHA_SELECT_V_BG.DRC"}, detail), 1) << services.report.Text();
        ASSERT_EQ(preview.View().Target()->Width(), static_cast<uint32_t>(detail->Size().x));
        ASSERT_EQ(preview.LoadModel("SAMPLE.DRC", kHeroEye, kHeroTarget), 1) << services.report.Text();
        for (int i = 0; i < 3; ++i) preview.Update(1.0f, true);
        ASSERT_TRUE(preview.Glide().Settled());
        auto frame = [&](float frameDepth = 1.0f) {
            device->Clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, frameDepth, 0);
            EXPECT_EQ(device->BeginScene(), GFX_OK);
            preview.Render(detail);
            ui.RenderWindows();
            device->EndScene();
            return ReadBackBuffer(*device);
        };
        const std::vector<uint32_t> px = frame();
        ASSERT_EQ(px.size(), 1024u * 1024u);
        // The pass draws with the frame's depth, just cleared: the frame's is
        // the only depth clear. A frame whose depth holds other values gets
        // the pass's own clear, and the same picture.
        const uint64_t depthClears = device->DepthClears();
        EXPECT_TRUE(frame() == px);
        EXPECT_EQ(device->DepthClears() - depthClears, 1u);
        EXPECT_TRUE(frame(0.0f) == px);
        EXPECT_EQ(device->DepthClears() - depthClears, 3u);
        ASSERT_EQ(preview.SetUp({"UI_CHA_SELECT_V_BG.DRC"}), 1) << services.report.Text();
        ASSERT_EQ(preview.View().Target()->Width(), 1024u);
        const std::vector<uint32_t> squeezed = frame();

        // The sample hero is green; the backdrop is dark blue and the clear black.
        auto green = [](uint32_t p) {
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            return g > 0x60 && g > r + 0x30 && g > b + 0x30;
        };
        const int left = static_cast<int>(detail->Position().x), top = static_cast<int>(detail->Position().y);
        const int right = left + static_cast<int>(detail->Size().x), bottom = top + static_cast<int>(detail->Size().y);
        int inside = 0, outside = 0, backdrop = 0, insideSqueezed = 0;
        int64_t difference = 0;
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) {
                const size_t i = static_cast<size_t>(y) * 1024 + static_cast<size_t>(x);
                const uint32_t p = px[i];
                const bool in = x >= left && x < right && y >= top && y < bottom;
                if (green(p)) (in ? inside : outside)++;
                if (in && !green(p) && (p & 0xFF) > 0x20) ++backdrop;
                insideSqueezed += in && green(squeezed[i]);
                for (int shift = 0; shift < 24; shift += 8)
                    difference += std::abs(static_cast<int>((p >> shift) & 0xFF) -
                                           static_cast<int>((squeezed[i] >> shift) & 0xFF));
            }
        EXPECT_GT(inside, 150);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(backdrop, inside);
        EXPECT_NEAR(inside, insideSqueezed, insideSqueezed / 20);
        const double meanDifference =
            static_cast<double>(difference) / (3.0 * (right - left) * (bottom - top));
        EXPECT_LT(meanDifference, 1.0) << "per channel and pixel of the static";
        detail->SetImage(nullptr, std::string());
        ui.DeleteAllWindows();
        ui.SetDevice(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Skinning, HeroPreviewPixels, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Effect" : "Processor"; });
