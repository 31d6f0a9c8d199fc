/*
 * Applies the server's item and money results to the session and tells the market screen, when one
 * is given, what to redraw or request next. HandleItemResultPackets picks a path by packet id: the
 * sold notice carries only money, 3054 carries a market table, and every other result is found in
 * kLayouts and checked, applied and then passed to the screen. Refusals all go through Fail, which
 * reports the server's code and decides whether the poll goes on. Without a screen only the
 * session changes.
 */
#include "net/ItemResults.h"

#include "engine/core/ErrorReport.h"
#include "engine/core/MessageBoxHost.h"
#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/ByteReader.h"
#include "net/ClientSession.h"
#include "net/MessageIds.h"
#include "net/NetErrors.h"
#include "net/NetPacket.h"
#include "ui/ScreenHost.h"
#include "ui/UiManager.h"

namespace {

// The id Request sends after a result that changes what the market shows.
constexpr uint16_t kMarketRequest = 2054;
// Marks a field a result does not carry, so ApplyLayout skips both its bounds check and its read.
constexpr size_t kNone = SIZE_MAX;
// 3054 tables; the first ends at 6 + 246 = 252, where the second begins, so the second needs a
// payload of at least 252 + 205 = 457 bytes.
constexpr size_t kFirstMarketTableAt = 6, kFirstMarketTableBytes = 246;
constexpr size_t kSecondMarketTableAt = 252, kSecondMarketTableBytes = 205;
// Refusal code of 3053 that gets its own formatted message.
constexpr uint8_t kRegistrationOver = 48;
// Code of 3055 checked before the accepted flag, so it shows its own message either way.
constexpr uint8_t kSellOver = 52;

// Where each result keeps the inventory, the money and the second amount.
struct ItemResultLayout {
    uint16_t id;
    size_t inventoryAt, moneyAt, secondAt;
};
// Ids sharing offsets share handling; 3045 carries no inventory and 3052 puts money first and the
// inventory after it.
constexpr ItemResultLayout kLayouts[] = {
    {3019, 2, 362, 370}, {3020, 2, 362, 370}, {3021, 2, 362, 370},     {3024, 2, 362, 370},
    {3050, 2, 362, 370}, {3022, 4, 364, 372}, {3045, kNone, 362, 370}, {3049, 6, 366, 374},
    {3052, 14, 2, 10},   {3053, 2, 364, kNone}, {3055, 2, 362, kNone}, {3056, 2, kNone, kNone},
};

// Linear search; nullptr for any id not in kLayouts.
const ItemResultLayout* FindLayout(uint16_t id) {
    for (const ItemResultLayout& layout : kLayouts)
        if (layout.id == id) return &layout;
    return nullptr;
}

// Takes the fields only when the payload holds all of them.
bool ApplyLayout(CClientSession& session, const ItemResultLayout& layout, const NetPacket& packet) {
    const size_t size = packet.length;
    // Every bound is checked before anything is written, so a payload too short for any one field
    // leaves the whole session unchanged.
    if (layout.inventoryAt != kNone && layout.inventoryAt + kInventoryBlockBytes > size) return false;
    if (layout.moneyAt != kNone && layout.moneyAt + 8 > size) return false;
    if (layout.secondAt != kNone && layout.secondAt + 4 > size) return false;
    CByteReader in = packet.Reader();
    if (layout.inventoryAt != kNone)
        ReadInventory(session.inventory, packet.payload.data() + layout.inventoryAt, size - layout.inventoryAt);
    if (layout.moneyAt != kNone && in.Seek(layout.moneyAt)) session.money = static_cast<int64_t>(in.ReadU64());
    if (layout.secondAt != kNone && in.Seek(layout.secondAt)) session.secondMoney = in.ReadU32();
    return true;
}

// A refusal: the code's text; the chat-error class stops the poll, else the
// market shows the text.
int Fail(IScreenHost& host, IItemResultScreen* screen, uint8_t code, bool reported = false) {
    // reported skips the report for a caller that already made it and rewrote its text.
    if (!reported) ReportServerResult(code);
    // 0 stops the poll, and no message box is shown.
    if (IsChatErrorClass(code)) return 0;
    if (screen) ShowMessageBox(host.MessageBox(), ErrorReport().GetText(), 1, 1);
    return 1;
}

// Without a screen nothing is sent and the poll goes on; with one, a failed send gives 0.
int Request(IItemResultScreen* screen) { return screen ? screen->SendMarketRequest(kMarketRequest) : 1; }

}  // namespace

int HandleItemResultPackets(IScreenHost& host, CClientSession& session, IItemResultScreen* screen,
                            const NetPacket& packet) {
    const uint16_t id = packet.id;
    const ItemResultLayout* layout = FindLayout(id);
    if (id != PK_MARKET_ITEM_SOLD && id != 3054 && !layout) return -1;

    if (id == PK_MARKET_ITEM_SOLD) {
        CByteReader in = packet.Reader();
        // The money is a u64 at offset 21; a payload shorter than 29 bytes fails Ok() and changes
        // nothing.
        in.Seek(21);
        const int64_t money = static_cast<int64_t>(in.ReadU64());
        if (!in.Ok()) return 1;
        session.money = money;
        if (!screen) return 1;
        screen->RefreshItems(1);
        // The market is asked again only while its item window is visible.
        return screen->ItemWindowHidden() ? 1 : Request(screen);
    }
    // Done before the length check, so even a packet too short to read still releases the pending
    // request and the cursor.
    if (screen) screen->ClearRequestPending();
    host.Ui().SetCursor(0);
    if (packet.length < 2) return 1;
    // Only exactly 1 counts as accepted.
    const bool ok = packet.payload[0] == 1;
    const uint8_t code = packet.payload[1];

    if (id == 3054) {
        if (!ok) return Fail(host, screen, code);
        CByteReader in = packet.Reader();
        in.Seek(2);
        const uint32_t kind = in.ReadU32();
        // Kind 11 picks the second table; any other kind picks the first.
        const bool second = kind == 11;
        const size_t at = second ? kSecondMarketTableAt : kFirstMarketTableAt;
        const size_t bytes = second ? kSecondMarketTableBytes : kFirstMarketTableBytes;
        if (!in.Ok() || at + bytes > packet.length) return 1;
        if (screen) {
            screen->StoreMarketTable(second ? 2 : 1, packet.payload.data() + at, bytes);
            // Table 1 redraws kind 3 and table 2 kind 4.
            screen->RefreshItems(second ? 4 : 3);
        }
        return 1;
    }
    if (id == 3055 && code == kSellOver) {
        ShowMessageBox(host.MessageBox(), GetMessageText(MSG_MARKET_SELL_OVER_ITEM), 1, 1);
        return Request(screen);
    }
    if (!ok) {
        if (id == 3053 && code == kRegistrationOver) {
            ReportServerResult(code);
            // Keeps the reported code but replaces its text, which Fail then shows.
            ErrorReport().SetError(ErrorReport().GetCode(), "%s",
                                   FormatText(GetMessageText(MSG_MARKET_REGISTRATION_OVER), 5).c_str());
            return Fail(host, screen, code, true);
        }
        return Fail(host, screen, code);
    }
    // layout is non-null here, since only the sold notice and 3054 pass the first check without
    // one.
    if (!ApplyLayout(session, *layout, packet)) return 1;
    if (id == 3022) {
        CByteReader in = packet.Reader();
        in.Seek(2);
        // The u16 at offset 2 sits just before 3022's inventory, which starts at 4.
        session.useCardValue = in.ReadU16();
    }
    if (!screen) return 1;
    switch (id) {
    case 3045:
        screen->TakeItemList(packet.payload.data(), packet.length);
        screen->RefreshItems(1);
        return 1;
    case 3049:
        // Both lists are redrawn, then the inventory.
        screen->RebuildItemLists(packet.payload.data(), packet.length);
        screen->RefreshItems(2);
        screen->RefreshItems(1);
        return 1;
    case 3053:
        screen->RefreshItems(1);
        screen->ResetMarketList();
        return Request(screen);
    case 3055:
    case 3056:
        screen->RefreshItems(1);
        return Request(screen);
    default:
        screen->RefreshItems(1);
        return 1;
    }
}
