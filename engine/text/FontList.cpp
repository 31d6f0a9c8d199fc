/*
 * Keeps the fonts in the order they are added, points each at the list's one shared texture set,
 * and frees every font before releasing those textures.
 */
#include "engine/text/FontList.h"

CServiceSlot<CFontList> g_pFontList{"g_pFontList"};

CFontList::CFontList() {
}

CFontList::~CFontList() {
    FreeAll();
}

CFreeTypeFont* CFontList::Add(std::unique_ptr<CFreeTypeFont> font) {
    if (!font) return nullptr;
    font->SetTextures(&m_textures);
    m_fonts.push_back(std::move(font));
    return m_fonts.back().get();
}

CFreeTypeFont* CFontList::Get(int index) const {
    // Out-of-range indexes, negative ones included, give null.
    return (index >= 0 && index < Count()) ? m_fonts[static_cast<size_t>(index)].get() : nullptr;
}

void CFontList::FreeAll() {
    for (auto& font : m_fonts) font->Destroy();
    m_fonts.clear();
    m_fonts.shrink_to_fit();
    m_textures.ReleaseTextures();
}
