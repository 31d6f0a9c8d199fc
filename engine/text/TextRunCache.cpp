/*
 * Keeps rasterised text runs in a list ordered from most to least recently drawn, indexed by a key
 * made of the font's bytes and the text. Runs that have a slot sit on a shelf of a page texture.
 * Add first evicts from the list's tail until the bounds allow the new run, then asks TakeSlot for
 * a slot, evicting more while none is found. TakeSlot tries shelves of the same size, then empty
 * shelves it recuts, then new shelves, then new pages up to the byte bound. DropOldest hands slots
 * back through FreeSlot, which marks them dirty and trims empty shelves off a page's bottom.
 */
#include "engine/text/TextRunCache.h"

#include <algorithm>
#include <cstring>

#include "engine/core/ErrorReport.h"
#include "platform/GfxDevice.h"
#include "platform/GfxTexture.h"

namespace {

// Four bytes per pixel of the A8R8G8B8 pages: a 64 x 64 slot is 16384 bytes, and a whole 1024 x
// 256 page is 1048576.
size_t SlotBytes(int32_t width, int32_t height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4; }

// Clearing the lowest set bit leaves zero only for a single-bit value: 64 & 63 is 0, while 96 & 95
// is 64; zero and negatives fail the first test.
bool PowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

CTextRunCache::CTextRunCache(size_t maxBytes, size_t maxRuns, uint64_t keepDraws)
    : m_maxBytes(maxBytes), m_maxRuns(maxRuns), m_keepDraws(keepDraws) {}

CTextRunCache::~CTextRunCache() { Clear(); }

const std::string& CTextRunCache::Key(uint64_t font, std::string_view text) {
    // The font's eight raw bytes come first, so the same text in two fonts gives two keys; the
    // returned reference is overwritten by the next call.
    m_probe.assign(reinterpret_cast<const char*>(&font), sizeof font);
    m_probe.append(text);
    return m_probe;
}

CTextRunCache::Run* CTextRunCache::Find(uint64_t font, std::string_view text) {
    auto found = m_index.find(Key(font, text));
    if (found == m_index.end()) return nullptr;
    // splice relinks the node without copying it or invalidating iterators, so the index still
    // points at it after it moves to the front.
    m_runs.splice(m_runs.begin(), m_runs, found->second);
    found->second->drawn = ++m_draws;
    return &found->second->run;
}

void CTextRunCache::Recut(Shelf& shelf, int32_t width, bool written) {
    // Integer division: width 64 gives 16 slots and width 1024 gives one; a power of two up to the
    // page width divides it exactly.
    const auto slots = static_cast<size_t>(kPageWidth / width);
    shelf.slotWidth = width;
    shelf.taken.assign(slots, false);
    shelf.dirty.assign(slots, written);
    shelf.used = 0;
}

bool CTextRunCache::NewShelf(size_t page, int32_t width, int32_t height) {
    Page& p = m_pages[page];
    // A shelf opens only below the page's lowest shelf; rows freed in the middle of a page are
    // reused only through a recut in TakeSlot.
    if (p.bottom + height > kPageHeight) return false;
    Shelf shelf;
    shelf.page = page;
    shelf.y = p.bottom;
    shelf.height = height;
    // Rows that a shelf given back once held may still show its runs.
    Recut(shelf, width, shelf.y < p.written);
    p.bottom += height;
    // written only grows, so rows later given back by FreeSlot stay below it and any shelf opened
    // there again starts dirty.
    p.written = std::max(p.written, p.bottom);
    m_shelves.push_back(std::move(shelf));
    return true;
}

bool CTextRunCache::TakeSlot(platform::CGfxDevice* device, int32_t width, int32_t height, Run* run, bool* failed) {
    auto take = [&](Shelf& shelf) {
        auto free = std::find(shelf.taken.begin(), shelf.taken.end(), false);
        if (free == shelf.taken.end()) return false;
        const auto i = static_cast<size_t>(free - shelf.taken.begin());
        shelf.taken[i] = true;
        ++shelf.used;
        run->texture = m_pages[shelf.page].texture;
        run->x = static_cast<int32_t>(i) * width;
        run->y = shelf.y;
        // A slot that held a run is cleared whole by the next one.
        run->usedWidth = shelf.dirty[i] ? width : 0;
        run->usedHeight = shelf.dirty[i] ? height : 0;
        return true;
    };
    // First choice: a shelf already cut to exactly this size that still has a free slot.
    for (Shelf& shelf : m_shelves)
        if (shelf.height == height && shelf.slotWidth == width && take(shelf)) return true;
    for (Shelf& shelf : m_shelves) {
        // Second choice: an empty shelf of the same height, recut to this width with every slot
        // dirty; a fresh cut has at least one slot, so take succeeds.
        if (shelf.used == 0 && shelf.height == height) {
            Recut(shelf, width, true);
            return take(shelf);
        }
    }
    for (size_t page = 0; page < m_pages.size(); ++page)
        if (NewShelf(page, width, height)) return take(m_shelves.back());
    const size_t pageBytes = SlotBytes(kPageWidth, kPageHeight);
    // Pages are capped at the byte bound rounded up to whole pages, and at least one: 8 MiB over 1
    // MiB pages allows 8, and a bound of 1 byte still allows 1.
    if (m_pages.size() >= std::max<size_t>(1, (m_maxBytes + pageBytes - 1) / pageBytes)) return false;
    Page page;
    // A null device counts as a failed creation, so *failed is set and Add gives up instead of
    // evicting.
    platform::GfxResult hr = device ? device->CreateTexture(kPageWidth, kPageHeight, 1, 0, platform::FMT_A8R8G8B8,
                                                            platform::POOL_MANAGED, &page.texture)
                                    : platform::GFXERR_INVALIDCALL;
    if (platform::GfxFailed(hr)) {
        ErrorReport().SetDxError(ERR_DEVICE_CALL, "TextRunCache", __LINE__, hr);
        *failed = true;
        return false;
    }
    m_pages.push_back(page);
    // A fresh page has bottom 0, and Add has checked the height against the page, so this shelf
    // always fits.
    NewShelf(m_pages.size() - 1, width, height);
    return take(m_shelves.back());
}

void CTextRunCache::FreeSlot(const Run& run) {
    auto shelf = std::find_if(m_shelves.begin(), m_shelves.end(), [&](const Shelf& s) {
        return m_pages[s.page].texture == run.texture && s.y == run.y && s.height == run.height &&
               s.slotWidth == run.width;
    });
    if (shelf == m_shelves.end()) return;
    // Slots run left to right at multiples of width, so x 192 with width 64 is slot 3.
    const auto i = static_cast<size_t>(run.x / run.width);
    shelf->taken[i] = false;
    shelf->dirty[i] = true;
    if (--shelf->used > 0) return;
    // Empty shelves at the bottom of the page give their rows back.
    Page& page = m_pages[shelf->page];
    const size_t pageIndex = shelf->page;
    // The scan restarts after each erase because erasing from the vector invalidates its
    // iterators, and removing one shelf can expose another empty one above it.
    for (bool popped = true; popped;) {
        popped = false;
        for (auto s = m_shelves.begin(); s != m_shelves.end(); ++s) {
            if (s->page == pageIndex && s->used == 0 && s->y + s->height == page.bottom) {
                page.bottom = s->y;
                m_shelves.erase(s);
                popped = true;
                break;
            }
        }
    }
}

bool CTextRunCache::OldestMustGo(size_t bytes) const {
    if (m_runs.empty()) return false;
    // The >= leaves room for the run about to be added; with keepDraws 16384, a run stamped at
    // draw 100 goes once the counter exceeds 16484.
    return m_runs.size() >= m_maxRuns || m_bytes + bytes > m_maxBytes || m_draws - m_runs.back().drawn > m_keepDraws;
}

void CTextRunCache::DropOldest() {
    Entry& oldest = m_runs.back();
    // Runs without a slot hold no texture, so they free no slot and take nothing off m_bytes.
    if (oldest.run.texture) FreeSlot(oldest.run);
    m_bytes -= oldest.run.texture ? SlotBytes(oldest.run.width, oldest.run.height) : 0;
    // The index key is a view into this entry's string, so it is erased before the entry is
    // popped.
    m_index.erase(oldest.key);
    m_runs.pop_back();
}

CTextRunCache::Run* CTextRunCache::Add(platform::CGfxDevice* device, uint64_t font, std::string_view text,
                                       int32_t width, int32_t height) {
    // Zero or negative sizes make a run with no slot and no bytes, accepted without an error.
    const bool slot = width > 0 && height > 0;
    if (slot && (!PowerOfTwo(width) || !PowerOfTwo(height) || width > kPageWidth || height > kPageHeight)) {
        ErrorReport().SetError(ERR_DEVICE_CALL, "text run of %d x %d: no page slot of that size", width, height);
        return nullptr;
    }
    const size_t bytes = slot ? SlotBytes(width, height) : 0;
    while (OldestMustGo(bytes)) DropOldest();
    Run run;
    run.width = slot ? width : 0;
    run.height = slot ? height : 0;
    if (slot) {
        // Old runs make room until a slot is free.
        bool failed = false;
        while (!TakeSlot(device, width, height, &run, &failed)) {
            if (failed) return nullptr;
            // With no run left to evict, nothing more can be freed, so the request fails.
            if (m_runs.empty()) {
                ErrorReport().SetError(ERR_DEVICE_CALL, "text run of %d x %d: no room on the pages", width, height);
                return nullptr;
            }
            DropOldest();
        }
    }
    // The entry copies the probe key, and its stamp counts the add as a draw.
    m_runs.push_front(Entry{Key(font, text), run, ++m_draws});
    m_index.emplace(m_runs.front().key, m_runs.begin());
    m_bytes += bytes;
    return &m_runs.front().run;
}

void CTextRunCache::Clear() {
    m_runs.clear();
    m_index.clear();
    m_shelves.clear();
    for (Page& page : m_pages) platform::GfxRelease(page.texture);
    m_pages.clear();
    m_bytes = 0;
}
