// The render device on OpenGL 3.3 core. It draws into framebuffers of its
// own, with images stored top row first (so that read-back, render-target
// textures and texture coordinates all keep the top-left origin); Present
// copies the back buffer into the window, turned the right way up. The
// fixed-function states become generated GLSL programs (GlFixedFunction.h).
// Memory copies of textures and buffers are uploaded at first use after a
// change, on the thread that draws; GL objects of released resources are
// deleted there too. Consecutive triangle draws from caller memory under one
// state (a screen's texts through the fonts' shared pages, for one) are held
// back and sent as one GL draw, in their order, before anything else reaches
// GL and at the end of the scene.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/GfxDevice.h"
#include "platform/GlContext.h"
#include "platform/GlFixedFunction.h"

namespace platform {

struct CGlGarbage;

// Compiles and links a GLSL program on the current context; 0 with the compiler's text in *log.
uint32_t GlLinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);

class CGfxGlDevice : public CGfxDevice {
public:
    // Null when no context can be made or the GL is too old. A back buffer
    // of 0 x 0 takes the window's size (headless: 1024 x 768).
    static std::unique_ptr<CGfxGlDevice> Create(std::unique_ptr<CGlContext> context,
                                                const GfxPresentParameters& params);
    static std::unique_ptr<CGfxGlDevice> CreateHeadless(const GfxPresentParameters& params);
    ~CGfxGlDevice() override;

    GfxResult ReadSurface(CGfxSurface* surface, std::vector<uint32_t>* argb) override;
    GfxResult ReadSurfaceAsKept(CGfxSurface* surface, std::vector<uint32_t>* words, bool* rgbaBytes) override;
    bool ReadsBackCheaply() const override { return m_context && m_context->RendersOnProcessor(); }
    bool BuildsStatesOnFirstDraw() const override { return true; }
    CGlContext* Context() const { return m_context.get(); }
    // Number of fixed-function programs generated so far.
    size_t ProgramCount() const { return m_programs.size(); }
    // Texture images sent to the GL so far (one a mip level, whole or in part), and their texels.
    uint64_t TextureUploads() const { return m_textureUploads; }
    uint64_t UploadedTexels() const { return m_uploadedTexels; }
    // Draws sent to the GL so far: a batch of merged draws counts once.
    uint64_t GlDraws() const { return m_glDraws; }
    // Clears that reached the depth surface in GL so far.
    uint64_t DepthClears() const { return m_depthClears; }
    // GL objects made for resources and effects (the device's own few left
    // out) that are not deleted yet, released ones waiting to be deleted
    // included; programs count the fixed-function ones too. What the
    // driver's memory holds for us, apart from its own.
    struct LiveObjects {
        int64_t textures = 0, buffers = 0, renderbuffers = 0, programs = 0;
        // Of the programs, the fixed-function ones: one for each draw state
        // drawn so far, kept for the device's life.
        int64_t fixedFunctionPrograms = 0;
        bool operator==(const LiveObjects&) const = default;
    };
    LiveObjects LiveGlObjects() const;

    GfxResult PrepareEffect(CGfxEffect* effect, std::string* errors) override;
    GfxResult BeginEffectPass(CGfxEffect* effect, uint32_t technique, uint32_t pass) override;
    void EndEffectPass(CGfxEffect* effect) override;

protected:
    GfxResult DoPresent() override;
    GfxResult DoClear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                      uint32_t stencil) override;
    GfxResult DoDraw(const GfxDrawCall& call) override;
    GfxResult DoReset(GfxPresentParameters& params) override;
    GfxResult DoStretchRect(CGfxSurface* source, const GfxRect& sourceRect, CGfxSurface* dest, const GfxRect& destRect,
                            uint32_t filter) override;
    void OnChange(Change change, uint32_t a, uint32_t b) override;
    GfxResult DoUploadTexture(CGfxTexture* texture, bool* sent) override;

private:
    struct Program;
    // A colour surface's pixels read in the given GL order (GL_BGRA or GL_RGBA).
    GfxResult ReadColour(CGfxSurface* surface, std::vector<uint32_t>* words, uint32_t order, bool* rgbaBytes);
    // Triangles of draws held back, with what they are drawn with.
    struct Batch {
        bool open = false;
        std::vector<uint8_t> vertices;  // a triangle list
        uint32_t stride = 0, vertexCount = 0;
        GfxState state;
        std::array<CGfxTexture*, 2> textures{};  // device references, held while open
        std::array<uint32_t, 2> versions{};
        CGfxSurface* target = nullptr;
        CGfxSurface* depth = nullptr;
    };
    bool Batchable(const GfxDrawCall& call) const;
    bool JoinsBatch(const GfxDrawCall& call) const;
    void OpenBatch(const GfxDrawCall& call);
    void AppendTriangles(const GfxDrawCall& call);
    // Sends the held triangles with the GL state they were set up under.
    GfxResult FlushBatch();
    void DropBatch();
    CGfxGlDevice(std::unique_ptr<CGlContext> context, const GfxPresentParameters& params);
    bool Init();
    void CollectGarbage();
    // The texture's GL name, its pixels sent first when they changed since
    // the last time (*sent then, when given). Binds it on the active unit.
    uint32_t TextureName(CGfxTexture* texture, bool* sent = nullptr);
    uint32_t RenderbufferName(CGfxSurface* surface);
    uint32_t BufferName(CGfxBuffer* buffer, bool index);
    bool BindTarget();
    CGfxSurface* UsableDepth() const;
    // Leaves out of a clear the depth (and stencil) that the bound depth
    // surface already holds everywhere, and notes what a clear or a draw
    // leaves in it.
    uint32_t SkipCleanDepth(uint32_t flags, float z, uint32_t stencil) const;
    void NoteDepthCleared(uint32_t count, const GfxRect* rects, uint32_t flags, float z, uint32_t stencil);
    void NoteDepthDrawn();
    bool AttachToFramebuffer(uint32_t fbo, CGfxSurface* colour, CGfxSurface* depth);
    void ApplyRenderState();
    void ApplySampler(uint32_t unit);
    Program* FixedFunctionProgram(const std::vector<GfxVertexElement>& elements);
    void SetFixedFunctionUniforms(Program* program);
    void BindTextureUnit(uint32_t unit, CGfxTexture* texture);
    void SendEffectParameters();

    std::unique_ptr<CGlContext> m_context;
    std::shared_ptr<CGlGarbage> m_garbage;
    bool m_s3tc = false;
    uint64_t m_textureUploads = 0, m_uploadedTexels = 0, m_glDraws = 0, m_depthClears = 0;
    LiveObjects m_made;  // made so far (fixed-function programs apart)
    Batch m_batch;
    GfxResult m_sceneError = GFX_OK;  // a batch sent at the end of the scene failed
    // m_fbo draws (its attachments are remembered); the other two are
    // attached anew for each read and each copy.
    uint32_t m_vao = 0, m_fbo = 0, m_readFbo = 0, m_copyFbo = 0, m_streamVbo = 0, m_streamIbo = 0;
    uint32_t m_samplers[2] = {0, 0};
    uint32_t m_white = 0;  // what an unbound texture reads: opaque white
    uint32_t m_attachedColour = 0, m_attachedLevel = 0, m_attachedDepth = 0;
    bool m_attachedIsTexture = false;
    // A depth surface's known contents hold while its mark carries this
    // count; a reset, after which nothing is known, counts on.
    uint64_t m_depthEpoch = 1;
    bool m_stateDirty = true, m_samplerDirty[2] = {true, true};
    // What GL was last given, so that states set and put back between two draws cost nothing.
    bool m_renderStateChanged = false, m_renderApplied = false, m_samplerApplied[2] = {false, false};
    std::array<uint32_t, kRenderStateCount> m_appliedRender{};
    std::array<std::array<uint32_t, kSamplerStateCount>, 2> m_appliedSampler{};
    // The vertex layout of the last fixed vertex format, and the program whose uniforms are current.
    uint32_t m_elementsFvf = 0;
    std::vector<GfxVertexElement> m_fvfElements;
    Program* m_uniformProgram = nullptr;
    bool m_uniformsDirty = true;
    CGfxEffect* m_effect = nullptr;
    uint32_t m_effectProgram = 0;
    std::unordered_map<GlFixedFunctionKey, std::unique_ptr<Program>, GlFixedFunctionKeyHash> m_programs;
};

}  // namespace platform
