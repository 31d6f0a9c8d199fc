// OpenGL side of the render device.
#define GL_GLEXT_PROTOTYPES
#include "platform/GfxGlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/GfxEffect.h"
#include "platform/GfxFormatInfo.h"
#include "platform/PixelCodec.h"

namespace platform {

// GL names of released resources, deleted on the drawing thread.
struct CGlGarbage {
    // Resource destructors push names from whatever thread drops them. The same lock covers the
    // lists and the counters that LiveGlObjects reads.
    std::mutex mutex;
    // Names waiting for deletion, one list per kind.
    std::vector<GLuint> textures, buffers, renderbuffers, programs;
    // Deleted so far, by kind.
    int64_t deletedTextures = 0, deletedBuffers = 0, deletedRenderbuffers = 0, deletedPrograms = 0;
};

namespace {

// The GL object behind a texture, surface or buffer. It shares ownership of the garbage list of
// the device that made it, so the list outlives that device and the resource can be destroyed
// after the device is gone.
class CGlNative : public CGfxNative {
public:
    enum Kind { TEXTURE, BUFFER, RENDERBUFFER };
    CGlNative(std::shared_ptr<CGlGarbage> garbage, Kind kind, GLuint name)
        : m_garbage(std::move(garbage)), m_kind(kind), m_name(name) {}
    ~CGlNative() override {
        // Destruction only queues the name under the lock and makes no GL call. The owning device
        // deletes the name in its next CollectGarbage.
        std::lock_guard<std::mutex> lock(m_garbage->mutex);
        (m_kind == TEXTURE  ? m_garbage->textures
         : m_kind == BUFFER ? m_garbage->buffers
                            : m_garbage->renderbuffers)
            .push_back(m_name);
    }
    GLuint Name() const { return m_name; }
    // Identifies the owning device by its garbage list; OwnNative uses this test.
    const CGlGarbage* Owner() const { return m_garbage.get(); }
    // Compared with the resource's version. A mismatch makes TextureName or BufferName send the
    // data again.
    uint32_t uploaded = 0;  // the resource version the GL object holds
    // Until the first full upload only whole images can be sent. After it, a plain-format texture
    // sends just its dirty rectangles.
    bool filled = false;    // a texture's images are made: changes go up as parts
    // A depth surface whose every value is cleanZ (and stencil cleanStencil)
    // while cleanEpoch is the device's: a clear to the same values would
    // only write them again.
    uint64_t cleanEpoch = 0;
    float cleanZ = 0;
    uint32_t cleanStencil = 0;

private:
    std::shared_ptr<CGlGarbage> m_garbage;
    Kind m_kind;
    GLuint m_name;
};

// The programs of an effect, one per pass of each technique, with the uniform
// location of every parameter (-1 where a program does not use it).
class CGlEffectNative : public CGfxNative {
public:
    // Queues every pass program of the effect the same way CGlNative queues its single name.
    explicit CGlEffectNative(std::shared_ptr<CGlGarbage> garbage) : m_garbage(std::move(garbage)) {}
    ~CGlEffectNative() override {
        std::lock_guard<std::mutex> lock(m_garbage->mutex);
        for (const auto& technique : programs)
            for (const auto& pass : technique) m_garbage->programs.push_back(pass.name);
    }
    // One linked program per pass. locations[i] is the uniform location of parameter i in this
    // program, -1 where absent; stages holds u_stage0 and u_stage1 the same way.
    struct PassProgram {
        GLuint name = 0;
        std::vector<GLint> locations;
        GLint stages[2] = {-1, -1};  // u_stage0, u_stage1
    };
    // Indexed [technique][pass], in description order.
    std::vector<std::vector<PassProgram>> programs;
    const CGlGarbage* Owner() const { return m_garbage.get(); }

private:
    std::shared_ptr<CGlGarbage> m_garbage;
};

// The GL objects of a resource, when they belong to this device's context; a
// resource that outlived an earlier device gets new ones.
template <typename Native>
Native* OwnNative(CGfxResource* resource, const CGlGarbage* owner) {
    // A native of another kind, or one tied to another device's garbage list, yields null. The
    // caller then makes new GL objects for this device.
    auto* native = dynamic_cast<Native*>(resource->GetNative());
    return native && native->Owner() == owner ? native : nullptr;
}

// The offset cmp - 1 maps 1 to GL_NEVER and each following value to the next GL comparison; GL
// numbers its comparisons consecutively up to GL_ALWAYS. Values outside CMP_NEVER..CMP_ALWAYS draw
// as GL_ALWAYS.
GLenum GlCompare(uint32_t cmp) { return cmp >= CMP_NEVER && cmp <= CMP_ALWAYS ? GL_NEVER + (cmp - 1) : GL_ALWAYS; }

// Unlisted factors fall back to GL_ONE, so an unsupported source or destination factor passes that
// side through unscaled.
GLenum GlBlend(uint32_t b) {
    switch (b) {
        case BLEND_ZERO:
            return GL_ZERO;
        case BLEND_ONE:
            return GL_ONE;
        case BLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case BLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

// Any operation not listed gives GL_FUNC_ADD.
GLenum GlBlendOp(uint32_t op) {
    switch (op) {
        case BLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case BLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BLENDOP_MIN:
            return GL_MIN;
        case BLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// Triangle lists and any unlisted type map to GL_TRIANGLES.
GLenum GlPrimitive(uint32_t type) {
    switch (type) {
        case PT_POINTLIST:
            return GL_POINTS;
        case PT_LINELIST:
            return GL_LINES;
        case PT_LINESTRIP:
            return GL_LINE_STRIP;
        case PT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case PT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

// Every depth format other than D16 gets combined 24-bit depth and 8-bit stencil storage, which
// AttachToFramebuffer attaches at the depth-stencil point.
GLenum GlDepthFormat(uint32_t format) { return format == FMT_D16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8; }

// How a plain format is sent: the GL internal format, the client layout of the bytes, and the
// swizzle applied when sampling.
struct UploadFormat {
    GLint internal;
    GLenum format, type;
    GLint swizzle[4];
};

// Returns false for DXT and for any format not listed; TextureName then sends those compressed or
// decoded.
bool PlainUploadFormat(uint32_t format, UploadFormat* f) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    // rgb1 forces alpha to one, so the unused X bits of an X format never show up as alpha.
    const GLint rgb1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
    auto set = [&](GLint internal, GLenum fmt, GLenum type, const GLint sw[4]) {
        f->internal = internal;
        f->format = fmt;
        f->type = type;
        std::memcpy(f->swizzle, sw, sizeof(f->swizzle));
        return true;
    };
    switch (format) {
        case FMT_A8R8G8B8:
            // BGRA unsigned bytes match an ARGB word stored little-endian (B, G, R, A in memory),
            // so these bytes go up without conversion.
            return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba);
        case FMT_X8R8G8B8:
            return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgb1);
        case FMT_A8B8G8R8:
            // The byte order the GL keeps: sent as it is, with no conversion.
            return set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        case FMT_R5G6B5:
            // GL_UNSIGNED_SHORT_5_6_5 puts the first component, red, in the top five bits, which
            // is the layout R5G6B5 names.
            return set(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb1);
        case FMT_A4R4G4B4:
            // The _REV packed types with GL_BGRA put blue in the lowest bits and alpha in the
            // highest. That matches reading A, R, G, B from the top bit down.
            return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba);
        case FMT_A1R5G5B5:
            return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgba);
        case FMT_X1R5G5B5:
            return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgb1);
        case FMT_L8: {
            // Luminance comes from the single red channel, repeated into R, G and B, with alpha
            // one.
            const GLint sw[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
            return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, sw);
        }
        case FMT_A8: {
            // The single channel is sampled as alpha, and the colour is black.
            const GLint sw[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
            return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, sw);
        }
        default:
            return false;
    }
}

// Meant for the DXT formats; any other value gives the DXT5 name.
GLenum S3tcFormat(uint32_t format) {
    switch (format) {
        case FMT_DXT1:
            return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        case FMT_DXT3:
            return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        default:
            return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

// Returns 0 and deletes the shader when the compile fails. log receives at most 2047 characters of
// the info log; longer logs are cut.
GLuint Compile(GLenum type, const std::string& source, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof(buf), nullptr, buf);
        if (log) *log = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// A cached fixed-function program and the locations of the uniforms SetFixedFunctionUniforms
// writes. A location is -1 when the program lacks that uniform, and GL ignores writes to -1.
struct CGfxGlDevice::Program {
    GLuint name = 0;
    GLint worldView, projection, viewport, texMatrix, matDiffuse, matAmbient, matEmissive, ambient, lightDiffuse,
        lightAmbient, lightDir, lightOn, fogRange, fogColor, tfactor, alphaRef;
};

// Vertex programs of effects and of the fixed function read the same locations.
uint32_t GlLinkProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
    // The shaders are flagged for deletion right after the link and GL frees them with the
    // program. On a failed compile or link, everything made so far is deleted and 0 is returned
    // with log holding the reason.
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof(buf), nullptr, buf);
        if (log) *log = buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The context must be current before any GL call, including those in Init. A zero back buffer size
// takes the drawable's size, then 1024 x 768 if that is zero too; the device keeps the result in
// its parameters.
std::unique_ptr<CGfxGlDevice> CGfxGlDevice::Create(std::unique_ptr<CGlContext> context,
                                                   const GfxPresentParameters& params) {
    if (!context || !context->MakeCurrent()) return nullptr;
    GfxPresentParameters p = params;
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        context->DrawableSize(&p.backBufferWidth, &p.backBufferHeight);
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
            p.backBufferWidth = 1024;
            p.backBufferHeight = 768;
        }
    }
    std::unique_ptr<CGfxGlDevice> device(new CGfxGlDevice(std::move(context), p));
    // A failed Init drops the device through the unique_ptr, whose destructor deletes what Init
    // made.
    if (!device->Init()) return nullptr;
    return device;
}

std::unique_ptr<CGfxGlDevice> CGfxGlDevice::CreateHeadless(const GfxPresentParameters& params) {
    // Same path with a context that has no window; DoPresent then only flushes.
    return Create(CreateHeadlessGlContext(), params);
}

CGfxGlDevice::CGfxGlDevice(std::unique_ptr<CGlContext> context, const GfxPresentParameters& params)
    : CGfxDevice(params), m_context(std::move(context)), m_garbage(std::make_shared<CGlGarbage>()) {}

// Requires GL 3.3 or later: the version is compared as major * 10 + minor, so 3.3 gives 33.
// Sampler objects, texture swizzles and base-vertex draws are core from 3.3.
bool CGfxGlDevice::Init() {
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) return false;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // S3TC is optional. Without it, DXT textures are decoded on the processor in TextureName.
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, "GL_EXT_texture_compression_s3tc") == 0) m_s3tc = true;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    m_caps.maxTextureWidth = m_caps.maxTextureHeight = static_cast<uint32_t>(maxSize);
    // One vertex array object stays bound for the device's life, and DoDraw reprograms its
    // attributes for each GL draw.
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    // m_fbo is for drawing. m_readFbo and m_copyFbo serve as source and destination for reads,
    // copies and presenting, so those operations never disturb the attachments cached for m_fbo.
    glGenFramebuffers(1, &m_fbo);
    glGenFramebuffers(1, &m_readFbo);
    glGenFramebuffers(1, &m_copyFbo);
    glGenBuffers(1, &m_streamVbo);
    glGenBuffers(1, &m_streamIbo);
    glGenSamplers(2, m_samplers);
    // Rows are tightly packed in both directions, so a 3-pixel L8 row is 3 bytes, not padded to 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A 1 x 1 opaque white texture, bound wherever no texture is set, so sampling an empty stage
    // yields white.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    m_context->SetSwapInterval(m_params.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    Initialise();
    // Any GL error during setup fails creation.
    return glGetError() == GL_NO_ERROR;
}

CGfxGlDevice::~CGfxGlDevice() {
    // The held batch has texture references and the running pass has an effect reference. Both are
    // released even when the context can no longer be made current.
    DropBatch();
    if (m_effect) m_effect->ReleaseDeviceRef();
    // Without a current context, the GL objects below are not deleted.
    if (!m_context || !m_context->MakeCurrent()) return;
    // Fixed-function programs belong to the device alone, so they are deleted directly rather than
    // through the garbage list.
    for (auto& p : m_programs) glDeleteProgram(p.second->name);
    glDeleteSamplers(2, m_samplers);
    glDeleteTextures(1, &m_white);
    glDeleteBuffers(1, &m_streamVbo);
    glDeleteBuffers(1, &m_streamIbo);
    glDeleteFramebuffers(1, &m_fbo);
    glDeleteFramebuffers(1, &m_readFbo);
    glDeleteFramebuffers(1, &m_copyFbo);
    glDeleteVertexArrays(1, &m_vao);
    // Resources the device still binds die with the base class; their names
    // go to the garbage list, which is emptied below once that has happened.
}

// Per kind, live objects are those made minus those deleted through the garbage list, so names
// still waiting in the lists count as live. Fixed-function programs are not in m_made and are
// added from the cache size.
CGfxGlDevice::LiveObjects CGfxGlDevice::LiveGlObjects() const {
    std::lock_guard<std::mutex> lock(m_garbage->mutex);
    LiveObjects live;
    live.textures = m_made.textures - m_garbage->deletedTextures;
    live.buffers = m_made.buffers - m_garbage->deletedBuffers;
    live.renderbuffers = m_made.renderbuffers - m_garbage->deletedRenderbuffers;
    live.fixedFunctionPrograms = static_cast<int64_t>(m_programs.size());
    live.programs = m_made.programs - m_garbage->deletedPrograms + live.fixedFunctionPrograms;
    return live;
}

void CGfxGlDevice::CollectGarbage() {
    std::lock_guard<std::mutex> lock(m_garbage->mutex);
    // GL may hand out a deleted name again. Clearing the cached attachment makes BindTarget attach
    // afresh instead of trusting a name that may now mean another object.
    if (!m_garbage->textures.empty()) {
        for (GLuint t : m_garbage->textures)
            if (m_attachedIsTexture && t == m_attachedColour) m_attachedColour = 0;
        glDeleteTextures(static_cast<GLsizei>(m_garbage->textures.size()), m_garbage->textures.data());
    }
    if (!m_garbage->buffers.empty())
        glDeleteBuffers(static_cast<GLsizei>(m_garbage->buffers.size()), m_garbage->buffers.data());
    if (!m_garbage->renderbuffers.empty()) {
        for (GLuint r : m_garbage->renderbuffers) {
            if (r == m_attachedDepth) m_attachedDepth = 0;
            if (!m_attachedIsTexture && r == m_attachedColour) m_attachedColour = 0;
        }
        glDeleteRenderbuffers(static_cast<GLsizei>(m_garbage->renderbuffers.size()), m_garbage->renderbuffers.data());
    }
    // glDeleteProgram takes one name, so programs are deleted one call each.
    for (GLuint p : m_garbage->programs) glDeleteProgram(p);
    // The counts are raised under the same lock that LiveGlObjects takes, so it sees a deletion
    // and its count together.
    m_garbage->deletedTextures += static_cast<int64_t>(m_garbage->textures.size());
    m_garbage->deletedBuffers += static_cast<int64_t>(m_garbage->buffers.size());
    m_garbage->deletedRenderbuffers += static_cast<int64_t>(m_garbage->renderbuffers.size());
    m_garbage->deletedPrograms += static_cast<int64_t>(m_garbage->programs.size());
    m_garbage->textures.clear();
    m_garbage->buffers.clear();
    m_garbage->renderbuffers.clear();
    m_garbage->programs.clear();
}

GfxResult CGfxGlDevice::DoUploadTexture(CGfxTexture* texture, bool* sent) {
    // The upload binds the texture on unit 0, where held draws may still read another.
    const GfxResult flushed = FlushBatch();
    // The upload needs the current context. Garbage goes first so that freed names are gone before
    // new ones are made.
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    TextureName(texture, sent);
    // A failed flush is still reported, even though the upload went ahead.
    if (flushed != GFX_OK) return flushed;
    return glGetError() == GL_NO_ERROR ? GFX_OK : GFXERR_DRIVERINTERNALERROR;
}

uint32_t CGfxGlDevice::TextureName(CGfxTexture* t, bool* sent) {
    // Returns the GL name. It makes the texture on first use by this device and sends data
    // whenever the resource's version has moved since the last upload. If sent is given, it is set
    // to true only when data goes up.
    auto* native = OwnNative<CGlNative>(t, m_garbage.get());
    if (!native) {
        GLuint name = 0;
        glGenTextures(1, &name);
        ++m_made.textures;
        auto created = std::make_unique<CGlNative>(m_garbage, CGlNative::TEXTURE, name);
        native = created.get();
        t->SetNative(std::move(created));
        glBindTexture(GL_TEXTURE_2D, name);
        // The top level is capped at the real level count, so a texture with a shorter chain than
        // a full one is still complete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t->GetLevelCount() - 1));
        // Render targets get storage only: RGBA8 at every level with no data, marked current at
        // their present version, so no pixels are sent until that version moves. Their swizzle
        // still follows the format, which gives X8R8G8B8 an alpha of one.
        if (t->IsRenderTarget()) {
            UploadFormat f;
            PlainUploadFormat(t->GetFormat(), &f);
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
            for (uint32_t l = 0; l < t->GetLevelCount(); ++l)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, static_cast<GLsizei>(t->GetLevelWidth(l)),
                             static_cast<GLsizei>(t->GetLevelHeight(l)), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            native->uploaded = t->GetVersion();
        }
    }
    if (native->uploaded == t->GetVersion()) return native->Name();
    // The pixels are read under the resource's data lock, so what is sent matches the version
    // recorded beside it.
    std::lock_guard<std::mutex> lock(t->DataMutex());
    native->uploaded = t->GetVersion();
    if (sent) *sent = true;
    glBindTexture(GL_TEXTURE_2D, native->Name());
    uint32_t format = t->GetFormat();
    UploadFormat f;
    bool plain = PlainUploadFormat(format, &f);
    if (!plain && !(IsBlockFormat(format) && m_s3tc)) {
        // A block format the GL cannot take: decoded on the processor.
        const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
        // Decoded levels are ARGB words, sent as BGRA bytes with the plain swizzle.
        f = UploadFormat{GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    }
    if (plain && native->filled) {
        // Only what was written since the last upload goes up: a texture that
        // changes a little every frame costs that little.
        const uint32_t unit = FormatUnitBytes(format);
        // Taking a level's dirty rectangle also clears it; levels with none are skipped.
        // GL_UNPACK_ROW_LENGTH, set to the level width, lets GL pick the rectangle out of the full
        // image. A rectangle at left 4, top 10 of a 256-wide A8R8G8B8 level starts (10 * 256 + 4)
        // * 4 = 10256 bytes in.
        for (uint32_t l = 0; l < t->GetLevelCount(); ++l) {
            GfxRect r;
            if (!t->TakeDirtyRect(l, &r)) continue;
            const uint32_t w = t->GetLevelWidth(l);
            const size_t offset = (static_cast<size_t>(r.top) * w + static_cast<size_t>(r.left)) * unit;
            glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(w));
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), r.left, r.top, r.right - r.left, r.bottom - r.top,
                            f.format, f.type, t->LevelData(l) + offset);
            // Reset so that later whole-image uploads read tightly packed rows again.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            ++m_textureUploads;
            m_uploadedTexels += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
        }
        return native->Name();
    }
    // Full upload: every level is sent whole. Its dirty rectangle is taken and discarded, since
    // the whole level now matches.
    native->filled = true;
    // Compressed data sampled in its own format keeps the default swizzle; plain and decoded
    // images take the one chosen above.
    if (plain || !IsBlockFormat(format) || !m_s3tc) glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
    for (uint32_t l = 0; l < t->GetLevelCount(); ++l) {
        GLsizei w = static_cast<GLsizei>(t->GetLevelWidth(l)), h = static_cast<GLsizei>(t->GetLevelHeight(l));
        GfxRect ignored;
        t->TakeDirtyRect(l, &ignored);
        ++m_textureUploads;
        m_uploadedTexels += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
        if (plain) {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), f.internal, w, h, 0, f.format, f.type, t->LevelData(l));
        } else if (m_s3tc) {
            // The stored blocks go to GL unchanged, and LevelSize gives their byte count.
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), S3tcFormat(format), w, h, 0,
                                   static_cast<GLsizei>(t->LevelSize(l)), t->LevelData(l));
        } else {
            // Without S3TC, each level is decoded to ARGB words by UnpackLevel and sent as BGRA
            // bytes.
            std::vector<uint32_t> argb;
            UnpackLevel(format, static_cast<uint32_t>(w), static_cast<uint32_t>(h), t->LevelData(l), t->LevelSize(l),
                        &argb);
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         argb.data());
        }
    }
    return native->Name();
}

// A renderbuffer is made once per surface for this device and never re-sent, since it holds only
// what GL draws into it. Colour surfaces are RGBA8; depth surfaces follow GlDepthFormat.
uint32_t CGfxGlDevice::RenderbufferName(CGfxSurface* s) {
    if (auto* native = OwnNative<CGlNative>(s, m_garbage.get())) return native->Name();
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    ++m_made.renderbuffers;
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    GLenum internal = s->GetKind() == CGfxSurface::DEPTH_STENCIL ? GlDepthFormat(s->GetFormat()) : GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(s->GetWidth()),
                          static_cast<GLsizei>(s->GetHeight()));
    s->SetNative(std::make_unique<CGlNative>(m_garbage, CGlNative::RENDERBUFFER, name));
    return name;
}

// Binds the buffer to the array or element target. Whenever the version has moved, all of its
// bytes are sent again, with the GL_DYNAMIC_DRAW hint for dynamic buffers.
uint32_t CGfxGlDevice::BufferName(CGfxBuffer* b, bool index) {
    auto* native = OwnNative<CGlNative>(b, m_garbage.get());
    GLenum target = index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (!native) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        ++m_made.buffers;
        auto created = std::make_unique<CGlNative>(m_garbage, CGlNative::BUFFER, name);
        native = created.get();
        b->SetNative(std::move(created));
    }
    glBindBuffer(target, native->Name());
    if (native->uploaded != b->GetVersion()) {
        std::lock_guard<std::mutex> lock(b->DataMutex());
        native->uploaded = b->GetVersion();
        glBufferData(target, b->GetLength(), b->Data(),
                     (b->GetUsage() & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    return native->Name();
}

// Leaves fbo bound to GL_FRAMEBUFFER. A null colour leaves the colour attachment as it was. Depth
// is always re-attached: one depth point gets the name and the other gets 0, so a D16 surface
// replacing a depth-stencil one leaves no stale stencil attachment.
bool CGfxGlDevice::AttachToFramebuffer(uint32_t fbo, CGfxSurface* colour, CGfxSurface* depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (colour) {
        if (colour->GetKind() == CGfxSurface::TEXTURE_LEVEL) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   TextureName(colour->GetTexture()), static_cast<GLint>(colour->GetLevel()));
        } else {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, RenderbufferName(colour));
        }
    }
    GLuint depthName = depth ? RenderbufferName(depth) : 0;
    bool stencil = depth && depth->GetFormat() != FMT_D16;
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, stencil ? 0 : depthName);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? depthName : 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// A framebuffer draws only where all its attachments reach, so a depth
// surface smaller than the colour target (the back buffer's, kept while a
// larger render texture is drawn with depth off) would clip every draw and
// clear to its own size. Such a surface cannot serve that target anyway and
// is left out, as if none were set.
CGfxSurface* CGfxGlDevice::UsableDepth() const {
    CGfxSurface* colour = RenderTarget();
    CGfxSurface* depth = DepthSurface();
    if (!colour || !depth) return nullptr;
    return depth->GetWidth() >= colour->GetWidth() && depth->GetHeight() >= colour->GetHeight() ? depth : nullptr;
}

bool CGfxGlDevice::BindTarget() {
    CGfxSurface* colour = RenderTarget();
    if (!colour) return false;
    CGfxSurface* depth = UsableDepth();
    bool isTexture = colour->GetKind() == CGfxSurface::TEXTURE_LEVEL;
    // Making the names may create or upload the objects before they are attached.
    GLuint colourName = isTexture ? TextureName(colour->GetTexture()) : RenderbufferName(colour);
    GLuint depthName = depth ? RenderbufferName(depth) : 0;
    // When target, level and depth names match those attached last, only the bind is redone, and
    // the completeness check is skipped.
    if (colourName == m_attachedColour && isTexture == m_attachedIsTexture && colour->GetLevel() == m_attachedLevel &&
        depthName == m_attachedDepth) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        return true;
    }
    m_attachedColour = colourName;
    m_attachedIsTexture = isTexture;
    m_attachedLevel = colour->GetLevel();
    m_attachedDepth = depthName;
    return AttachToFramebuffer(m_fbo, colour, depth);
}

// Records what a state change means for the next GL draw instead of calling GL. Only a scene
// notice with a zero argument and a gamma change act at once.
void CGfxGlDevice::OnChange(Change change, uint32_t a, uint32_t) {
    switch (change) {
        case Change::Scene:
            // What the scene drew is in GL when it ends (a caller may wait on GL itself).
            if (a == 0) {
                // The notice cannot return an error, so a failed flush is kept in m_sceneError for
                // DoPresent to report.
                const GfxResult flushed = FlushBatch();
                if (GfxFailed(flushed)) m_sceneError = flushed;
            }
            break;
        case Change::RenderState:
            // Often set and put back between two draws (text, for one): only
            // a state that differs at the draw goes to GL, and its uniforms.
            m_renderStateChanged = true;
            break;
        case Change::Viewport:
        case Change::RenderTarget:
        case Change::DepthSurface:
            m_stateDirty = true;
            m_uniformsDirty = true;
            break;
        case Change::Transform:
        case Change::Material:
        case Change::Light:
            m_uniformsDirty = true;
            break;
        case Change::Sampler:
            // The unit is in the high 16 bits of a. Only units 0 and 1 have sampler objects;
            // notices for other units are ignored.
            if ((a >> 16) < 2) m_samplerDirty[a >> 16] = true;
            break;
        case Change::Gamma:
            m_context->SetGammaRamp(GetGammaRamp().red, GetGammaRamp().green, GetGammaRamp().blue);
            break;
        default:
            break;
    }
}

// Sends the whole render state and viewport to GL at once and records it as applied, so DoDraw can
// tell whether a later RenderState notice left anything different.
void CGfxGlDevice::ApplyRenderState() {
    const auto& r = State().render;
    const Viewport& vp = State().viewport;
    glViewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
               static_cast<GLsizei>(vp.height));
    glDepthRange(vp.minZ, vp.maxZ);
    // Scissoring stays off for draws; DoClear turns it on only around its own clears.
    glDisable(GL_SCISSOR_TEST);
    // The depth test is on only when Z is enabled and a usable depth surface is attached.
    bool depth = UsableDepth() != nullptr && r[RS_ZENABLE] != 0;
    (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(r[RS_ZFUNC]));
    glDepthMask(r[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
    (r[RS_ALPHABLENDENABLE] ? glEnable : glDisable)(GL_BLEND);
    glBlendFunc(GlBlend(r[RS_SRCBLEND]), GlBlend(r[RS_DESTBLEND]));
    glBlendEquation(GlBlendOp(r[RS_BLENDOP]));
    // Images are stored top row first, which mirrors the winding: Direct3D's
    // clockwise fronts are counter-clockwise here.
    if (r[RS_CULLMODE] == CULL_NONE) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(r[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
    }
    glPolygonMode(GL_FRONT_AND_BACK, r[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                     : r[RS_FILLMODE] == FILL_POINT   ? GL_POINT
                                                                      : GL_FILL);
    // Depth bias values are stored as float bits in the render-state words. A bias of 0.0001
    // becomes an offset of about 1678 units.
    float bias = BitsFloat(r[RS_DEPTHBIAS]), slope = BitsFloat(r[RS_SLOPESCALEDEPTHBIAS]);
    if (bias != 0.0f || slope != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Direct3D's bias is in depth units; GL's in steps of the 24-bit buffer.
        glPolygonOffset(slope, bias * 16777216.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Bit 4 enables red, 2 green, 1 blue and 8 alpha.
    uint32_t mask = r[RS_COLORWRITEENABLE];
    glColorMask(mask & 4 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 1 ? GL_TRUE : GL_FALSE,
                mask & 8 ? GL_TRUE : GL_FALSE);
    m_stateDirty = false;
    m_appliedRender = r;
    m_renderApplied = true;
}

// Each of the two units has its own GL sampler object. Its parameters are sent only when the
// unit's sampler state differs from the state last sent.
void CGfxGlDevice::ApplySampler(uint32_t unit) {
    const auto& s = State().sampler[unit];
    if (m_samplerApplied[unit] && s == m_appliedSampler[unit]) {
        m_samplerDirty[unit] = false;
        return;
    }
    m_appliedSampler[unit] = s;
    m_samplerApplied[unit] = true;
    GLuint sampler = m_samplers[unit];
    auto wrap = [](uint32_t a) -> GLint {
        switch (a) {
            case TADDRESS_MIRROR:
                return GL_MIRRORED_REPEAT;
            case TADDRESS_CLAMP:
                return GL_CLAMP_TO_EDGE;
            case TADDRESS_BORDER:
                return GL_CLAMP_TO_BORDER;
            default:
                return GL_REPEAT;
        }
    };
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrap(s[SAMP_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrap(s[SAMP_ADDRESSV]));
    // The border colour is an ARGB word, converted to four floats.
    ColorValue border = ColorFromArgb(s[SAMP_BORDERCOLOR]);
    const float borderRgba[4] = {border.r, border.g, border.b, border.a};
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, borderRgba);
    // Any filter value at or above TEXF_LINEAR counts as linear.
    bool magLinear = s[SAMP_MAGFILTER] >= TEXF_LINEAR, minLinear = s[SAMP_MINFILTER] >= TEXF_LINEAR;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    GLint minFilter;
    // The mip filter picks the minification mode: point takes the nearest level, linear blends two
    // levels, and any other value samples only the base level.
    switch (s[SAMP_MIPFILTER]) {
        case TEXF_POINT:
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            break;
        case TEXF_LINEAR:
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
        default:
            minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
            break;
    }
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    m_samplerDirty[unit] = false;
}

// Returns the cached program for the current state and vertex layout, linking and caching it on a
// miss. The layout contributes pretransformed positions, normal, diffuse colour and the number of
// texture sets (highest index + 1, so sets 0 and 2 count as 3).
CGfxGlDevice::Program* CGfxGlDevice::FixedFunctionProgram(const std::vector<GfxVertexElement>& elements) {
    bool pretransformed = false, normal = false, diffuse = false;
    uint32_t sets = 0;
    for (const auto& e : elements) {
        if (e.usage == DECLUSAGE_POSITIONT) pretransformed = true;
        if (e.usage == DECLUSAGE_NORMAL) normal = true;
        if (e.usage == DECLUSAGE_COLOR && e.usageIndex == 0) diffuse = true;
        if (e.usage == DECLUSAGE_TEXCOORD) sets = std::max<uint32_t>(sets, e.usageIndex + 1u);
    }
    // Whether each stage has a texture is part of the key, so textured and untextured draws use
    // different programs.
    const bool textured[2] = {GetTexture(0) != nullptr, GetTexture(1) != nullptr};
    GlFixedFunctionKey key = MakeFixedFunctionKey(State(), pretransformed, normal, diffuse, sets, textured);
    auto it = m_programs.find(key);
    if (it != m_programs.end()) return it->second.get();
    auto program = std::make_unique<Program>();
    program->name = GlLinkProgram(FixedFunctionVertexSource(key), FixedFunctionFragmentSource(key), nullptr);
    // A failed link is not cached, so the next draw with the same key tries again.
    if (!program->name) return nullptr;
    GLuint p = program->name;
    auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
    program->worldView = loc("u_worldView");
    program->projection = loc("u_projection");
    program->viewport = loc("u_viewport");
    program->texMatrix = loc("u_texMatrix");
    program->matDiffuse = loc("u_matDiffuse");
    program->matAmbient = loc("u_matAmbient");
    program->matEmissive = loc("u_matEmissive");
    program->ambient = loc("u_ambient");
    program->lightDiffuse = loc("u_lightDiffuse");
    program->lightAmbient = loc("u_lightAmbient");
    program->lightDir = loc("u_lightDirView");
    program->lightOn = loc("u_lightOn");
    program->fogRange = loc("u_fogRange");
    program->fogColor = loc("u_fogColor");
    program->tfactor = loc("u_tfactor");
    program->alphaRef = loc("u_alphaRef");
    // A program keeps its uniform values, so u_tex0 and u_tex1 are fixed to units 0 and 1 once, at
    // link time.
    glUseProgram(p);
    glUniform1i(loc("u_tex0"), 0);
    glUniform1i(loc("u_tex1"), 1);
    Program* raw = program.get();
    m_programs.emplace(key, std::move(program));
    return raw;
}

void CGfxGlDevice::SetFixedFunctionUniforms(Program* p) {
    const GfxState& s = State();
    // With row vectors, world then view gives the world-view product. Matrices go to GL
    // untransposed, as the shaders expect.
    Matrix worldView = s.world * s.view;
    glUniformMatrix4fv(p->worldView, 1, GL_FALSE, &worldView.m[0][0]);
    glUniformMatrix4fv(p->projection, 1, GL_FALSE, &s.projection.m[0][0]);
    glUniform4f(p->viewport, static_cast<float>(s.viewport.x), static_cast<float>(s.viewport.y),
                static_cast<float>(s.viewport.width), static_cast<float>(s.viewport.height));
    // Two matrices are sent starting at s.texture[0], one per texture stage.
    glUniformMatrix4fv(p->texMatrix, 2, GL_FALSE, &s.texture[0].m[0][0]);
    auto colour = [](GLint l, const ColorValue& c) { glUniform4f(l, c.r, c.g, c.b, c.a); };
    colour(p->matDiffuse, s.material.diffuse);
    colour(p->matAmbient, s.material.ambient);
    colour(p->matEmissive, s.material.emissive);
    colour(p->ambient, ColorFromArgb(s.render[RS_AMBIENT]));
    colour(p->lightDiffuse, s.light.diffuse);
    colour(p->lightAmbient, s.light.ambient);
    // The light direction is taken into view space with the view matrix and normalised, to match
    // vertices transformed by worldView.
    Vec3 dir = Vec3Normalize(Vec3TransformNormal(s.light.direction, s.view));
    glUniform3f(p->lightDir, dir.x, dir.y, dir.z);
    // These programs light only a directional light; any other light type turns lighting off.
    glUniform1i(p->lightOn, s.lightEnabled && s.light.type == LIGHT_DIRECTIONAL ? 1 : 0);
    // Fog start and end are float bits in the render state.
    glUniform2f(p->fogRange, BitsFloat(s.render[RS_FOGSTART]), BitsFloat(s.render[RS_FOGEND]));
    colour(p->fogColor, ColorFromArgb(s.render[RS_FOGCOLOR]));
    colour(p->tfactor, ColorFromArgb(s.render[RS_TEXTUREFACTOR]));
    // The alpha reference is the low byte, sent as a value in 0..255.
    glUniform1f(p->alphaRef, static_cast<float>(s.render[RS_ALPHAREF] & 0xFF));
}

// Links one program per pass of each technique. Each source gets the GLSL version line, and vertex
// shaders also get ToClip. ToClip flips y and maps Direct3D clip z from 0..w to -w..w: z = 0
// becomes -w and z = w stays w.
GfxResult CGfxGlDevice::PrepareEffect(CGfxEffect* effect, std::string* errors) {
    // Any held batch is sent before this changes GL state.
    FlushBatch();
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    const GfxEffectDescription& d = effect->Description();
    auto native = std::make_unique<CGlEffectNative>(m_garbage);
    static const char* const kVertexPrelude =
        "#version 330 core\n"
        "vec4 ToClip(vec4 c) { return vec4(c.x, -c.y, c.z * 2.0 - c.w, c.w); }\n";
    for (const auto& technique : d.techniques) {
        native->programs.emplace_back();
        for (const auto& pass : technique.passes) {
            std::string log;
            CGlEffectNative::PassProgram program;
            program.name = GlLinkProgram(kVertexPrelude + d.shaders[pass.vertexShader].source,
                                         "#version 330 core\n" + d.shaders[pass.fragmentShader].source, &log);
            if (program.name) ++m_made.programs;
            // On a failed link, the programs linked so far are still handed to the effect, so
            // their names reach the garbage list when it dies. errors gets the technique and pass
            // names and the linker's log.
            if (!program.name) {
                if (errors) *errors = technique.name + "/" + pass.name + ": " + log;
                effect->SetNative(std::move(native));
                return GFXERR_INVALIDDATA;
            }
            // Locations follow the parameter order, so SendEffectParameters can look one up by the
            // parameter's position.
            for (const auto& parameter : d.parameters)
                program.locations.push_back(glGetUniformLocation(program.name, parameter.name.c_str()));
            program.stages[0] = glGetUniformLocation(program.name, "u_stage0");
            program.stages[1] = glGetUniformLocation(program.name, "u_stage1");
            native->programs.back().push_back(std::move(program));
        }
    }
    effect->SetNative(std::move(native));
    return GFX_OK;
}

GfxResult CGfxGlDevice::BeginEffectPass(CGfxEffect* effect, uint32_t technique, uint32_t pass) {
    // A held batch was set up for the fixed-function path, so it is sent before the effect takes
    // over.
    FlushBatch();
    auto* native = OwnNative<CGlEffectNative>(effect, m_garbage.get());
    // Only programs from this device's PrepareEffect are accepted.
    if (!native || technique >= native->programs.size() || pass >= native->programs[technique].size())
        return GFXERR_INVALIDCALL;
    // Held while the pass runs, so that a release inside it leaves nothing dangling.
    effect->AddDeviceRef();
    if (m_effect) m_effect->ReleaseDeviceRef();
    m_effect = effect;
    // A nonzero m_effectProgram routes DoDraw to the effect and keeps draws out of batches.
    m_effectProgram = native->programs[technique][pass].name;
    return GFX_OK;
}

// The argument is not consulted; whatever effect the device holds is released.
void CGfxGlDevice::EndEffectPass(CGfxEffect*) {
    FlushBatch();
    if (m_effect) m_effect->ReleaseDeviceRef();
    m_effect = nullptr;
    m_effectProgram = 0;
}

// Sends every parameter the pass's program uses, then binds the device's stage textures for
// u_stage0 and u_stage1. Only parameters that have a location take a texture unit.
void CGfxGlDevice::SendEffectParameters() {
    auto* native = dynamic_cast<CGlEffectNative*>(m_effect->GetNative());
    const auto& program = native->programs[m_effect->TechniqueIndex()][m_effect->CurrentPass()];
    const auto& parameters = m_effect->Description().parameters;
    uint32_t unit = 0;
    for (size_t i = 0; i < parameters.size(); ++i) {
        GLint location = program.locations[i];
        const GfxEffectParameter& p = parameters[i];
        if (location < 0) continue;
        GLsizei n = static_cast<GLsizei>(p.elements);
        switch (p.type) {
            case EPT_FLOAT:
                glUniform1fv(location, n, p.values.data());
                break;
            case EPT_VECTOR:
                glUniform4fv(location, n, p.values.data());
                break;
            case EPT_MATRIX:
                glUniformMatrix4fv(location, n, GL_FALSE, p.values.data());
                break;
            case EPT_BOOL:
            case EPT_INT: {
                // Bools and ints are stored as floats; glUniform1iv needs integers, so they are
                // converted here (1.0 becomes 1).
                std::vector<GLint> ints(p.values.begin(), p.values.end());
                glUniform1iv(location, n, ints.data());
                break;
            }
            case EPT_TEXTURE:
                // Texture parameters take units in their order; the first two use samplers 0 and 1.
                if (unit < 2) {
                    if (m_samplerDirty[unit]) ApplySampler(unit);
                    glBindSampler(unit, m_samplers[unit]);
                } else {
                    glBindSampler(unit, 0);
                }
                BindTextureUnit(unit, p.texture);
                glUniform1i(location, static_cast<GLint>(unit));
                ++unit;
                break;
            default:
                break;
        }
    }
    // Device stages read through u_stage0 / u_stage1, on the units after the parameters'.
    for (uint32_t stage = 0; stage < 2; ++stage) {
        // For example, with one used texture parameter and both stages read, the parameter takes
        // unit 0 and the stages take units 1 and 2. Each stage is still filtered by its own
        // sampler object.
        if (program.stages[stage] < 0) continue;
        if (m_samplerDirty[stage]) ApplySampler(stage);
        glBindSampler(unit, m_samplers[stage]);
        BindTextureUnit(unit, GetTexture(stage));
        glUniform1i(program.stages[stage], static_cast<GLint>(unit));
        ++unit;
    }
}

// Binds on the given unit, then returns to unit 0, where TextureName's uploads bind. A null
// texture binds the white one.
void CGfxGlDevice::BindTextureUnit(uint32_t unit, CGfxTexture* texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture ? TextureName(texture) : m_white);
    glActiveTexture(GL_TEXTURE0);
}

namespace {

// Compatibility test for batching. The state arrays compare by value; matrices, material, light
// and viewport compare bytewise, so any bit-level difference starts a new batch.
bool SameState(const GfxState& a, const GfxState& b) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    return a.render == b.render && a.stage == b.stage && a.sampler == b.sampler && a.fvf == b.fvf &&
           a.lightEnabled == b.lightEnabled && same(a.world, b.world) && same(a.view, b.view) &&
           same(a.projection, b.projection) && same(a.texture, b.texture) && same(a.material, b.material) &&
           same(a.light, b.light) && same(a.viewport, b.viewport);
}

// At most 65536 vertices per batch, or 21845 whole triangles.
constexpr uint32_t kMaxBatchVertices = 1u << 16;

}  // namespace

// Only non-indexed triangle draws from the caller's memory can be held, with no effect and an FVF
// layout. A single draw larger than the batch limit goes straight to GL.
bool CGfxGlDevice::Batchable(const GfxDrawCall& call) const {
    return call.vertices && !call.indexed && !m_effectProgram && !GetVertexDeclaration() &&
           (call.type == PT_TRIANGLELIST || call.type == PT_TRIANGLEFAN || call.type == PT_TRIANGLESTRIP) &&
           static_cast<uint64_t>(call.primitiveCount) * 3 <= kMaxBatchVertices;
}

bool CGfxGlDevice::JoinsBatch(const GfxDrawCall& call) const {
    // A draw joins only if it matches the open batch's stride, fits in the remaining room, and
    // targets the same colour and depth surfaces.
    if (!m_batch.open || call.stride != m_batch.stride ||
        m_batch.vertexCount + static_cast<uint64_t>(call.primitiveCount) * 3 > kMaxBatchVertices ||
        RenderTarget() != m_batch.target || DepthSurface() != m_batch.depth)
        return false;
    // A texture written since the batch began has not gone up yet: the batch
    // draws what GL holds, and the new draw waits for the new pixels.
    for (uint32_t unit = 0; unit < 2; ++unit) {
        CGfxTexture* t = GetTexture(unit);
        if (t != m_batch.textures[unit] || (t && t->GetVersion() != m_batch.versions[unit])) return false;
    }
    return SameState(State(), m_batch.state);
}

// The first draw of a batch fixes its stride, state, target and depth. Its textures get a device
// reference so they stay alive until the batch is sent or dropped, and their versions are kept for
// JoinsBatch.
void CGfxGlDevice::OpenBatch(const GfxDrawCall& call) {
    m_batch.open = true;
    m_batch.stride = call.stride;
    m_batch.vertexCount = 0;
    m_batch.vertices.clear();
    m_batch.state = State();
    m_batch.target = RenderTarget();
    m_batch.depth = DepthSurface();
    for (uint32_t unit = 0; unit < 2; ++unit) {
        CGfxTexture* t = GetTexture(unit);
        if (t) t->AddDeviceRef();
        m_batch.textures[unit] = t;
        m_batch.versions[unit] = t ? t->GetVersion() : 0;
    }
}

// Expands every primitive into three copied vertices, so fans and strips become part of one
// triangle list. A strip's odd triangles swap their first two vertices to keep the winding: strip
// triangle 1 uses 2, 1, 3. Fan triangle 1 uses 0, 2, 3.
void CGfxGlDevice::AppendTriangles(const GfxDrawCall& call) {
    const auto* v = static_cast<const uint8_t*>(call.vertices);
    const size_t stride = call.stride;
    auto put = [&](uint32_t i) {
        m_batch.vertices.insert(m_batch.vertices.end(), v + i * stride, v + (i + 1) * stride);
    };
    for (uint32_t p = 0; p < call.primitiveCount; ++p) {
        // The triangles as the primitive type makes them, each with its last vertex last.
        if (call.type == PT_TRIANGLELIST) {
            put(3 * p), put(3 * p + 1), put(3 * p + 2);
        } else if (call.type == PT_TRIANGLEFAN) {
            put(0), put(p + 1), put(p + 2);
        } else if (p % 2 == 0) {
            put(p), put(p + 1), put(p + 2);
        } else {
            put(p + 1), put(p), put(p + 2);
        }
    }
    m_batch.vertexCount += call.primitiveCount * 3;
}

// Discards a batch without drawing it and releases its texture references.
void CGfxGlDevice::DropBatch() {
    for (CGfxTexture*& t : m_batch.textures) {
        if (t) t->ReleaseDeviceRef();
        t = nullptr;
    }
    m_batch.open = false;
    m_batch.vertices.clear();
    m_batch.vertexCount = 0;
}

// Draws the whole batch with one glDrawArrays from the stream buffer. The attribute layout,
// program, uniforms and textures are still those set in GL by the DoDraw that opened the batch.
// The batch is dropped whether or not the draw could be made.
GfxResult CGfxGlDevice::FlushBatch() {
    if (!m_batch.open) return GFX_OK;
    GfxResult result = GFXERR_DRIVERINTERNALERROR;
    // GL holds the batch's state: every call that changes GL comes here first.
    if (m_context->MakeCurrent()) {
        glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_batch.vertices.size()), m_batch.vertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_batch.vertexCount));
        ++m_glDraws;
        result = glGetError() == GL_NO_ERROR ? GFX_OK : GFXERR_DRIVERINTERNALERROR;
    }
    DropBatch();
    return result;
}

// Every draw first tries to join the open batch. Otherwise it sends the held batch, brings GL up
// to date (target, render state, vertex layout, program), and then either opens a new batch or
// draws at once.
GfxResult CGfxGlDevice::DoDraw(const GfxDrawCall& call) {
    const bool batchable = Batchable(call);
    if (batchable && JoinsBatch(call)) {
        AppendTriangles(call);
        return GFX_OK;
    }
    // A held batch that fails reports it here, at the next call that reaches GL.
    const GfxResult flushed = FlushBatch();
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    if (!BindTarget()) return GFXERR_INVALIDCALL;
    // A RenderState notice only sets a flag. State goes to GL only if it differs from what was
    // last applied, so a state set and put back between two draws costs nothing.
    if (m_renderStateChanged) {
        m_renderStateChanged = false;
        if (!m_renderApplied || State().render != m_appliedRender) m_stateDirty = m_uniformsDirty = true;
    }
    if (m_stateDirty) ApplyRenderState();
    // Any draw with depth writes on clears the depth surface's clean mark.
    NoteDepthDrawn();

    // The FVF's elements are rebuilt only when the FVF changes; an FVF that cannot be described
    // fails the draw.
    if (!GetVertexDeclaration() && State().fvf != m_elementsFvf) {
        if (!DeclarationFromFvf(State().fvf, &m_fvfElements)) return GFXERR_INVALIDCALL;
        m_elementsFvf = State().fvf;
    }
    const std::vector<GfxVertexElement>& elements =
        GetVertexDeclaration() ? GetVertexDeclaration()->Elements() : m_fvfElements;

    // Vertex data: the bound stream, or the caller's memory copied into the streaming buffer.
    uint32_t stride = call.vertices ? call.stride : StreamStride();
    uintptr_t base = 0;
    if (call.vertices) {
        // Caller vertices are copied from the start of their memory. An indexed draw needs
        // minIndex + numVertices of them, e.g. 15 vertices for minIndex 10 and 5 vertices.
        uint64_t count = call.indexed ? static_cast<uint64_t>(call.minIndex) + call.numVertices
                                      : static_cast<uint64_t>(call.vertexCount);
        glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
        // A batch's vertices go up when it is sent.
        if (!batchable) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * stride), nullptr, GL_STREAM_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * stride), call.vertices);
        }
    } else {
        // A bound stream is used in place, with attributes starting at StreamOffset within it.
        BufferName(Stream(), false);
        base = StreamOffset();
    }
    // All 14 attribute locations are disabled first, so none left from an earlier draw stays
    // active. Where the layout has no colours, diffuse reads as opaque white and specular as zero.
    for (GLuint i = 0; i < 14; ++i) glDisableVertexAttribArray(i);
    glVertexAttrib4f(2, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 0.0f);
    for (const auto& e : elements) {
        if (e.stream != 0 || e.type == DECLTYPE_UNUSED) continue;
        GLuint location;
        switch (e.usage) {
            case DECLUSAGE_POSITION:
            case DECLUSAGE_POSITIONT:
                location = 0;
                break;
            case DECLUSAGE_NORMAL:
                location = 1;
                break;
            case DECLUSAGE_COLOR:
                location = e.usageIndex == 0 ? 2 : 3;
                break;
            case DECLUSAGE_TEXCOORD:
                // Only texture sets 0..7 have locations, 4..11.
                if (e.usageIndex > 7) continue;
                location = 4u + e.usageIndex;
                break;
            case DECLUSAGE_BLENDWEIGHT:
                location = 12;
                break;
            case DECLUSAGE_BLENDINDICES:
                location = 13;
                break;
            default:
                continue;
        }
        const void* pointer = reinterpret_cast<const void*>(base + e.offset);
        glEnableVertexAttribArray(location);
        // D3DCOLOR is read as four normalised bytes in BGRA order, giving the shader red, green,
        // blue and alpha from an ARGB word. Float types give e.type + 1 components.
        if (e.type == DECLTYPE_D3DCOLOR)
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), pointer);
        else if (e.type == DECLTYPE_UBYTE4)
            glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, static_cast<GLsizei>(stride), pointer);
        else if (e.type <= DECLTYPE_FLOAT4)
            glVertexAttribPointer(location, e.type + 1, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), pointer);
    }

    if (m_effectProgram) {
        glUseProgram(m_effectProgram);
        SendEffectParameters();
    } else {
        Program* program = FixedFunctionProgram(elements);
        if (!program) return GFXERR_DRIVERINTERNALERROR;
        glUseProgram(program->name);
        // Uniforms stay with their program; they are sent again only after a change.
        if (program != m_uniformProgram || m_uniformsDirty) {
            SetFixedFunctionUniforms(program);
            m_uniformProgram = program;
            m_uniformsDirty = false;
        }
        // Both fixed-function units are bound on every GL draw, each with its sampler object.
        for (uint32_t unit = 0; unit < 2; ++unit) {
            if (m_samplerDirty[unit]) ApplySampler(unit);
            glBindSampler(unit, m_samplers[unit]);
            BindTextureUnit(unit, GetTexture(unit));
        }
    }

    if (batchable) {
        // A GL error during setup fails the draw before it is held.
        if (glGetError() != GL_NO_ERROR) return GFXERR_DRIVERINTERNALERROR;
        // GL is set up for this draw; it waits for the draws that may join it.
        OpenBatch(call);
        AppendTriangles(call);
        return flushed;
    }
    ++m_glDraws;
    GLenum mode = GlPrimitive(call.type);
    if (!call.indexed) {
        // Caller vertices were uploaded at offset 0, so the draw starts there; a bound stream
        // starts at startVertex.
        glDrawArrays(mode, call.vertices ? 0 : static_cast<GLint>(call.startVertex),
                     static_cast<GLsizei>(call.vertexCount));
    } else {
        // For indexed draws, vertexCount carries the index count. Caller indices are copied into
        // the stream index buffer. A bound index buffer starts at startIndex times the index size,
        // so startIndex 6 with 16-bit indices is byte 12.
        GLenum type = call.indexFormat == FMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
        uint32_t indexBytes = call.indexFormat == FMT_INDEX32 ? 4 : 2;
        uintptr_t offset = 0;
        if (call.indices) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(call.vertexCount) * indexBytes, call.indices,
                         GL_STREAM_DRAW);
        } else {
            BufferName(Indices(), true);
            offset = static_cast<uintptr_t>(call.startIndex) * indexBytes;
        }
        glDrawElementsBaseVertex(mode, static_cast<GLsizei>(call.vertexCount), type,
                                 reinterpret_cast<const void*>(offset), call.baseVertex);
    }
    // The draw's success still passes on an earlier batch's failure.
    return glGetError() == GL_NO_ERROR ? flushed : GFXERR_DRIVERINTERNALERROR;
}

GfxResult CGfxGlDevice::DoClear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                                uint32_t stencil) {
    const GfxResult flushed = FlushBatch();
    if (GfxFailed(flushed)) return flushed;
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    if (!BindTarget()) return GFXERR_INVALIDCALL;
    // Drops depth and stencil clears the surface already holds; if nothing is left, the call ends
    // here.
    flags = SkipCleanDepth(flags, z, stencil);
    if (!(flags & (CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL))) return GFX_OK;
    ColorValue c = ColorFromArgb(color);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(z);
    glClearStencil(static_cast<GLint>(stencil));
    // The masks are opened fully so the clear reaches every channel. Setting m_stateDirty later
    // makes the next draw send its own masks again.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFFu);
    // This device draws with no stencil test: the stencil bits are never
    // read. A depth clear takes them along, so that the driver fills whole
    // depth-stencil words instead of keeping the stencil part of each.
    const CGfxSurface* depth = UsableDepth();
    const bool withStencil = depth && depth->GetFormat() != FMT_D16;
    GLbitfield mask = ((flags & CLEAR_TARGET) ? GL_COLOR_BUFFER_BIT : 0) |
                      ((flags & CLEAR_ZBUFFER) ? GL_DEPTH_BUFFER_BIT : 0) |
                      ((flags & CLEAR_STENCIL) || ((flags & CLEAR_ZBUFFER) && withStencil) ? GL_STENCIL_BUFFER_BIT : 0);
    // Counts clears that actually write depth, after the clean-depth skip.
    if (mask & GL_DEPTH_BUFFER_BIT) ++m_depthClears;
    // A clear covers the viewport, or the given rectangles inside it.
    const Viewport& vp = State().viewport;
    glEnable(GL_SCISSOR_TEST);
    // Each rectangle is cut to the viewport and skipped when empty. With a viewport 800 wide at x
    // 0, a rectangle from 700 to 900 clears 700..800. 64-bit arithmetic keeps x + width from
    // wrapping.
    auto clearRect = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        l = std::max<int64_t>(l, vp.x);
        t = std::max<int64_t>(t, vp.y);
        r = std::min<int64_t>(r, static_cast<int64_t>(vp.x) + vp.width);
        b = std::min<int64_t>(b, static_cast<int64_t>(vp.y) + vp.height);
        if (r <= l || b <= t) return;
        glScissor(static_cast<GLint>(l), static_cast<GLint>(t), static_cast<GLsizei>(r - l),
                  static_cast<GLsizei>(b - t));
        glClear(mask);
    };
    // With no rectangles, the whole viewport is cleared.
    if (count == 0)
        clearRect(vp.x, vp.y, static_cast<int64_t>(vp.x) + vp.width, static_cast<int64_t>(vp.y) + vp.height);
    for (uint32_t i = 0; i < count; ++i) clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    glDisable(GL_SCISSOR_TEST);
    m_stateDirty = true;
    NoteDepthCleared(count, rects, flags, z, stencil);
    return glGetError() == GL_NO_ERROR ? GFX_OK : GFXERR_DRIVERINTERNALERROR;
}

// A frame's depth is often cleared twice with nothing drawn between: at the
// frame's start and by a pass into a texture that keeps the presentation's
// depth surface. On a renderer on the processor each clear writes every
// value of the surface, as costly as a full-screen draw.
uint32_t CGfxGlDevice::SkipCleanDepth(uint32_t flags, float z, uint32_t stencil) const {
    // A clear is dropped only if the surface was marked clean in the current epoch with the same
    // z. A stencil clear also needs the same stencil value. Colour bits always stay.
    CGfxSurface* depth = UsableDepth();
    const auto* native = depth ? OwnNative<CGlNative>(depth, m_garbage.get()) : nullptr;
    if (!native || native->cleanEpoch != m_depthEpoch || native->cleanZ != z) return flags;
    if ((flags & CLEAR_STENCIL) && native->cleanStencil != stencil) return flags;
    return flags & ~static_cast<uint32_t>(CLEAR_ZBUFFER | CLEAR_STENCIL);
}

// Marks the usable depth surface clean when a depth clear covered all of it, and not clean
// otherwise.
void CGfxGlDevice::NoteDepthCleared(uint32_t count, const GfxRect* rects, uint32_t flags, float z, uint32_t stencil) {
    if (!(flags & (CLEAR_ZBUFFER | CLEAR_STENCIL))) return;
    CGfxSurface* depth = UsableDepth();
    auto* native = depth ? OwnNative<CGlNative>(depth, m_garbage.get()) : nullptr;
    if (!native) return;
    // Known only when both parts were written over the whole surface (the
    // depth clear takes the stencil along, see DoClear). A clear reaches as
    // far as the viewport and the colour target.
    const Viewport& vp = State().viewport;
    const CGfxSurface* colour = RenderTarget();
    // Coverage is tested after cutting to the viewport and colour target. A 1024 x 768 depth
    // surface under a full 1024 x 768 viewport and target with no rectangles counts as whole; a
    // viewport of 1024 x 700 does not.
    auto covers = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        l = std::max<int64_t>(l, vp.x);
        t = std::max<int64_t>(t, vp.y);
        r = std::min<int64_t>({r, static_cast<int64_t>(vp.x) + vp.width, static_cast<int64_t>(colour->GetWidth())});
        b = std::min<int64_t>({b, static_cast<int64_t>(vp.y) + vp.height, static_cast<int64_t>(colour->GetHeight())});
        return l <= 0 && t <= 0 && r >= static_cast<int64_t>(depth->GetWidth()) &&
               b >= static_cast<int64_t>(depth->GetHeight());
    };
    bool whole = false;
    if (flags & CLEAR_ZBUFFER) {
        if (count == 0)
            whole = covers(vp.x, vp.y, static_cast<int64_t>(vp.x) + vp.width, static_cast<int64_t>(vp.y) + vp.height);
        for (uint32_t i = 0; i < count && !whole; ++i)
            whole = covers(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    // A stencil-only clear or a partial depth clear leaves the surface not clean. z and stencil
    // are recorded either way.
    native->cleanEpoch = whole ? m_depthEpoch : 0;
    native->cleanZ = z;
    native->cleanStencil = stencil;
}

void CGfxGlDevice::NoteDepthDrawn() {
    // GL writes depth only where its test is on; this device never writes stencil.
    const auto& r = State().render;
    if (!r[RS_ZENABLE] || !r[RS_ZWRITEENABLE]) return;
    CGfxSurface* depth = UsableDepth();
    if (auto* native = depth ? OwnNative<CGlNative>(depth, m_garbage.get()) : nullptr) native->cleanEpoch = 0;
}

GfxResult CGfxGlDevice::DoPresent() {
    // A batch sent at the scene's end that failed is told here.
    GfxResult flushed = FlushBatch();
    // A failed flush from the scene's end, kept in m_sceneError, is reported here and then
    // cleared.
    if (GfxFailed(m_sceneError)) flushed = m_sceneError;
    m_sceneError = GFX_OK;
    if (GfxFailed(flushed)) return flushed;
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    if (m_context->HasWindow()) {
        uint32_t w = 0, h = 0;
        m_context->DrawableSize(&w, &h);
        // The back buffer is attached alone to the read framebuffer, which the window is filled
        // from.
        AttachToFramebuffer(m_readFbo, BackBuffer(), nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        const bool sameSize = w == m_params.backBufferWidth && h == m_params.backBufferHeight;
        // A renderer on the processor would show the frame through one more
        // full-screen draw; the frame's rows read into the window's image
        // cost far less. The back buffer's rows are stored top row first, as
        // the window wants them.
        uint32_t rowBytes = 0;
        if (uint8_t* pixels = sameSize ? m_context->FramePixels(w, h, &rowBytes) : nullptr) {
            // GL_PACK_ROW_LENGTH is in pixels, so the window's row pitch in bytes is divided by 4;
            // window rows may be longer than w pixels.
            glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(rowBytes / 4));
            glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, pixels);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            // If the read or the display fails, the frame falls back to the blit and swap below.
            if (glGetError() == GL_NO_ERROR && m_context->ShowFramePixels()) return GFX_OK;
        }
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Stored top row first; the window wants the bottom row first. Pixel
        // for pixel, nearest and linear filtering give the same picture, and
        // nearest is the cheaper copy for a software renderer.
        glBlitFramebuffer(0, 0, static_cast<GLint>(m_params.backBufferWidth),
                          static_cast<GLint>(m_params.backBufferHeight), 0, static_cast<GLint>(h),
                          static_cast<GLint>(w), 0, GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        // The blit writes destination rows from h down to 0, which does the flip, and stretches
        // with linear filtering when the sizes differ.
        m_context->SwapBuffers();
    } else {
        // Without a window, glFlush only pushes the queued commands to GL.
        glFlush();
    }
    return GFX_OK;
}

GfxResult CGfxGlDevice::DoReset(GfxPresentParameters& p) {
    DropBatch();  // drawn for a frame that was lost
    if (!m_context->MakeCurrent()) return GFXERR_DEVICELOST;
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        // Zero sizes follow the drawable, and keep the current size if the drawable also reports
        // zero.
        m_context->DrawableSize(&p.backBufferWidth, &p.backBufferHeight);
        if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
            p.backBufferWidth = m_params.backBufferWidth;
            p.backBufferHeight = m_params.backBufferHeight;
        }
    }
    m_context->SetSwapInterval(p.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // The cached attachments are forgotten, so the next draw attaches afresh.
    m_attachedColour = m_attachedDepth = 0;
    // Advancing the epoch means no depth surface counts as clean after a reset.
    ++m_depthEpoch;
    // Reset sets every state back without notices: everything goes to GL again.
    m_stateDirty = m_samplerDirty[0] = m_samplerDirty[1] = m_uniformsDirty = true;
    // Sampler parameters are sent again even if they match what was last applied.
    m_samplerApplied[0] = m_samplerApplied[1] = false;
    return GFX_OK;
}

GfxResult CGfxGlDevice::DoStretchRect(CGfxSurface* source, const GfxRect& from, CGfxSurface* dest, const GfxRect& to,
                                      uint32_t filter) {
    const GfxResult flushed = FlushBatch();
    if (GfxFailed(flushed)) return flushed;
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    // Both kinds of surface keep their top row first: the rectangles need no flip.
    const bool attached =
        AttachToFramebuffer(m_readFbo, source, nullptr) && AttachToFramebuffer(m_copyFbo, dest, nullptr);
    // The rectangles go to the blit as given; the source is read through m_readFbo and written
    // through m_copyFbo.
    if (attached) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFbo);
        // The scissor and the colour mask would cut the copy; the next draw sets them again.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                          GL_COLOR_BUFFER_BIT, filter == TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        m_stateDirty = true;
    }
    // m_fbo is bound again for reading and drawing, as BindTarget's cache expects, whether or not
    // the copy happened.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    if (!attached) return GFXERR_INVALIDCALL;
    return glGetError() == GL_NO_ERROR ? GFX_OK : GFXERR_DRIVERINTERNALERROR;
}

// Reads a whole colour surface into one 32-bit word per pixel, in the byte order given. With order
// 0 it uses the implementation's preferred order: GL_RGBA if that is reported with unsigned bytes,
// GL_BGRA otherwise. rgbaBytes tells which order was used.
GfxResult CGfxGlDevice::ReadColour(CGfxSurface* surface, std::vector<uint32_t>* words, uint32_t order,
                                   bool* rgbaBytes) {
    if (!surface || !words || surface->GetKind() == CGfxSurface::DEPTH_STENCIL) return GFXERR_INVALIDCALL;
    const GfxResult flushed = FlushBatch();
    if (GfxFailed(flushed)) return flushed;
    if (!m_context->MakeCurrent()) return GFXERR_DRIVERINTERNALERROR;
    CollectGarbage();
    if (!AttachToFramebuffer(m_readFbo, surface, nullptr)) return GFXERR_INVALIDCALL;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFbo);
    if (order == 0) {
        // The order the driver keeps the surface in reads back as a plain copy.
        GLint format = 0, type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        order = format == GL_RGBA && type == GL_UNSIGNED_BYTE ? GL_RGBA : GL_BGRA;
    }
    *rgbaBytes = order == GL_RGBA;
    // Every word is written by the read: a buffer kept from the last read is not cleared first.
    words->resize(static_cast<size_t>(surface->GetWidth()) * surface->GetHeight());
    glReadPixels(0, 0, static_cast<GLsizei>(surface->GetWidth()), static_cast<GLsizei>(surface->GetHeight()), order,
                 GL_UNSIGNED_BYTE, words->data());
    // m_fbo is bound again so the next draw finds the framebuffer BindTarget expects.
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    return glGetError() == GL_NO_ERROR ? GFX_OK : GFXERR_DRIVERINTERNALERROR;
}

GfxResult CGfxGlDevice::ReadSurface(CGfxSurface* surface, std::vector<uint32_t>* argb) {
    bool rgbaBytes = false;
    const GfxResult r = ReadColour(surface, argb, GL_BGRA, &rgbaBytes);
    if (GfxFailed(r)) return r;
    // The alpha byte of an X8R8G8B8 surface holds whatever GL stored there; it is forced to 0xFF
    // so callers get opaque pixels.
    if (surface->GetFormat() == FMT_X8R8G8B8)
        for (auto& v : *argb) v |= 0xFF000000u;
    return GFX_OK;
}

GfxResult CGfxGlDevice::ReadSurfaceAsKept(CGfxSurface* surface, std::vector<uint32_t>* words, bool* rgbaBytes) {
    // rgbaBytes is required because ReadColour always writes it.
    if (!rgbaBytes) return GFXERR_INVALIDCALL;
    return ReadColour(surface, words, 0, rgbaBytes);
}

}  // namespace platform
