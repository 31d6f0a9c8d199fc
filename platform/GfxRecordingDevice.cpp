// Logging of the recording device.
#include "platform/GfxRecordingDevice.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/GfxEffect.h"
#include "platform/GfxFormatInfo.h"
#include "platform/PixelCodec.h"

namespace platform {

// Takes the parameters by value and replaces both dimensions when either one is zero, so 800 x 0
// becomes 1024 x 768, not 800 x 768. It runs in the base-class initialiser, so m_params already
// holds the final size when the constructor body sizes m_backPixels.
static GfxPresentParameters WithSize(GfxPresentParameters p) {
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0) {
        p.backBufferWidth = 1024;
        p.backBufferHeight = 768;
    }
    return p;
}

namespace {
// The version of a texture this device last counted as sent.
struct SentMark : CGfxNative {
    // Serial of the device that made this mark. When a different device sends the texture, it
    // replaces the mark, so a device never mistakes another device's upload for its own.
    uint64_t device = 0;
    // Texture version at the last counted send. A freshly made mark holds 0, which SendTexture
    // takes as "send every level whole".
    uint32_t version = 0;
};

// Pre-increments a process-wide atomic counter, so the first device gets 1 and no device ever gets
// 0. Devices made on different threads still get distinct serials.
uint64_t NextDeviceSerial() {
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}
}  // namespace

CGfxRecordingDevice::CGfxRecordingDevice(const GfxPresentParameters& params)
    : CGfxDevice(WithSize(params)), m_serial(NextDeviceSerial()) {
    Initialise();
    // One ARGB word per back-buffer pixel, all opaque black; at the default size that is 1024 *
    // 768 = 786432 words.
    m_backPixels.assign(static_cast<size_t>(m_params.backBufferWidth) * m_params.backBufferHeight, 0xFF000000u);
}

// A line counts when its first prefix.size() characters equal prefix. An empty prefix therefore
// counts every line, and Count("Reset") counts both "Reset 800x600" and "Reset failed".
size_t CGfxRecordingDevice::Count(const std::string& prefix) const {
    return static_cast<size_t>(std::count_if(m_log.begin(), m_log.end(), [&](const std::string& line) {
        return line.compare(0, prefix.size(), prefix) == 0;
    }));
}

GfxResult CGfxRecordingDevice::DoPresent() {
    // The present is counted before the logging check, so PresentCount stays right with logging
    // off.
    ++m_presents;
    if (m_logging) Add("Present");
    return GFX_OK;
}

GfxResult CGfxRecordingDevice::DoClear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                                       uint32_t stencil) {
    if (m_logging)
        Add("Clear " + std::to_string(flags) + " " + std::to_string(color) + " " + std::to_string(z) + " " +
            std::to_string(stencil) + " rects " + std::to_string(count));
    // Only colour clears of the back buffer change pixels; depth and stencil clears, and clears of
    // other targets, are only logged.
    if (!(flags & CLEAR_TARGET) || RenderTarget() != BackBuffer()) return GFX_OK;
    const Viewport& vp = State().viewport;
    uint32_t w = m_params.backBufferWidth, h = m_params.backBufferHeight;
    // Clips each rectangle to the viewport and then to the back buffer, in 64 bits so that vp.x +
    // vp.width cannot wrap. With a 640 x 480 viewport at 0,0 on a 1024 x 768 buffer, the rectangle
    // (-10, -10, 2000, 2000) fills 0..639 x 0..479.
    auto fill = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        l = std::max<int64_t>(l, vp.x);
        t = std::max<int64_t>(t, vp.y);
        r = std::min<int64_t>(r, static_cast<int64_t>(vp.x) + vp.width);
        b = std::min<int64_t>(b, static_cast<int64_t>(vp.y) + vp.height);
        r = std::min<int64_t>(r, w);
        b = std::min<int64_t>(b, h);
        // An empty or inverted rectangle, or one lying wholly outside the clip, leaves b <= t or r
        // <= l, so nothing is written.
        for (int64_t y = t; y < b; ++y)
            for (int64_t x = l; x < r; ++x) m_backPixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = color;
    };
    // A count of zero means the whole back buffer, which is still limited to the viewport.
    if (count == 0) fill(0, 0, w, h);
    for (uint32_t i = 0; i < count; ++i) fill(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    return GFX_OK;
}

GfxResult CGfxRecordingDevice::DoStretchRect(CGfxSurface*, const GfxRect& from, CGfxSurface* dest, const GfxRect& to,
                                             uint32_t filter) {
    if (m_logging)
        Add("StretchRect " + std::to_string(from.left) + " " + std::to_string(from.top) + " " +
            std::to_string(from.right) + " " + std::to_string(from.bottom) + " to " + std::to_string(to.left) + " " +
            std::to_string(to.top) + " " + std::to_string(to.right) + " " + std::to_string(to.bottom) + " filter " +
            std::to_string(filter) + (dest->SameAs(BackBuffer()) ? " back" : ""));
    // Copies no pixels: a stretch into the back buffer leaves m_backPixels as it was.
    return GFX_OK;
}

bool CGfxRecordingDevice::Holds(const CGfxTexture* texture) const {
    // Nothing is ever sent for null textures or render targets, so they count as held.
    if (!texture || texture->IsRenderTarget()) return true;
    const auto* mark = dynamic_cast<const SentMark*>(texture->GetNative());
    return mark && mark->device == m_serial && mark->version == texture->GetVersion();
}

bool CGfxRecordingDevice::SendTexture(CGfxTexture* texture) {
    // A render target is made on the device and drawn into there: nothing goes up.
    if (!texture || texture->IsRenderTarget()) return false;
    auto* mark = dynamic_cast<SentMark*>(texture->GetNative());
    // Already sent by this device at the current version: nothing is counted, and the caller
    // receives false.
    if (mark && mark->device == m_serial && mark->version == texture->GetVersion()) return false;
    // A missing mark, or one left by another device, is replaced by a new one whose version 0
    // forces a whole send below.
    if (!mark || mark->device != m_serial) {
        auto made = std::make_unique<SentMark>();
        mark = made.get();
        mark->device = m_serial;
        texture->SetNative(std::move(made));
    }
    // As a GL device sends: a whole texture the first time, then of an
    // uncompressed one only what was written since.
    const bool whole = mark->version == 0 || IsBlockFormat(texture->GetFormat());
    mark->version = texture->GetVersion();
    // TakeDirtyRect requires the texture's mutex, and this keeps LockRect/UnlockRect on other
    // threads from changing the dirty rectangles mid-loop.
    std::lock_guard<std::mutex> lock(texture->DataMutex());
    for (uint32_t l = 0; l < texture->GetLevelCount(); ++l) {
        GfxRect r{0, 0, static_cast<int32_t>(texture->GetLevelWidth(l)), static_cast<int32_t>(texture->GetLevelHeight(l))};
        GfxRect dirty;
        // The dirty rectangle is taken even on a whole send, so it is not sent a second time
        // later. A level with nothing dirty is skipped only on a partial send; for example, after
        // one lock of (0,0,16,16) on level 0, only that level is counted, with 256 texels.
        if (!texture->TakeDirtyRect(l, &dirty) && !whole) continue;
        if (!whole) r = dirty;
        ++m_textureUploads;
        // Summed in 64 bits so that large mip chains sent over many frames cannot overflow the
        // total.
        m_uploadedTexels += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
        if (m_logging)
            Add("TextureUpload level " + std::to_string(l) + " " + std::to_string(r.right - r.left) + " x " +
                std::to_string(r.bottom - r.top));
    }
    // True whenever the version changed, even if a partial send found no dirty level and counted
    // nothing.
    return true;
}

GfxResult CGfxRecordingDevice::DoUploadTexture(CGfxTexture* texture, bool* sent) {
    *sent = SendTexture(texture);
    return GFX_OK;
}

GfxResult CGfxRecordingDevice::BeginEffectPass(CGfxEffect* effect, uint32_t technique, uint32_t pass) {
    // While a pass is on, DoDraw sends the effect's texture parameters instead of stages 0 and 1.
    m_effect = effect;
    return CGfxDevice::BeginEffectPass(effect, technique, pass);
}

void CGfxRecordingDevice::EndEffectPass(CGfxEffect* effect) {
    m_effect = nullptr;
    CGfxDevice::EndEffectPass(effect);
}

GfxResult CGfxRecordingDevice::DoDraw(const GfxDrawCall& call) {
    ++m_draws;
    // What a draw reads goes up at the latest now: the first two stages (as
    // the GL device's programs read) or the pass's texture parameters.
    if (m_effect) {
        for (const GfxEffectParameter& p : m_effect->Description().parameters)
            if (p.type == EPT_TEXTURE) SendTexture(p.texture);
    } else {
        SendTexture(GetTexture(0));
        SendTexture(GetTexture(1));
    }
    // Draw counts and texture sends are done above this return, so benchmarks with logging off
    // still see them.
    if (!m_logging) return GFX_OK;
    std::string line = "Draw " + std::to_string(call.type) + " prims " + std::to_string(call.primitiveCount);
    if (call.indexed) line += " indexed";
    // A non-null vertices pointer marks a draw from user memory, which brings its own stride;
    // otherwise the stride comes from the bound stream.
    if (call.vertices)
        line += " up stride " + std::to_string(call.stride);
    else
        line += " stream stride " + std::to_string(StreamStride());
    line += " fvf " + std::to_string(State().fvf);
    Add(std::move(line));
    return GFX_OK;
}

GfxResult CGfxRecordingDevice::DoReset(GfxPresentParameters& params) {
    // Each forced failure uses up one of the FailNextResets count; FailNextResets(2) makes two
    // resets fail and the third succeed. A failed reset leaves the back-buffer pixels untouched.
    if (m_failResets) {
        --m_failResets;
        if (m_logging) Add("Reset failed");
        return GFXERR_DEVICELOST;
    }
    if (m_logging)
        Add("Reset " + std::to_string(params.backBufferWidth) + "x" + std::to_string(params.backBufferHeight));
    // Unlike WithSize, each axis falls back on its own: params of 0 x 600 on a 1024 x 768 device
    // give 1024 x 600.
    uint32_t w = params.backBufferWidth ? params.backBufferWidth : m_params.backBufferWidth;
    uint32_t h = params.backBufferHeight ? params.backBufferHeight : m_params.backBufferHeight;
    m_backPixels.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    return GFX_OK;
}

void CGfxRecordingDevice::OnChange(Change change, uint32_t a, uint32_t b) {
    if (!m_logging) return;
    // Indexed by the underlying value of Change, so the names must follow the order of its
    // enumerators; a new Change needs its name at the same position.
    static const char* const kNames[] = {"RenderState", "StageState", "Sampler",      "Texture",      "Transform",
                                         "Material",    "Light",      "Viewport",     "Fvf",          "Declaration",
                                         "Stream",      "Indices",    "RenderTarget", "DepthSurface", "Gamma",
                                         "Scene",       "EffectPass", "EffectCommit", "EffectEnd"};
    std::string line = kNames[static_cast<int>(change)];
    // For these two kinds, a is printed as its high and low 16 bits: a = 0x10006 with b = 2 logs
    // "Sampler 1 6 2".
    if (change == Change::StageState || change == Change::Sampler)
        line += " " + std::to_string(a >> 16) + " " + std::to_string(a & 0xFFFF) + " " + std::to_string(b);
    else
        line += " " + std::to_string(a) + " " + std::to_string(b);
    Add(std::move(line));
}

GfxResult CGfxRecordingDevice::ReadSurface(CGfxSurface* surface, std::vector<uint32_t>* argb) {
    if (!surface || !argb) return GFXERR_INVALIDCALL;
    // The back buffer reads back as the pixels the clears have left, in the same row-major order.
    if (surface->SameAs(BackBuffer())) {
        *argb = m_backPixels;
        return GFX_OK;
    }
    CGfxTexture* t = surface->GetTexture();
    if (!t) return GFXERR_INVALIDCALL;
    if (t->IsRenderTarget()) {
        // Nothing is drawn here: a target reads as opaque black.
        argb->assign(static_cast<size_t>(surface->GetWidth()) * surface->GetHeight(), 0xFF000000u);
        return GFX_OK;
    }
    // Held while UnpackLevel reads the memory copy, so a lock on another thread cannot change it
    // underneath. An unpack that fails reports GFXERR_INVALIDCALL.
    std::lock_guard<std::mutex> lock(t->DataMutex());
    const uint32_t level = surface->GetLevel();
    return UnpackLevel(t->GetFormat(), surface->GetWidth(), surface->GetHeight(), t->LevelData(level),
                       t->LevelSize(level), argb)
               ? GFX_OK
               : GFXERR_INVALIDCALL;
}

}  // namespace platform
