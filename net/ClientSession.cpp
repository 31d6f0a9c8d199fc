/*
 * Reads the game server address and the own member entry out of raw server bytes.
 */
#include "net/ClientSession.h"

#include <cstring>

std::string CClientSession::GameServerAddress() const {
    const char* text = reinterpret_cast<const char*>(serverInfo + kServerInfoAddressOffset);
    size_t length = 0;
    while (length < kServerInfoSize - kServerInfoAddressOffset && text[length]) ++length;
    return std::string(text, length);
}

void CClientSession::TakeOwnEntry(const uint8_t* data, size_t size) {
    if (!data || size < MemberEntry::kBytes) return;
    std::memcpy(ownEntry.bytes.data(), data, MemberEntry::kBytes);
    rankNumber = static_cast<uint16_t>(ownEntry.Rank());
}
