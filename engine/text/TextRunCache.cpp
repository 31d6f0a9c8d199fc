#include "engine/text/TextRunCache.h"

#include <cstring>

#include "engine/core/ErrorReport.h"
#include "platform/GfxDevice.h"
#include "platform/GfxTexture.h"

namespace {

size_t TextureBytes(int32_t width, int32_t height) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

}  // namespace

CTextRunCache::CTextRunCache(size_t maxBytes, size_t maxRuns, uint64_t keepDraws)
    : m_maxBytes(maxBytes), m_maxRuns(maxRuns), m_keepDraws(keepDraws) {}

CTextRunCache::~CTextRunCache() { Clear(); }

const std::string& CTextRunCache::Key(uint64_t font, std::string_view text) {
    m_probe.assign(reinterpret_cast<const char*>(&font), sizeof font);
    m_probe.append(text);
    return m_probe;
}

CTextRunCache::Run* CTextRunCache::Find(uint64_t font, std::string_view text) {
    auto found = m_index.find(Key(font, text));
    if (found == m_index.end()) return nullptr;
    m_runs.splice(m_runs.begin(), m_runs, found->second);
    found->second->drawn = ++m_draws;
    return &found->second->run;
}

bool CTextRunCache::OldestMustGo(size_t bytes) const {
    if (m_runs.empty()) return false;
    return m_runs.size() >= m_maxRuns || m_bytes + bytes > m_maxBytes || m_draws - m_runs.back().drawn > m_keepDraws;
}

void CTextRunCache::DropOldest() {
    Entry& oldest = m_runs.back();
    m_bytes -= TextureBytes(oldest.run.width, oldest.run.height);
    platform::GfxRelease(oldest.run.texture);
    m_index.erase(oldest.key);
    m_runs.pop_back();
}

CTextRunCache::Run* CTextRunCache::Add(platform::CGfxDevice* device, uint64_t font, std::string_view text,
                                       int32_t width, int32_t height) {
    const size_t bytes = TextureBytes(width, height);
    // Old runs make room; one whose texture has the size wanted hands it on.
    Run run;
    run.width = width;
    run.height = height;
    while (OldestMustGo(bytes)) {
        Run& oldest = m_runs.back().run;
        if (!run.texture && oldest.texture && bytes && oldest.width == width && oldest.height == height) {
            std::swap(run.texture, oldest.texture);
            run.usedWidth = oldest.usedWidth;
            run.usedHeight = oldest.usedHeight;
        }
        DropOldest();
    }
    if (bytes && !run.texture) {
        platform::GfxResult hr =
            device ? device->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                                           platform::FMT_A8R8G8B8, platform::POOL_MANAGED, &run.texture)
                   : platform::GFXERR_INVALIDCALL;
        if (platform::GfxFailed(hr)) {
            run.texture = nullptr;
            ErrorReport().SetDxError(ERR_DEVICE_CALL, "TextRunCache", __LINE__, hr);
            return nullptr;
        }
    }
    m_runs.push_front(Entry{Key(font, text), run, ++m_draws});
    m_index.emplace(m_runs.front().key, m_runs.begin());
    m_bytes += bytes;
    return &m_runs.front().run;
}

void CTextRunCache::Clear() {
    while (!m_runs.empty()) DropOldest();
}
