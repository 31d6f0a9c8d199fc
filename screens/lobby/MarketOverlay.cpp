/*
 * Places the marks and the sold-out cover drawn over a shop card. Also runs the small window that
 * carries a held card's icon under the pointer until the card is let go.
 */
#include "screens/lobby/MarketOverlay.h"

#include "engine/resource/TextureResource.h"
#include "screens/lobby/CardRecord.h"
#include "ui/UiManager.h"

namespace shop_overlay {

// Only the set mark bits take room, packed from x to the right. With only MARK_TWO and MARK_THREE
// set, they sit at x and at x + kMarkWidth + kMarkGap. The sold-out cover takes the whole cell and
// is appended after the marks.
std::vector<Quad> PlaceQuads(uint32_t flags, float x, float y, float width, float height) {
    std::vector<Quad> quads;
    constexpr struct {
        uint32_t bit;
        Picture picture;
    } kMarks[] = {{card::kMarkOne, MARK_ONE}, {card::kMarkTwo, MARK_TWO}, {card::kMarkThree, MARK_THREE}};
    float markX = x;
    for (const auto& mark : kMarks) {
        if (!(flags & mark.bit)) continue;
        quads.push_back({mark.picture, markX, y + kMarkDrop, kMarkWidth, kMarkHeight});
        markX += kMarkWidth + kMarkGap;
    }
    if (flags & card::kSoldOut) quads.push_back({SOLD_OUT, x, y, width, height});
    return quads;
}

}  // namespace shop_overlay

// The icon gets one added reference for the window before SetImage. Release later sets the image
// to null.
void CMarketHeldItemWindow::Hold(CResource* icon, float x, float y) {
    if (icon) icon->AddRef();
    SetImage(icon, icon ? icon->Name() : std::string());
    Follow(x, y);
    g_pUiManager->ShowWindow(this, true);
}

// Centres the icon on the pointer: at x 100 the window's left edge is 100 - kIconSize / 2.
void CMarketHeldItemWindow::Follow(float x, float y) { SetPosition(x - kIconSize / 2, y - kIconSize / 2); }

void CMarketHeldItemWindow::Release() {
    SetImage(nullptr, "");
    g_pUiManager->ShowWindow(this, false);
}

void CMarketHeldItemWindow::Render() {
    if (HasFlags(UI_HIDDEN) || !Image()) return;
    auto* texture = static_cast<CTextureResource*>(Image());
    g_pUiManager->DrawQuad(0xFFFFFFFFu, nullptr, texture->Texture(), Position().x, Position().y, kIconSize, kIconSize);
}
