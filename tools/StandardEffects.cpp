// GLSL of the engine's two effects.
#include "tools/StandardEffects.h"

#include "engine/render/ZEMGauss.h"
#include "tools/EffectWriter.h"

using namespace platform;

std::vector<uint8_t> SkinEffectFile() {
    CEffectWriter w;
    w.Parameter("mView", EPT_MATRIX)
        .Parameter("mProj", EPT_MATRIX)
        .Parameter("lightDir", EPT_VECTOR)
        .Parameter("mWorld", EPT_MATRIX)
        .Parameter("mInvWorld", EPT_MATRIX)
        .Parameter("MaterialDiffuse", EPT_VECTOR)
        .Parameter("MaterialAmbient", EPT_VECTOR)
        .Parameter("DayNightAmbient", EPT_VECTOR)
        .Parameter("mWorldMatrixArray", EPT_MATRIX, 45)
        .Parameter("bLightEnable", EPT_BOOL);
    uint32_t vs = w.Shader(0,
                           "layout(location = 0) in vec4 a_position;\n"
                           "layout(location = 1) in vec3 a_normal;\n"
                           "layout(location = 4) in vec4 a_tex0;\n"
                           "layout(location = 5) in vec4 a_weights;\n"
                           "layout(location = 6) in vec4 a_indices;\n"
                           "uniform mat4 mView, mProj, mWorld;\n"
                           "uniform mat4 mWorldMatrixArray[45];\n"
                           "uniform vec4 lightDir, MaterialDiffuse, MaterialAmbient, DayNightAmbient;\n"
                           "uniform bool bLightEnable;\n"
                           "out vec2 uv;\nout vec4 colour;\n"
                           "void main() {\n"
                           "  vec3 p = vec3(0.0), n = vec3(0.0);\n"
                           "  for (int i = 0; i < 4; ++i) {\n"
                           "    float w = a_weights[i];\n"
                           "    if (w <= 0.0) continue;\n"
                           "    mat4 bone = mWorldMatrixArray[clamp(int(a_indices[i]), 0, 44)];\n"
                           "    p += w * (bone * vec4(a_position.xyz, 1.0)).xyz;\n"
                           "    n += w * (mat3(bone) * a_normal);\n"
                           "  }\n"
                           "  // The bones pose the model in its own space; its object places it in the world.\n"
                           "  p = (mWorld * vec4(p, 1.0)).xyz;\n"
                           "  n = mat3(mWorld) * n;\n"
                           "  gl_Position = ToClip(mProj * (mView * vec4(p, 1.0)));\n"
                           "  uv = a_tex0.xy;\n"
                           "  vec3 lit = vec3(1.0);\n"
                           "  if (bLightEnable) {\n"
                           "    float d = max(dot(normalize(n), -normalize(lightDir.xyz)), 0.0);\n"
                           "    lit = MaterialAmbient.rgb * DayNightAmbient.rgb + MaterialDiffuse.rgb * d;\n"
                           "  }\n"
                           "  colour = vec4(clamp(lit, 0.0, 1.0), MaterialDiffuse.a);\n"
                           "}\n");
    uint32_t fs = w.Shader(1,
                           "in vec2 uv;\nin vec4 colour;\nuniform sampler2D u_stage0;\nout vec4 o;\n"
                           "void main() { o = texture(u_stage0, uv) * colour; }\n");
    w.Technique("SkinShader").Pass("P0", vs, fs);
    return w.Bytes();
}

std::vector<uint8_t> GaussEffectFile() {
    CEffectWriter w;
    w.Parameter("NormalTex", EPT_TEXTURE)
        .Parameter("SmallTex", EPT_TEXTURE)
        .Parameter("vPixelSize", EPT_VECTOR)
        .Parameter("vOffsetX", EPT_FLOAT, 14)
        .Parameter("vOffsetY", EPT_FLOAT, 14)
        .Parameter("vWeight", EPT_VECTOR, 7)
        .Parameter("fColor", EPT_FLOAT);
    // The quad's corners (-1, 1) top left to (1, -1) bottom right; texture rows run downward.
    uint32_t vs = w.Shader(0,
                           "layout(location = 0) in vec4 a_position;\nout vec2 uv;\n"
                           "void main() {\n"
                           "  uv = vec2(a_position.x * 0.5 + 0.5, 0.5 - a_position.y * 0.5);\n"
                           "  gl_Position = ToClip(vec4(a_position.xy, 0.5, 1.0));\n"
                           "}\n");
    // The bright pass writes a target of the glow's reduced size: each texel
    // is the mean of its r x r scene pixels' bright parts (the threshold
    // before the mean, as at full size). The pixels are read point-sampled
    // with fixed offsets from the block's first pixel, the edges clamped by
    // the sampler: a software renderer runs such reads far cheaper than a
    // loop of fetches by computed index. Most of a played scene is under the
    // threshold: where every pixel a texel reads is, the texel is black and
    // its thresholds (about a third of the pass) are not run; a software
    // renderer shades texels in blocks and skips a branch that no texel of
    // the block takes.
    const int r = static_cast<int>(CZEMGauss::kReduction);
    std::string luminanceSource =
        "in vec2 uv;\nuniform sampler2D NormalTex;\nout vec4 o;\n"
        "const vec3 kLuma = vec3(0.299, 0.587, 0.114);\n"
        "void main() {\n"
        "  vec2 first = uv - " + std::to_string((r - 1) / 2.0) + " / vec2(textureSize(NormalTex, 0));\n";
    std::string brightest = "0.0", sum;
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x) {
            const std::string i = std::to_string(y * r + x);
            luminanceSource += "  vec3 c" + i + " = textureOffset(NormalTex, first, ivec2(" + std::to_string(x) +
                               ", " + std::to_string(y) + ")).rgb;\n  float l" + i + " = dot(c" + i + ", kLuma);\n";
            brightest = "max(" + brightest + ", l" + i + ")";
            sum += "  sum += c" + i + " * smoothstep(0.5, 1.0, l" + i + ");\n";
        }
    luminanceSource += "  o = vec4(0.0, 0.0, 0.0, 1.0);\n"
                       "  if (" + brightest + " <= 0.5) return;\n"
                       "  vec3 sum = vec3(0.0);\n" + sum +
                       "  o = vec4(sum / " + std::to_string(r * r) + ".0, 1.0);\n}\n";
    uint32_t luminance = w.Shader(1, luminanceSource);
    // The blur steps whole texels of the reduced target (vOffset* hold them),
    // as far as the kernel reaches (the weights past are 0): point-sampled
    // texel centres, edges clamped by the sampler.
    const int reach = CZEMGauss::kTexelReach;
    auto blur = [&](const char* offsets) {
        std::string source = std::string("in vec2 uv;\nuniform sampler2D SmallTex;\nuniform float ") + offsets +
                             "[14];\nuniform vec4 vWeight[7];\nout vec4 o;\n"
                             "void main() {\n"
                             "  vec3 sum = texture(SmallTex, uv).rgb * vWeight[0].rgb;\n";
        for (int i = 1; i <= reach; ++i) {
            const std::string d = std::string("vec2(") + offsets + "[" + std::to_string(2 * i) + "], " + offsets + "[" +
                                  std::to_string(2 * i + 1) + "])";
            source += "  sum += (texture(SmallTex, uv + " + d + ").rgb + texture(SmallTex, uv - " + d +
                      ").rgb) * vWeight[" + std::to_string(i) + "].rgb;\n";
        }
        return w.Shader(1, source + "  o = vec4(sum, 1.0);\n}\n");
    };
    uint32_t gaussX = blur("vOffsetX");
    uint32_t gaussY = blur("vOffsetY");
    // The scene is already on the back buffer (copied there whole, which
    // costs a software renderer a small part of a drawn pass): the last pass
    // adds the reduced glow, read through linear filtering, and the blend's
    // saturation clamps the sum. fColor is the player's glow strength
    // (Blur_Value, 0.5 to 3.0, normally 1.8); unset (0) it stays at the normal
    // strength.
    uint32_t blit = w.Shader(1,
                             "in vec2 uv;\nuniform sampler2D SmallTex;\nuniform float fColor;\nout vec4 o;\n"
                             "void main() {\n"
                             "  float strength = fColor > 0.0 ? fColor / 1.8 : 1.0;\n"
                             "  o = vec4(texture(SmallTex, uv).rgb * strength, 1.0);\n"
                             "}\n");
    const std::vector<std::pair<uint32_t, uint32_t>> quadStates = {
        {RS_ZENABLE, 0}, {RS_ZWRITEENABLE, 0}, {RS_CULLMODE, CULL_NONE}, {RS_ALPHABLENDENABLE, 0}};
    w.Technique("LUMINANCE").Pass("P0", vs, luminance, quadStates);
    w.Technique("GAUSSX").Pass("P0", vs, gaussX, quadStates);
    w.Technique("GAUSSY").Pass("P0", vs, gaussY, quadStates);
    std::vector<std::pair<uint32_t, uint32_t>> addStates = quadStates;
    addStates.back().second = 1;
    addStates.insert(addStates.end(), {{RS_SRCBLEND, BLEND_ONE}, {RS_DESTBLEND, BLEND_ONE}, {RS_BLENDOP, BLENDOP_ADD}});
    w.Technique("BLIT").Pass("P0", vs, blit, addStates);
    return w.Bytes();
}
