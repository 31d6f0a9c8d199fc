// Runs of text already rasterised, kept in slots of a few shared page
// textures, so that a text drawn frame after frame goes to the device once
// instead of every frame, and the texts of a screen, all on one page, can be
// drawn together. A run is keyed by its font (the font's serial number) and
// its bytes; colour is not part of its pixels, since the draw colour tints
// them. The cache is bounded in slot bytes and in runs; the runs drawn least
// recently go first, and a new run takes over a slot that one pushed out left
// free, so that the device sends only the part written again.
//
// A page is cut into shelves, rows of slots of one power-of-two size; a shelf
// whose slots are all free takes another slot width, and free shelves at a
// page's bottom give their rows back.
//
// Runs no longer drawn go as well, once as many draws of other runs have
// passed as the cache keeps: a text that changes (the match clock, a unit's
// hit points) leaves a run behind at every change, and these would otherwise
// fill the pages to their bounds over the first hour of a match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // A page holds the widest and tallest run there is.
    static constexpr int32_t kPageWidth = 1024, kPageHeight = 256;
    // Draws of cached runs after which a run not drawn among them goes: many
    // frames of the busiest screen, a few seconds of a match.
    static constexpr uint64_t kDefaultKeepDraws = 16384;

    struct Run {
        platform::CGfxTexture* texture = nullptr;  // its page; null: the run shows no pixel
        int32_t x = 0, y = 0;                      // the slot's top-left corner on the page
        int32_t width = 0, height = 0;             // the slot's size
        // The box at the slot's top-left corner that holds pixels; for a slot
        // taken over, the box that earlier runs may have left (to be cleared).
        int32_t usedWidth = 0, usedHeight = 0;
        // The run's measured width, and the size class it measured into (0 x 0: none fits).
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
    // A new run with a slot of width x height (powers of two, at most a page;
    // no slot for 0 x 0) on an A8R8G8B8 page made on device, now the most
    // recently drawn. The caller fills it. Null, with the error report set,
    // when the size is out of range or the device cannot make a page.
    Run* Add(platform::CGfxDevice* device, uint64_t font, std::string_view text, int32_t width, int32_t height);
    // Releases every page and forgets every run (the device is going away).
    void Clear();
    // New bounds, for the runs added from now on.
    void SetLimits(size_t maxBytes, size_t maxRuns, uint64_t keepDraws = kDefaultKeepDraws) {
        m_maxBytes = maxBytes;
        m_maxRuns = maxRuns;
        m_keepDraws = keepDraws;
    }

    size_t Runs() const { return m_runs.size(); }
    // Bytes of the slots the runs hold.
    size_t Bytes() const { return m_bytes; }
    size_t Pages() const { return m_pages.size(); }

private:
    struct Entry {
        std::string key;
        Run run;
        uint64_t drawn = 0;  // the cache's draw count when last drawn
    };
    struct Page {
        platform::CGfxTexture* texture = nullptr;
        int32_t bottom = 0;   // the first row below its shelves
        int32_t written = 0;  // the first row below every pixel ever written
    };
    struct Shelf {
        size_t page = 0;
        int32_t y = 0, height = 0, slotWidth = 0;
        std::vector<bool> taken;
        std::vector<bool> dirty;  // the slot may hold pixels of an earlier run
        int32_t used = 0;
    };
    const std::string& Key(uint64_t font, std::string_view text);
    // The least recently drawn run must make room for a run of these bytes,
    // or has not been drawn for the draws kept.
    bool OldestMustGo(size_t bytes) const;
    void DropOldest();
    // A free slot of width x height into run; false when no page has room
    // (*failed: nor can a page be made).
    bool TakeSlot(platform::CGfxDevice* device, int32_t width, int32_t height, Run* run, bool* failed);
    void FreeSlot(const Run& run);
    bool NewShelf(size_t page, int32_t width, int32_t height);
    // Slots of width on an empty shelf, each marked as holding what the shelf's rows held.
    static void Recut(Shelf& shelf, int32_t width, bool written);

    size_t m_maxBytes, m_maxRuns;
    uint64_t m_keepDraws;
    uint64_t m_draws = 0;
    size_t m_bytes = 0;
    std::list<Entry> m_runs;                                                   // most recently drawn first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_index;  // views of the entries' keys
    std::string m_probe;  // the key looked up, kept to spare an allocation a look-up
    std::vector<Page> m_pages;
    std::vector<Shelf> m_shelves;
};
