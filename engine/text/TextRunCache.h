// Runs of text already rasterised, each in a texture of its own, so that a
// text drawn frame after frame goes to the device once instead of every
// frame. A run is keyed by its font (the font's serial number) and its bytes;
// colour is not part of its pixels, since the draw colour tints them. The
// cache is bounded in texture bytes and in runs; the runs drawn least recently
// go first, and a new run of the same texture size takes over the texture of
// a run it pushes out, so that the device sends only the part written again.
// Runs no longer drawn go as well, once as many draws of other runs have
// passed as the cache keeps: a text that changes (the match clock, a unit's
// hit points) leaves a run behind at every change, and these would otherwise
// fill the cache to its bounds over the first hour of a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {
class CGfxDevice;
class CGfxTexture;
}  // namespace platform

class CTextRunCache {
public:
    // Room for every text of a busy screen many times over; a frame's texts
    // never push each other out.
    static constexpr size_t kDefaultBytes = size_t{8} << 20;
    static constexpr size_t kDefaultRuns = 4096;
    // Draws of cached runs after which a run not drawn among them goes: many
    // frames of the busiest screen, a few seconds of a match.
    static constexpr uint64_t kDefaultKeepDraws = 16384;

    struct Run {
        platform::CGfxTexture* texture = nullptr;  // null: the run shows no pixel
        int32_t width = 0, height = 0;             // the texture's size
        // The box at the texture's top-left corner that holds pixels; for a
        // texture taken over, the box the run before left (to be cleared).
        int32_t usedWidth = 0, usedHeight = 0;
        // The run's measured width, and the scratch size class it measured into (0 x 0: none fits).
        int32_t advance = 0;
        int32_t classWidth = 0, classHeight = 0;
    };

    explicit CTextRunCache(size_t maxBytes = kDefaultBytes, size_t maxRuns = kDefaultRuns,
                           uint64_t keepDraws = kDefaultKeepDraws);
    ~CTextRunCache();
    CTextRunCache(const CTextRunCache&) = delete;
    CTextRunCache& operator=(const CTextRunCache&) = delete;

    // The cached run, now the most recently drawn (a draw); null when there is none.
    Run* Find(uint64_t font, std::string_view text);
    // A new run with an A8R8G8B8 texture of width x height made on device (no
    // texture for 0 x 0), now the most recently drawn (a draw). The caller fills it.
    // Null, with the error report set, when the device cannot make the texture.
    Run* Add(platform::CGfxDevice* device, uint64_t font, std::string_view text, int32_t width, int32_t height);
    // Releases every texture and forgets every run (the device is going away).
    void Clear();
    // New bounds, for the runs added from now on.
    void SetLimits(size_t maxBytes, size_t maxRuns, uint64_t keepDraws = kDefaultKeepDraws) {
        m_maxBytes = maxBytes;
        m_maxRuns = maxRuns;
        m_keepDraws = keepDraws;
    }

    size_t Runs() const { return m_runs.size(); }
    size_t Bytes() const { return m_bytes; }

private:
    struct Entry {
        std::string key;
        Run run;
        uint64_t drawn = 0;  // the cache's draw count when last drawn
    };
    const std::string& Key(uint64_t font, std::string_view text);
    // The least recently drawn run must make room for a run of these bytes,
    // or has not been drawn for the draws kept.
    bool OldestMustGo(size_t bytes) const;
    void DropOldest();

    size_t m_maxBytes, m_maxRuns;
    uint64_t m_keepDraws;
    uint64_t m_draws = 0;
    size_t m_bytes = 0;
    std::list<Entry> m_runs;  // most recently drawn first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;  // views of the entries' keys
    std::string m_probe;  // the key looked up, kept to spare an allocation a look-up
};
