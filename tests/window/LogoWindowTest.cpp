// The start-up logos in the real window with the GL device. A frame of a
// fade is the logo's still picture darkened and copied, with no draw; it
// must have the pixels of the same frame drawn as its layers (the white, the
// logo, the black fade blended over them), on every frame of both logos'
// fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "engine/core/ErrorReport.h"
#include "engine/render/RenderStateCache.h"
#include "platform/GfxGlDevice.h"
#include "screens/lobby/LogoScreen.h"
#include "tests/app/AppFixture.h"
#include "tests/fixtures/HeadlessGl.h"
#include "tests/window/RealWindowFixture.h"
#include "ui/ScreenManager.h"

namespace {

CScreen* MakeLoginStandIn(IScreenHost& host) { return new CScriptedScreen(host, "Login", nullptr, {}); }

class LogoWindow : public AppFixture {
protected:
    LogoWindow() {
        KeepVideoOpen();
        realWindow = true;
    }
    void SetUp() override {
        AppFixture::SetUp();
        StandIn(ScreenId::Login, &MakeLoginStandIn);
    }
    void TearDown() override {
        app.reset();
        AppFixture::TearDown();
    }
};

// The bytes a player sees: the window has no alpha.
bool SameColour(uint32_t a, uint32_t b) { return ((a ^ b) & 0xFFFFFFu) == 0; }

}  // namespace

TEST_F(LogoWindow, EveryFadeFrameHasThePixelsOfItsLayers) {
    MakeApp();
    app->SetFirstScreenMaker([](IScreenHost& host) { return new CLogoScreen(host); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    std::set<uint32_t> fadeAlphas;
    std::set<const CScreen*> logos;
    int frames = 0, differing = 0, drawnFrames = 0;
    for (int step = 0; step < 30000; ++step) {
        const uint64_t presents = app->PresentCount();
        auto* gl = dynamic_cast<platform::CGfxGlDevice*>(GetDevice());
        ASSERT_NE(gl, nullptr);
        const uint64_t draws = gl->GlDraws();
        app->RenderStep();
        auto* logo = dynamic_cast<CLogoScreen*>(app->Screens().Current());
        if (!logo) break;
        if (app->PresentCount() == presents) continue;
        platform::CGfxDevice* device = GetDevice();
        ASSERT_NE(device, nullptr);
        const uint32_t fadeAlpha = logo->Fade().Drawn() ? logo->Fade().Vertices()[0].color >> 24 : 0;
        // Under the opaque black the frame is cleared; every other one is the picture's.
        if (fadeAlpha < 255) {
            ASSERT_TRUE(logo->Picture().Ready()) << "the frame was drawn from the layers: " << ErrorReport().Text();
        }
        // Only the frame that makes a logo's picture draws.
        if (gl->GlDraws() != draws) ++drawnFrames;
        logos.insert(logo);
        fadeAlphas.insert(fadeAlpha);
        const std::vector<uint32_t> shown = ReadBackBuffer(*device);
        logo->RenderLayers();
        const std::vector<uint32_t> layers = ReadBackBuffer(*device);
        ASSERT_EQ(shown.size(), layers.size());
        ASSERT_FALSE(shown.empty());
        ++frames;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (SameColour(shown[i], layers[i])) continue;
            if (++differing <= 5)
                ADD_FAILURE() << "frame " << frames << ", pixel " << i << ": " << std::hex << shown[i] << " against "
                              << layers[i];
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(logos.size(), 2u) << "both logos were shown";
    // Both fades of both logos, level by level: black, the logo, and most levels between.
    EXPECT_TRUE(fadeAlphas.count(0) && fadeAlphas.count(255));
    EXPECT_GT(fadeAlphas.size(), 150u);
    EXPECT_GT(frames, 200);
    EXPECT_LE(drawnFrames, 2);
}

// The program's first frame is a logo's under its opaque fade: black,
// shown at once, with no draw, no read-back and no upload. The frame that
// makes the picture is the first that lets it through, so it waits on no
// texture of the screen's size: the white and the logo are drawn where the
// frame goes and read back from there, with the fade laid over them. The
// next frame makes the picture's texture from the read-back.
TEST_F(LogoWindow, TheFirstFrameIsBlackAndThePictureGoesUpAfterTheFrameThatMakesIt) {
    MakeApp();
    app->SetFirstScreenMaker([](IScreenHost& host) { return new CLogoScreen(host); });
    ASSERT_EQ(app->CreateApp(), 1) << ErrorReport().Text();
    auto* gl = dynamic_cast<platform::CGfxGlDevice*>(GetDevice());
    ASSERT_NE(gl, nullptr);
    const uint64_t screen = static_cast<uint64_t>(app->BackBufferWidth()) * app->BackBufferHeight();
    struct Frame {
        uint32_t fadeAlpha;
        bool pictureReady;
        uint64_t draws, texels;
        size_t lit;  // pixels that are not black
    };
    std::vector<Frame> frames;
    auto picturesFrames = [&frames] {
        return std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.fadeAlpha < 255; });
    };
    for (int step = 0; step < 1000 && picturesFrames() < 2; ++step) {
        const uint64_t presents = app->PresentCount();
        const uint64_t texels = gl->UploadedTexels(), draws = gl->GlDraws();
        app->RenderStep();
        auto* logo = dynamic_cast<CLogoScreen*>(app->Screens().Current());
        ASSERT_NE(logo, nullptr);
        if (app->PresentCount() == presents) continue;
        size_t lit = 0;
        for (uint32_t p : ReadBackBuffer(*GetDevice())) lit += (p & 0xFFFFFFu) != 0;
        frames.push_back({logo->Fade().Drawn() ? logo->Fade().Vertices()[0].color >> 24 : 0,
                          logo->Picture().Ready(), gl->GlDraws() - draws, gl->UploadedTexels() - texels, lit});
    }
    ASSERT_EQ(picturesFrames(), 2);
    ASSERT_EQ(frames[0].fadeAlpha, 255u) << "the fade in does not start black";
    size_t at = 0;
    for (; frames[at].fadeAlpha == 255; ++at) {
        EXPECT_FALSE(frames[at].pictureReady) << "frame " << at;
        EXPECT_EQ(frames[at].draws, 0u) << "frame " << at;
        EXPECT_EQ(frames[at].texels, 0u) << "frame " << at;
        EXPECT_EQ(frames[at].lit, 0u) << "frame " << at << " is not black";
    }
    ASSERT_TRUE(frames[at].pictureReady) << ErrorReport().Text();
    EXPECT_LT(frames[at].texels, screen) << "the frame that made the picture uploaded one of the screen's size";
    EXPECT_GE(frames[at + 1].texels, screen) << "the next frame was not copied from the picture's texture";
    EXPECT_GT(frames[at + 1].lit, 0u) << "the fade let nothing of the logo through";
}
