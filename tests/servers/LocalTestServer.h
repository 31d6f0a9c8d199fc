// QORTestServer's login, game and channel servers: a permissive script for
// trying the screens before the lobby on one machine, not a game server. Any
// id and password log in; an account starts without nicknames and keeps the
// ones it creates (three at most, each unique) while the server runs; the game
// server lists two channels on its own host and refreshes the list every
// second; the channel is a lobby where players whisper to each other and
// meet in one room and play its match together (tests/servers/LocalRoom.h). Every port serves its clients
// at once, so that several clients of one machine play each other.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/servers/FakeGameServer.h"
#include "tests/servers/LocalRoom.h"
#include "tests/servers/LocalMarket.h"

class CLocalTestServer {
public:
    static constexpr uint16_t kLoginPort = 10000;
    static constexpr uint16_t kGamePort = 10001;
    static constexpr uint16_t kChannelPort = 10003;
    static constexpr size_t kSlots = 3;

    // Port 0: the system picks one. host is the address the login server
    // names for the game server and the game server for its channels; the
    // rooms draw random maps and heroes from content.
    CLocalTestServer(uint16_t loginPort = kLoginPort, uint16_t gamePort = kGamePort,
                     uint16_t channelPort = kChannelPort, std::string host = "127.0.0.1",
                     LocalRoomContent content = {});

    // A server made to flood: each player who enters the lobby is sent this
    // many lobby chat lines ("Flood : line <n>") right behind the first room
    // list, as fast as the connection takes them; the lobby is whole (its
    // rooms listed) before the flood reaches it. 0 (the default): none.
    static constexpr int kMaxFloodLines = 1000000;
    void FloodLobby(int lines);

    // A server made to damage the match: the next command frame it relays
    // from a player on the play screen (one who has reported loading done)
    // goes out damaged to everyone it is for, once; the frames after it go
    // out whole. FlippedBit flips the top bit of the sender's slot, CutHeader
    // cuts the frame inside its head, HeldBack sends the packet's head and
    // holds its payload back for good (the client waits for it in vain).
    enum class FrameDamage { Whole, FlippedBit, CutHeader, HeldBack };  // not "None": X11 defines it
    void DamageNextMatchFrame(FrameDamage damage);
    // A damaged frame has gone out.
    bool FrameDamaged() const;
    // From now on the frames the server relays from players on the play
    // screen wait in the server, in order, instead of going out.
    void HoldMatchFrames();
    // Once a frame is held (a bounded wait), the held frames go out, and
    // the frames after them as they come; true once they are written to the
    // players' connections.
    bool ReleaseMatchFrames();

    // A server made to fail the screen a player is on, at once: the player
    // of this nickname is sent a match result whose code the client refuses
    // (RefusedResult), or the server closes the player's connection
    // (Closed). True once it is done.
    enum class PlayerFault { RefusedResult, Closed };
    bool FailPlayer(const std::string& nickname, PlayerFault fault);

    // False when a port could not be taken; Error() then says which and why.
    bool Listening() const;
    std::string Error() const;

    uint16_t LoginPort() const { return m_login.Port(); }
    uint16_t GamePort() const { return m_game.Port(); }
    uint16_t ChannelPort() const { return m_channel.Port(); }

    // The account's slots; "" is a free one.
    std::array<std::string, kSlots> Nicknames(const std::string& accountId) const;
    // The channel's room.
    RoomSpec Room() const;
    bool InRoom() const;
    bool InMatch() const;

private:
    std::vector<FakePacket> NicknameList(const std::string& accountId) const;
    std::vector<FakePacket> CreateNickname(const FakePacket& request);
    std::vector<FakePacket> DeleteNickname(const FakePacket& request);
    std::vector<FakePacket> ChannelList() const;
    void ServeLobby();
    // The room's answer to a player's message, with the frame damage applied.
    CFakeGameServer::Deliveries RoomAnswer(int client, const FakePacket& request);
    CFakeGameServer::Deliveries EnterLobby(int client, const FakePacket& request);
    CFakeGameServer::Deliveries ListRooms(int client);
    CFakeGameServer::Deliveries Whisper(int client, const FakePacket& request);

    const std::string m_host;
    mutable std::mutex m_mutex;
    std::map<std::string, std::array<std::string, kSlots>> m_accounts;
    uint32_t m_nextKey = 0x5EED0001u;
    int m_floodLines = 0;
    FrameDamage m_damage = FrameDamage::Whole;
    bool m_damaged = false;
    bool m_holding = false;
    CFakeGameServer::Deliveries m_held;
    std::condition_variable m_heldChanged;
    // Players who reported loading done: their frames are the play screen's.
    std::set<int> m_loaded;
    // Players who entered the lobby and have not been flooded yet.
    std::set<int> m_floodDue;
    const LocalRoomContent m_content;
    CLocalRoom m_room;
    CLocalMarket m_market;
    // Declared last: their threads answer through the members above.
    CFakeGameServer m_login;
    CFakeGameServer m_game;
    CFakeGameServer m_channel;
};
