// The device for unit tests: keeps resources in memory, logs every state
// change, clear, copy and draw as a line of text, and draws nothing. Clears
// of the back buffer are kept as pixels so that screenshot code can be
// tested; render targets read as opaque black.
// Tests provoke loss with LoseDevice()/AllowReset() and can make the next
// resets fail.
#pragma once

#include <string>
#include <vector>

#include "platform/GfxDevice.h"

namespace platform {

class CGfxRecordingDevice : public CGfxDevice {
public:
    // A back buffer of 0 x 0 becomes 1024 x 768.
    explicit CGfxRecordingDevice(const GfxPresentParameters& params = GfxPresentParameters());

    // One line per call, e.g. "RenderState 27 1", "Draw 5 prims 2 up stride 28".
    const std::vector<std::string>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    // Lines that start with prefix.
    size_t Count(const std::string& prefix) const;
    // Off, no line is made or kept (Log stays empty, Count finds nothing)
    // while draws and presents are still counted: for benchmarks, where the
    // text of the log would cost more than the frame it records.
    void SetLogging(bool on) { m_logging = on; }
    uint32_t DrawCount() const { return m_draws; }
    // Texture images (one a mip level, whole or the part written since) a
    // device that draws from its own copies would have sent by now: a
    // texture's at its first draw after a change, or at UploadTexture ahead
    // of it. Counted with logging off too.
    uint64_t TextureUploads() const { return m_textureUploads; }
    uint64_t UploadedTexels() const { return m_uploadedTexels; }
    // Whether the device holds the texture as it is: its next draw sends nothing.
    bool Holds(const CGfxTexture* texture) const;
    uint32_t PresentCount() const { return m_presents; }
    // The next n resets fail with GFXERR_DEVICELOST after passing the checks.
    void FailNextResets(uint32_t n) { m_failResets = n; }

    GfxResult ReadSurface(CGfxSurface* surface, std::vector<uint32_t>* argb) override;
    bool ReadsBackCheaply() const override { return true; }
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
    void Add(std::string line) { m_log.push_back(std::move(line)); }
    // Counts a texture as sent unless it was, unchanged, already; true when counted.
    bool SendTexture(CGfxTexture* texture);

    uint64_t m_serial;  // tells this device's marks on textures from another's
    uint64_t m_textureUploads = 0, m_uploadedTexels = 0;
    CGfxEffect* m_effect = nullptr;  // the effect whose pass is on

    std::vector<std::string> m_log;
    std::vector<uint32_t> m_backPixels;
    uint32_t m_draws = 0, m_presents = 0, m_failResets = 0;
    bool m_logging = true;
};

}  // namespace platform
