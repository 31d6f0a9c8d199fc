// Fuzz target: a received command frame (the payload of PK_GAME_COMMANDS).
// Whatever the bytes, unpacking reads nothing past them, every record it
// queues has its type's size and passes its view, and a view written back
// reads as the same view (the record's named fields survive the round trip).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "commands/GameCommandManager.h"

namespace {

// The record's view written into a zeroed record of its type.
void WriteBack(const CGameCommand& record, uint8_t* out) {
    std::memset(out, 0, kMaxGameCommandSize);
    out[0] = record.Type();
    out[1] = record.Size();
    const bool read =
        VisitRecord(record, [&](const auto& view) { WriteRecord(*reinterpret_cast<CGameCommand*>(out), view); });
    if (!read) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CGameCommandManager manager;
    const int queued = manager.UnpackFrame(data, size);
    if (queued < 0 || static_cast<size_t>(queued) != manager.QueueSize()) __builtin_trap();
    while (CGameCommand* record = manager.NextCommand()) {
        if (record->Type() >= kGameCommandTypes || record->Size() != GameCommandSize(record->Type())) __builtin_trap();
        uint8_t once[kMaxGameCommandSize], twice[kMaxGameCommandSize];
        WriteBack(*record, once);
        WriteBack(*reinterpret_cast<const CGameCommand*>(once), twice);
        if (std::memcmp(once, twice, record->Size()) != 0) __builtin_trap();
        if (ChatView chat; ReadRecord(*record, chat) && chat.text.size() > kMaxChatText) __builtin_trap();
        manager.ReleaseDispatched(record);
    }
    return 0;
}
