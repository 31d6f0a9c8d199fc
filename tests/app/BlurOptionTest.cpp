// The blur option reaches the glow: its strength goes to the glow effect's
// "fColor", a strength of 0 switches the glow pass off and lets its targets
// go, a strength again makes them anew.
#include "engine/render/GfxShaderEffect.h"
#include "engine/render/ShaderSet.h"
#include "tests/app/AppFixture.h"

namespace {

// The application's glow effect's "fColor"; -1 without one.
float GlowColor() {
    auto* effect = dynamic_cast<CGfxShaderEffect*>(g_pShaderSet->GlowEffect());
    if (!effect) return -1.0f;
    for (const platform::GfxEffectParameter& p : effect->Effect()->Description().parameters)
        if (p.name == "fColor") return p.values.empty() ? -1.0f : p.values[0];
    return -1.0f;
}

}  // namespace

TEST_F(AppFixture, TheBlurOptionSetsTheGlowStrengthAndAZeroStrengthStopsTheGlow) {
    MakeApp();
    ASSERT_EQ(app->CreateApp(), 1);
    ASSERT_GE(GlowColor(), 0.0f) << "no glow effect";
    EXPECT_TRUE(g_pShaderSet->GlowOn());
    ASSERT_TRUE(app->Glow().Ready()) << "the glow's targets are made with the device";
    // The options window's blur switch on with a strength.
    app->Options().enableBlur = 1;
    app->Options().blurValue = 2.5f;
    app->ApplyOptions();
    EXPECT_EQ(GlowColor(), 2.5f);
    EXPECT_TRUE(g_pShaderSet->GlowOn());

    app->Options().blurValue = 0.0f;
    app->ApplyOptions();
    EXPECT_FALSE(g_pShaderSet->GlowOn());
    EXPECT_FALSE(app->Glow().Ready());
    EXPECT_EQ(app->Glow().Target(0), nullptr);
    EXPECT_EQ(app->Glow().Target(1), nullptr);

    app->Options().blurValue = 1.5f;
    app->ApplyOptions();
    EXPECT_TRUE(g_pShaderSet->GlowOn());
    EXPECT_TRUE(app->Glow().Ready());
    EXPECT_EQ(GlowColor(), 1.5f);

    app->Options().blurValue = 0.0f;
    app->ApplyOptions();

    // With the switch off nothing changes: the glow stays as it was left.
    app->Options().enableBlur = 0;
    app->Options().blurValue = 1.0f;
    app->ApplyOptions();
    EXPECT_FALSE(g_pShaderSet->GlowOn());
    EXPECT_FALSE(app->Glow().Ready());
    EXPECT_EQ(GlowColor(), 1.5f);
}
