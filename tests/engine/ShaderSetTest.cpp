/*
 * Binds a shader set to a recording device with a recording effect loader over a temporary
 * resource folder whose Manager() is called before any load. The shader tests switch loading off
 * or on through LoadShaders, then check readiness, the effect table and the calls the effects
 * received. The last test checks that CMaterial::Apply sends a scaled copy to the device and
 * leaves the stored material as it was.
 */
#include "engine/render/ShaderSet.h"

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "platform/GfxRecordingDevice.h"
#include "tools/RecordingEffect.h"
#include "tests/fixtures/ResourceFolder.h"

using namespace platform;

TEST(ShaderSet, SwitchedOffLoadsNothingAndIsNotReady) {
    ResourceFolder folder;
    folder.Manager();
    CGfxRecordingDevice device;
    CBound<CShaderSet> set(&device);
    EXPECT_TRUE(g_pShaderSet.Holds(set));
    set.SetEffectLoader(RecordingEffectLoader(nullptr));
    // Argument 0 leaves loading off: the call still reports success, yet no effect entry is made
    // and the set stays not ready.
    EXPECT_EQ(set.LoadShaders(0), 1);
    EXPECT_FALSE(set.IsReady());
    EXPECT_EQ(set.EffectCount(), 0u);
}

TEST(ShaderSet, LoadsBothEffectsFromLooseFilesOrPackagesWithADeclarationEach) {
    // Runs the same checks twice, first with the two effect files written loose under SHADER\\,
    // then with them packaged under their bare names.
    for (bool packaged : {false, true}) {
        ResourceFolder folder;
        if (packaged) {
            folder.AddPackaged("ZEMSKIN.FXO", {'F', 'X', '1'});
            folder.AddPackaged("ZEMGAUSS.FXO", {'F', 'X', '2'});
        } else {
            folder.WriteLoose("SHADER\\ZEMSKIN.FXO", {'F', 'X'});
            folder.WriteLoose("SHADER\\ZEMGAUSS.FXO", {'F', 'X'});
        }
        folder.Manager();
        CGfxRecordingDevice device;
        CBound<CShaderSet> set(&device);
        std::vector<std::string> log;
        set.SetEffectLoader(RecordingEffectLoader(&log));
        ASSERT_EQ(set.LoadShaders(1), 1) << folder.report.Text();
        EXPECT_TRUE(set.IsReady());
        EXPECT_EQ(set.SkinFvf(), 0x280312u);
        ASSERT_EQ(set.EffectCount(), 2u);
        EXPECT_NE(set.FindEffect("ZEMSKIN.FXO")->declaration, nullptr);
        EXPECT_NE(set.FindEffect("ZEMGAUSS.FXO")->declaration, nullptr);
        EXPECT_EQ(set.SkinDeclaration(), set.FindEffect("ZEMSKIN.FXO")->declaration);
        EXPECT_NE(set.GlowEffect(), nullptr);
        EXPECT_EQ(set.FindEffect("zemskin.fxo"), nullptr);  // names match exactly
        // The same name again makes no second entry.
        EXPECT_EQ(set.LoadEffect(0, "ZEMSKIN.FXO"), 1);
        EXPECT_EQ(set.EffectCount(), 2u);

        set.SetViewProjLight(Matrix::Identity(), Matrix::Identity(), Vec4(0, -1, 0, 0));
        set.ResetEffects();
        // The view, projection and light reach the log once per SetViewProjLight call, not once
        // per effect, while ResetEffects reaches both loaded effects, so OnResetDevice appears
        // twice.
        std::vector<std::string> expect = {"SetMatrix mView", "SetMatrix mProj", "SetVector lightDir", "OnResetDevice",
                                           "OnResetDevice"};
        EXPECT_EQ(log, expect);
    }
}

TEST(ShaderSet, AFailedEffectIsReportedAndNotTakenAsLoadedLater) {
    ResourceFolder folder;
    folder.WriteLoose("ZEMSKIN.FXO", {'N', 'O'});  // the loader refuses it
    folder.Manager();
    CGfxRecordingDevice device;
    CBound<CShaderSet> set(&device);
    set.SetEffectLoader(RecordingEffectLoader(nullptr));
    // Argument 1 with a refused file makes LoadShaders return 0 and leaves the set not ready; the
    // report carries ERR_RESOURCE_LINK and the file name.
    EXPECT_EQ(set.LoadShaders(1), 0);
    EXPECT_FALSE(set.IsReady());
    EXPECT_EQ(folder.report.GetCode(), static_cast<uint32_t>(ERR_RESOURCE_LINK));
    EXPECT_EQ(folder.report.Text(), "File not read : ZEMSKIN.FXO");
    ASSERT_EQ(set.EffectCount(), 1u);  // the failed entry stays
    EXPECT_EQ(set.FindEffect("ZEMSKIN.FXO")->effect, nullptr);
    // A later load of the same name finds the entry with a null effect and returns 0 instead of
    // counting it as loaded; LoadSkinEffect does the same.
    EXPECT_EQ(set.LoadEffect(0, "ZEMSKIN.FXO"), 0);
    EXPECT_EQ(set.LoadSkinEffect(0), 0);

    // Through the device's own effects: the file is no effect.
    CShaderSet real(&device);  // beside the bound set, read only through itself
    // Without SetEffectLoader this set goes through the recording device's own effect creation,
    // which rejects the same bytes with the same report text.
    EXPECT_EQ(real.LoadShaders(1), 0);
    EXPECT_FALSE(real.IsReady());
    EXPECT_EQ(folder.report.Text(), "File not read : ZEMSKIN.FXO");
}

TEST(Material, DefaultsAndApplyScalesDiffuseAndAmbientChannels) {
    CGfxRecordingDevice device;
    CMaterial m;
    EXPECT_EQ(m.Get().power, 20.0f);
    EXPECT_EQ(m.Get().emissive.a, 0.0f);
    EXPECT_EQ(m.Get().specular.g, 1.0f);
    m.Get().ambient = ColorValue(0.5f, 0.25f, 1.0f, 0.75f);
    // Each factor scales one colour channel of diffuse and ambient: ambient (0.5, 0.25, 1.0, 0.75)
    // becomes (0.25, 0.5, 0.1, 0.75) with alpha unscaled, and the default diffuse of 1 becomes
    // exactly the factors.
    m.Apply(device, 0.5f, 2.0f, 0.1f);
    GfxMaterial applied;
    device.GetMaterial(&applied);
    EXPECT_FLOAT_EQ(applied.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(applied.diffuse.g, 2.0f);
    EXPECT_FLOAT_EQ(applied.diffuse.b, 0.1f);
    EXPECT_FLOAT_EQ(applied.ambient.r, 0.25f);
    EXPECT_FLOAT_EQ(applied.ambient.g, 0.5f);
    EXPECT_FLOAT_EQ(applied.ambient.b, 0.1f);
    EXPECT_FLOAT_EQ(applied.ambient.a, 0.75f);
    EXPECT_EQ(m.Get().diffuse.r, 1.0f);  // the material itself is unchanged
    // Reset brings the edited ambient back to its default of 1.
    m.Reset();
    EXPECT_EQ(m.Get().ambient.r, 1.0f);
}
