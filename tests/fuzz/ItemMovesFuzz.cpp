// Fuzz target: the item-move (16) and item-slot (24) records of other
// players, as the dispatcher runs them. The input is a run of records, each
// a selector byte (even: a move, odd: a slot action) and the record's fields;
// every player's storage starts with items in a few places. Whatever the
// fields, no place outside a storage is touched, no item sits in two places
// and each storage's count matches the items it holds.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "screens/game/PlayScreen.h"
#include "tests/fixtures/TestMatch.h"
#include "tests/fuzz/ItemStorageRig.h"
#include "tests/fuzz/PlayScreenRig.h"
#include "tests/ui/RecordingScreenHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlayScreenRig::Bind();
    CRecordingScreenHost host;
    TestMatch test;
    fuzz::StartItemSession(test, 3);
    CGameCommandManager& commands = test.commands;
    {
        PlayContext context;
        context.match = &test.match;
        CPlayScreen screen(host, context);
        size_t at = 0;
        while (at < size) {
            const bool move = (data[at] & 1) == 0;
            const size_t length = move ? 10 : 6;  // the fields after type and size
            if (size - at - 1 < length) break;
            CGameCommand* r = commands.CreateCommand(move ? CMD_MOVE_ITEM : CMD_ITEM_SLOT_ACTION);
            if (!r) break;
            std::memcpy(r->Bytes() + 2, data + at + 1, length);
            commands.QueueCommand(r);
            at += 1 + length;
        }
        screen.Presenter().PlayTurn(0, 0);
        if (!fuzz::StoragesSoundThenEmptied(test.session)) __builtin_trap();
    }
    return 0;
}
