// Fuzz target: CMD_BUY_ITEM (13) records as the dispatcher runs them. The
// input is a run of records, each the ten field bytes after type and size;
// the registry holds two ITEM records and every player's storage starts with
// items in a few places. Whatever the fields, no storage holds more than its
// twelve places, no item sits in two places, each storage's count matches
// the items it holds and no gold goes below 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "screens/game/PlayScreen.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/ItemStorageRig.h"
#include "tests/fuzz/PlayScreenRig.h"
#include "tests/ui/RecordingScreenHost.h"
#include "world/GameDataRegistry.h"
#include "world/ItemData.h"
#include "ui/UiManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlayScreenRig::Bind();
    CRecordingScreenHost host;  // its UI: the windows and notices made on the way draw and measure through it
    CBound<CGameDataRegistry> registry;
    for (const char* name : {"Potion", "Sword"}) {
        CItemData& item = registry.AddNamed(std::make_unique<CItemData>(), name);
        item.itemWord[1] = 7;
    }
    TestMatch test;
    fuzz::StartItemSession(test, 2);
    for (CPlayerSlot& slot : test.session.slots) slot.gold = 20;
    CGameCommandManager& commands = test.commands;
    {
        PlayContext context;
        context.match = &test.match;
        CPlayScreen screen(host, context);
        constexpr size_t kFields = 10;
        for (size_t at = 0; size - at >= kFields; at += kFields) {
            CGameCommand* r = commands.CreateCommand(CMD_BUY_ITEM);
            if (!r) break;
            std::memcpy(r->Bytes() + 2, data + at, kFields);
            commands.QueueCommand(r);
        }
        screen.Presenter().PlayTurn(0, 0);
        for (const CPlayerSlot& slot : test.session.slots)
            if (slot.gold < 0) __builtin_trap();
        if (!fuzz::StoragesSoundThenEmptied(test.session)) __builtin_trap();
    }
    return 0;
}
