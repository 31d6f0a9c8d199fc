// 10,000 textured, alpha-blended quads a frame, with a state change (the
// texture) every 100 quads: once through the render device, once written in
// plain GL, on the same headless GL, and the two taking turns. Target: the
// device reaches at least 0.7 of plain GL's frame rate.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"

#include <memory>
#include <vector>

#include "platform/GfxGlDevice.h"
#include "platform/TextureLoader.h"
#include "tools/DdsWriter.h"

using namespace platform;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
// Each frame draws 100 batches (10000 / 100) of 100 quads, and each batch is 600 vertices, or 200
// triangles. The texture alternates on b & 1, so every batch changes texture.
constexpr int kQuads = 10000, kBatch = 100;
constexpr float kQuadSize = 16.0f;

// The layout is 28 bytes: the position at offset 0, the packed colour at 16 and the texture
// coordinates at 20. It matches the FVF order XYZRHW, DIFFUSE, TEX1 and the offsets given to
// glVertexAttribPointer.
struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The same quads for both paths: two triangles each, in screen pixels.
std::vector<Vertex> MakeQuads() {
    std::vector<Vertex> v;
    v.reserve(kQuads * 6);
    // The seed is fixed, so both paths get identical quads. Each step is a linear congruential
    // update, and it returns bits 16 to 30, a value from 0 to 32767.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int i = 0; i < kQuads; ++i) {
        // Taking the value modulo kWidth - 16 keeps the 16-pixel quad on screen: x runs from 0 to
        // 1007, so x + 16 is at most 1023.
        float x = static_cast<float>(next() % (kWidth - 16)), y = static_cast<float>(next() % (kHeight - 16));
        // The shift binds tighter than the ors, so 16 random bits land in bits 8 to 23 under a
        // fixed alpha of 0x80 and a low byte of 0xFF.
        uint32_t c = 0x80000000u | (next() & 0xFFFF) << 8 | 0xFF;
        Vertex a{x, y, 0.5f, 1, c, 0, 0}, b{x + kQuadSize, y, 0.5f, 1, c, 1, 0};
        Vertex d{x, y + kQuadSize, 0.5f, 1, c, 0, 1}, e{x + kQuadSize, y + kQuadSize, 0.5f, 1, c, 1, 1};
        // The order a, b, d, d, b, e makes two triangles that share the edge from b to d.
        v.insert(v.end(), {a, b, d, d, b, e});
    }
    return v;
}

// The quads through the render device, a frame at a time, on a headless
// device of its own.
struct DeviceQuads {
    DeviceQuads() : quads(MakeQuads()) {
        GfxPresentParameters p;
        p.backBufferWidth = kWidth;
        p.backBufferHeight = kHeight;
        device = CGfxGlDevice::CreateHeadless(p);
        // On failure the device stays null, and the callers check it before calling Frame. The
        // destructor also returns early.
        if (!device) return;
        for (int i = 0; i < 2; ++i) {
            // The two solid colours match the plain GL textures, so both paths blend the same
            // texels.
            std::vector<uint8_t> dds = CDdsWriter::Solid(FMT_A8R8G8B8, 64, 64, i ? 0xC0FF8040u : 0xC040FF80u);
            CreateTextureFromFileInMemoryEx(device.get(), dds.data(), dds.size(), 64, 64, 1, 0, FMT_A8R8G8B8,
                                            POOL_MANAGED, 0, 0, 0, nullptr, &textures[i]);
        }
        device->SetRenderState(RS_LIGHTING, 0);
        device->SetRenderState(RS_ZENABLE, 0);
        device->SetRenderState(RS_CULLMODE, CULL_NONE);
        device->SetRenderState(RS_ALPHABLENDENABLE, 1);
        device->SetRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
        device->SetRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
        // Setting ALPHAOP to MODULATE with the diffuse colour gives texture alpha times vertex
        // alpha. The fragment shader of the plain path computes the same value.
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        device->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
        device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        device->SetFVF(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
    }
    ~DeviceQuads() {
        if (!device) return;
        device->SetTexture(0, nullptr);
        GfxRelease(textures[0]);
        GfxRelease(textures[1]);
    }
    // Ends when the frame is drawn.
    void Frame() {
        device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        // Batch b starts at vertex b * 600 in quads.
        for (int b = 0; b < kQuads / kBatch; ++b) {
            device->SetTexture(0, textures[b & 1]);
            device->DrawPrimitiveUP(PT_TRIANGLELIST, kBatch * 2, &quads[static_cast<size_t>(b) * kBatch * 6],
                                    sizeof(Vertex));
        }
        device->EndScene();
        device->Present();
        // Present returns before the drawing is finished. Waiting on glFinish puts all of the
        // frame's GPU work inside the timed iteration.
        glFinish();
    }

    std::vector<Vertex> quads;
    std::unique_ptr<CGfxGlDevice> device;
    CGfxTexture* textures[2] = {};
};

GLuint Shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

// The same quads written in plain GL, on a headless context of its own.
struct PlainGlQuads {
    PlainGlQuads() : quads(MakeQuads()) {
        context = CreateHeadlessGlContext();
        if (!context) return;
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        // The colour renderbuffer has the device's back-buffer size, so both paths fill the same
        // number of pixels.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glGenTextures(2, textures);
        for (int i = 0; i < 2; ++i) {
            // On a little-endian machine, 0xC0FF8040 sits in memory as the bytes 40 80 FF C0. Read
            // as GL_BGRA, that is the same texel as A8R8G8B8.
            std::vector<uint32_t> px(64 * 64, i ? 0xC0FF8040u : 0xC040FF80u);
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        }
        program = glCreateProgram();
        // Positions arrive in pixels and are mapped to clip space. For example, x = 0 gives (0.5 /
        // 1024) * 2 - 1 ≈ -0.999. Locations 0, 2 and 4 match the attribute arrays enabled below.
        glAttachShader(program, Shader(GL_VERTEX_SHADER,
                                       "#version 330 core\n"
                                       "layout(location = 0) in vec4 p; layout(location = 2) in vec4 c;"
                                       "layout(location = 4) in vec2 t; uniform vec2 size; out vec4 vc; out vec2 vt;"
                                       "void main() { vc = c; vt = t;"
                                       " gl_Position = vec4((p.xy + 0.5) / size * 2.0 - 1.0, 0.0, 1.0); }"));
        // The output keeps the texture's rgb and only takes alpha from the vertex colour.
        glAttachShader(program, Shader(GL_FRAGMENT_SHADER,
                                       "#version 330 core\n"
                                       "in vec4 vc; in vec2 vt; uniform sampler2D tex; out vec4 o;"
                                       "void main() { vec4 t = texture(tex, vt); o = vec4(t.rgb, t.a * vc.a); }"));
        glLinkProgram(program);
        glUseProgram(program);
        glUniform2f(glGetUniformLocation(program, "size"), kWidth, kHeight);
        glUniform1i(glGetUniformLocation(program, "tex"), 0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glViewport(0, 0, kWidth, kHeight);
        // The buffer and the three attribute arrays stay bound for the struct's life. Frame only
        // refills the buffer and resets the pointers.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(4);
    }
    ~PlainGlQuads() {
        // These GL objects belong to this context, so it must be current before they are deleted.
        // If it cannot be made current, deletion is skipped.
        if (!context || !context->MakeCurrent()) return;
        glDeleteProgram(program);
        glDeleteTextures(2, textures);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteRenderbuffers(1, &colour);
        glDeleteFramebuffers(1, &fbo);
    }
    // Ends when the frame is drawn.
    void Frame() {
        // The ratio benchmark alternates this context with the device's own. Making it current on
        // every frame keeps the GL calls below going to this context.
        context->MakeCurrent();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // For example, 100 * 6 * 28 gives 16800 bytes per batch.
        const GLsizeiptr batchBytes = kBatch * 6 * sizeof(Vertex);
        for (int b = 0; b < kQuads / kBatch; ++b) {
            glBindTexture(GL_TEXTURE_2D, textures[b & 1]);
            // Calling glBufferData on each batch respecifies the buffer and copies in that batch's
            // 600 vertices. The copy is part of the measured cost, as with DrawPrimitiveUP.
            glBufferData(GL_ARRAY_BUFFER, batchBytes, &quads[static_cast<size_t>(b) * kBatch * 6], GL_STREAM_DRAW);
            glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
            // A size of GL_BGRA with normalised unsigned bytes reads the packed colour as B, G, R,
            // A. The shader's c.a then gets the top byte, so 0x80 becomes about 0.5.
            glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
            glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
            glDrawArrays(GL_TRIANGLES, 0, kBatch * 6);
        }
        // The plain path waits on glFinish too, so both paths' frames end with the GPU done.
        glFinish();
    }

    std::vector<Vertex> quads;
    std::unique_ptr<CGlContext> context;
    GLuint fbo = 0, colour = 0, vao = 0, vbo = 0, textures[2] = {}, program = 0;
};

// Each benchmark builds its own scene and device, and skips when no headless GL can be made.
void BM_DeviceQuads(benchmark::State& state) {
    DeviceQuads quads;
    if (!quads.device) return state.SkipWithError("no headless GL");
    for (auto _ : state) quads.Frame();
}

void BM_PlainGlQuads(benchmark::State& state) {
    PlainGlQuads quads;
    if (!quads.context) return state.SkipWithError("no headless GL");
    for (auto _ : state) quads.Frame();
}

}  // namespace

BENCHMARK(BM_DeviceQuads)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));
BENCHMARK(BM_PlainGlQuads)->Unit(benchmark::kMillisecond)->MinTime(BenchMinTime(2.0));

namespace {

// The two compared: the device's frame rate against plain GL's. They take
// turns in one process, in rounds of 10 frames (MeasurePaired), each on the
// process's CPU (the driver's threads draw), and the figure is the median of
// the rounds' ratios. Two runs one after the other, on the wall clock, swung
// with whatever else the machine ran meanwhile.
void BM_DeviceToPlainGlRatio(benchmark::State& state) {
    // Both scenes stay alive together, each on its own context, so the turns can alternate without
    // rebuilding anything.
    DeviceQuads device;
    PlainGlQuads plain;
    if (!device.device || !plain.context) return state.SkipWithError("no headless GL");
    const int frames = static_cast<int>(BenchIterations(10));
    // A turn runs one untimed frame, then `frames` timed frames, and returns the process CPU
    // seconds they took. The inner lambda holds `quads` by reference, which works because both
    // structs outlive the MeasurePaired call.
    auto turn = [frames](auto& quads) {
        return [&quads, frames] {
            quads.Frame();  // the other context's work out of the way first
            const double t0 = ProcessCpuSeconds();
            for (int i = 0; i < frames; ++i) quads.Frame();
            return ProcessCpuSeconds() - t0;
        };
    };
    for (auto _ : state) {
        const PairedSpeed paired = MeasurePaired(static_cast<int>(BenchIterations(15)), turn(device), turn(plain));
        state.counters["ratio"] = paired.speed;
        // The seconds MeasurePaired reports are divided by the frames in a turn and scaled by 1e3,
        // giving CPU milliseconds per frame.
        state.counters["device_cpu_ms"] = 1e3 * paired.oursSeconds / frames;
        state.counters["plain_gl_cpu_ms"] = 1e3 * paired.baselineSeconds / frames;
    }
}

}  // namespace

// A single iteration is enough, because MeasurePaired repeats the rounds itself. The reported time
// is wall time.
BENCHMARK(BM_DeviceToPlainGlRatio)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
