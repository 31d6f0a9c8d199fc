/*
 * Holds one fake player's Cra, inventory grid and a page of other players' listings under one
 * mutex, and answers the shop and market requests a CFakeGameServer routes to it once Serve has
 * registered them. Each handler locks, parses the request with CByteReader, checks it against the
 * state, and changes the state only when every check passes. Every answer goes through Reply,
 * which carries the whole inventory and the Cra as they stand after the change. The registered
 * lambdas capture this, so the market must outlive the game server's use of them.
 */
#include "tests/servers/LocalMarket.h"

#include "net/ByteReader.h"
#include "net/ItemRequests.h"
#include "net/MessageIds.h"
#include "tests/servers/MarketPackets.h"
#include "tools/SampleCards.h"

namespace {

namespace sc = sample_cards;

// What each sample shop code holds and costs in Cra (the Cash-only entry costs none).
struct ShopOffer {
    // A shop code maps to the card it puts in the inventory and its Cra price; a sold-out entry is
    // never sold.
    uint32_t code, cardId;
    int64_t cra;
    bool soldOut;
};
constexpr ShopOffer kOffers[] = {
    {sc::kShopDayCard, sc::kDayCard, 100, false}, {sc::kShopCash, sc::kCountCard, 0, false},
    {sc::kShopBoth, sc::kHeroCard, 300, false},   {sc::kShopFourth, sc::kGameCard, 120, false},
    {sc::kShopSoldOut, sc::kAllCard, 500, true},  {sc::kShopBundle, sc::kDayCard, 150, false},
    {sc::kShopPrize, sc::kPrizeCard, 200, false},
};
// Result codes the client shows as refusals: not enough Cra, the inventory
// full, a wrong card key.
constexpr uint8_t kCodeNoCra = 5;
constexpr uint8_t kCodeFull = 6;
constexpr uint8_t kCodeWrongCard = 7;
// The Cra credited for each card sold back.
constexpr int64_t kSalePrice = 10;
// The list kind answered with an empty page.
constexpr uint32_t kOwnListKind = 11;

// Row and column are 1-based as the request carries them; 0 or anything past the grid gives null,
// and row 1, column 1 is inventory[0][0].
InventorySlot* Slot(InventoryTable& inventory, uint8_t row, uint8_t column) {
    if (row < 1 || row > kInventoryRows || column < 1 || column > kInventoryColumns) return nullptr;
    return &inventory[row - 1u][column - 1u];
}

// Scans row by row, so the free slot with the lowest row and column is used first.
InventorySlot* FreeSlot(InventoryTable& inventory) {
    for (auto& row : inventory)
        for (InventorySlot& slot : row)
            if (!slot.cardId) return &slot;
    return nullptr;
}

}  // namespace

CLocalMarket::CLocalMarket() {
    m_listings[0] = {"Merchant", sc::kJewel1, 300, 10, 1, 11, 21};
    m_listings[1] = {"Merchant", sc::kJewel2, 900, 10, 2, 12, 22};
    m_listings[2] = {"Trader", sc::kHeroCard, 1200, 1, 3, 13, 23};
    // In use (1), by days (0), with a month left.
    size_t column = 0;
    // Each listed hero card takes the next column of the last row, starting at column 0.
    for (uint32_t card : sc::kListedHeroCards) m_inventory[kInventoryRows - 1][column++] = InventorySlot{card, 1, 0, 30};
}

FakePacket CLocalMarket::Holdings() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lock is held while Reply copies the inventory and Cra, so the snapshot is consistent.
    return Reply(PK_INVENTORY_MOVE_RESULT, 1, 0);
}

void CLocalMarket::Serve(CFakeGameServer& game) {
    // Selling, deleting and moving all take a slot and share one handler.
    game.On(PK_SHOP_BUY_CARD, [this](const FakePacket& p) { return Buy(p); });
    for (uint16_t id : {PK_SHOP_SELL_CARD, PK_SHOP_DELETE_CARD, PK_INVENTORY_MOVE})
        game.On(id, [this](const FakePacket& p) { return SlotChange(p); });
    game.On(PK_MARKET_LIST, [this](const FakePacket& p) { return List(p); });
    game.On(PK_MARKET_BUY, [this](const FakePacket& p) { return MarketBuy(p); });
}

int64_t CLocalMarket::Cra() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cra;
}

void CLocalMarket::Earn(int64_t cra) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cra += cra;
}

// Reply reads the state without locking, so every caller must already hold m_mutex.
FakePacket CLocalMarket::Reply(uint16_t id, uint8_t ok, uint8_t code) const {
    ItemResultSpec spec;
    spec.ok = ok;
    spec.code = code;
    spec.inventory = m_inventory;
    spec.cra = m_cra;
    return {id, ItemResultPayload(id, spec)};
}

std::vector<FakePacket> CLocalMarket::Buy(const FakePacket& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CByteReader in(request.payload.data(), request.payload.size());
    const uint32_t code = in.ReadU32();
    const ShopOffer* offer = nullptr;
    // The last unsold offer with the code wins; a sold-out entry's code is answered as a wrong
    // card.
    for (const ShopOffer& o : kOffers)
        if (o.code == code && !o.soldOut) offer = &o;
    // Checks run in this order: unknown code or short payload, then Cra, then space, so a player
    // with too little Cra and a full inventory gets kCodeNoCra.
    if (!in.Ok() || !offer) return {Reply(PK_SHOP_BUY_CARD_RESULT, 0, kCodeWrongCard)};
    if (offer->cra > m_cra) return {Reply(PK_SHOP_BUY_CARD_RESULT, 0, kCodeNoCra)};
    InventorySlot* slot = FreeSlot(m_inventory);
    if (!slot) return {Reply(PK_SHOP_BUY_CARD_RESULT, 0, kCodeFull)};
    *slot = InventorySlot{offer->cardId, 0, static_cast<uint8_t>(offer->cardId == sc::kCountCard ? 1 : 0),
                          static_cast<uint16_t>(offer->cardId % 100)};
    // The new slot's third field is 1 only for the count card and its fourth is the card id mod
    // 100, e.g. 2345 gives 45.
    m_cra -= offer->cra;
    return {Reply(PK_SHOP_BUY_CARD_RESULT, 1, 0)};
}

std::vector<FakePacket> CLocalMarket::SlotChange(const FakePacket& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each of the three requests is answered with the id 1000 above its own.
    const uint16_t answer = static_cast<uint16_t>(request.id + 1000);
    const std::vector<uint8_t>& b = request.payload;
    // Payload bytes 0 and 1 are the row and column; a payload shorter than two bytes, or an empty
    // slot, is a wrong card.
    InventorySlot* slot = b.size() >= 2 ? Slot(m_inventory, b[0], b[1]) : nullptr;
    if (!slot || !slot->cardId) return {Reply(answer, 0, kCodeWrongCard)};
    if (request.id == PK_INVENTORY_MOVE) {
        // The target may be empty, in which case the swap moves the card; if it holds a card, the
        // two cards trade places.
        InventorySlot* target = b.size() >= 4 ? Slot(m_inventory, b[2], b[3]) : nullptr;
        if (!target) return {Reply(answer, 0, kCodeWrongCard)};
        std::swap(*slot, *target);
    } else {
        // Selling credits kSalePrice; deleting clears the slot with no money.
        if (request.id == PK_SHOP_SELL_CARD) m_cra += kSalePrice;
        *slot = InventorySlot{};
    }
    return {Reply(answer, 1, 0)};
}

std::vector<FakePacket> CLocalMarket::List(const FakePacket& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CByteReader in(request.payload.data(), request.payload.size());
    const uint32_t kind = in.ReadU32();
    const MarketSearchPage none{};
    // The requested kind is echoed back; the own-listings kind gets an empty page, any other kind
    // the full listing page.
    return {{PK_MARKET_LIST_RESULT, MarketListPayload(kind, kind == kOwnListKind ? none : m_listings, {})}};
}

std::vector<FakePacket> CLocalMarket::MarketBuy(const FakePacket& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CByteReader in(request.payload.data(), request.payload.size());
    // The card id is read at the seller field's offset of the request.
    in.Seek(MarketRecord::kSellerField);
    const uint32_t cardId = in.ReadU32();
    for (MarketRecord& listing : m_listings) {
        // A failed read or a zero id matches no listing, so the loop falls through to the
        // wrong-card answer.
        if (!in.Ok() || !cardId || listing.cardId != cardId) continue;
        InventorySlot* slot = FreeSlot(m_inventory);
        // Here space is checked before Cra, the reverse of Buy's order.
        if (!slot) return {Reply(PK_MARKET_BUY_RESULT, 0, kCodeFull)};
        if (listing.price > m_cra) return {Reply(PK_MARKET_BUY_RESULT, 0, kCodeNoCra)};
        *slot = InventorySlot{cardId, 0, 3, static_cast<uint16_t>(listing.shownNumber)};
        m_cra -= listing.price;
        // The bought listing is cleared, so the same card cannot be bought twice.
        listing = MarketRecord{};
        return {Reply(PK_MARKET_BUY_RESULT, 1, 0)};
    }
    return {Reply(PK_MARKET_BUY_RESULT, 0, kCodeWrongCard)};
}
