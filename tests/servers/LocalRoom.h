// QORTestServer's room, as the players on the channel meet in it: the room a
// player makes, joins or quick-joins, where the first to come hosts and the
// others sit down beside them, and what follows it: map and guardian time,
// teams, slots and settings, the start, hero select and the loading and
// play of the match, whose command frames go to every player of the match as
// a match server relays them, and the ways out of it: a leave in hero
// select or in the match goes to the lobby (the others learn that the player
// is out), a match report back to the room.
//
// The answers follow the messages the clients send and read; each answer is
// addressed to the client it is for (the requester, the others, everyone in
// the room). Nothing here decides a match: a room starts only where the
// host's own start test lets it (mode 1; mode 0 wants equal teams).
//
// One player alone (client 0) may talk to it without addresses: Answer(request)
// gives what that player reads.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "commands/PlayerSlots.h"
#include "net/LobbyMessages.h"
#include "tests/servers/FakeGameServer.h"
#include "tests/servers/RoomPackets.h"

// What the rooms draw from where the player leaves the choice to the server:
// a map key per room mode for the random map, and the heroes of each side for
// a random pick (none: a random pick is refused).
struct LocalRoomContent {
    std::array<uint16_t, 2> mapKeys{};
    std::array<std::vector<uint32_t>, 2> heroes;
};

class CLocalRoom {
public:
    // The server's own open room, listed in the lobby for joining.
    static constexpr uint16_t kListedRoom = 1;
    // The number a room made by the player gets.
    static constexpr uint16_t kMadeRoom = 2;
    // The client of the one-player form.
    static constexpr int kSoleClient = 0;

    using Delivery = CFakeGameServer::Delivery;
    using Deliveries = CFakeGameServer::Deliveries;

    explicit CLocalRoom(LocalRoomContent content = {}) : m_content(std::move(content)) {}

    // Every id Answer takes.
    static const std::vector<uint16_t>& Ids();
    // The lobby's nickname for a client: the player's seat in the room.
    void SetNickname(int client, std::string nickname);
    void SetNickname(std::string nickname) { SetNickname(kSoleClient, std::move(nickname)); }
    // The answers to one of a client's messages, each for the client it names.
    Deliveries Answer(int client, const FakePacket& request);
    // The one player's form: the answers for client 0.
    std::vector<FakePacket> Answer(const FakePacket& request);
    // A client's connection closed: it leaves the room or the match, and the
    // others are told.
    Deliveries Gone(int client);

    // The listed room as the lobby's room list shows it.
    static RoomListRecord ListedRoom();
    // The first page of the room list in number order: the listed room in
    // its place, every other place an empty slot under its own number.
    static std::vector<RoomListRecord> ListedPage();
    // Some player sits in the waiting room (not in its match).
    bool InRoom() const;
    // The room's match runs: from the heroes' final assignment until the
    // last of its players has reported or left.
    bool InMatch() const;
    // What every player of the match earns, as a server pays it after the
    // match: a share for playing it to the end, more for the winning side.
    static constexpr int32_t kMatchMoney = 50;
    static constexpr int32_t kWinMoney = 100;
    // The money a client's position earned in the match that team won (0:
    // Light, 1: Darkness); 0 when the client plays no match.
    int64_t MatchMoney(int client, uint32_t winningTeam) const;
    // 1013, a player's report at the match's end: the player is back in the
    // room, and the answer (1014) carries the profile head, this Cra and what
    // each position of the match earned; the room's record (1007) follows for
    // every player back in the room.
    Deliveries EndMatch(int client, int64_t cra, uint32_t winningTeam);
    std::vector<FakePacket> EndMatch(int64_t cra, uint32_t winningTeam);
    const RoomSpec& Room() const { return m_room; }
    // The slot of a client (-1: in no room); the one player's by default.
    int OwnSlot(int client = kSoleClient) const;
    // The nicknames of the clients on the channel, in the order they came.
    std::vector<std::string> Nicknames() const;
    // The client on the channel that plays the nickname, -1 when none does.
    int ClientOf(const std::string& nickname) const;

private:
    enum class Where { Lobby, Room, Match };
    struct Member {
        std::string nickname;
        Where where = Where::Lobby;
        int slot = -1;
        bool loaded = false;
    };

    Deliveries Enter(int client, uint16_t answerId, uint16_t number, const std::string& title,
                     const std::string& password, uint8_t mode);
    Deliveries Join(int client, uint16_t answerId);
    Deliveries Leave(int client);
    std::vector<uint8_t> ProfileHead(const Member& member) const;
    Deliveries ChangeTeam(int client, uint16_t team);
    Deliveries ToggleSlot(int client, const FakePacket& request);
    Deliveries ChangeSettings(int client, const FakePacket& request);
    Deliveries Start(int client);
    Deliveries Pick(int client, const FakePacket& request);
    Deliveries Withdraw(int client);
    Deliveries LoadingDone(int client);
    FakePacket RoomInfo() const;
    FakePacket SlotStates() const;
    // The hero for a pick: a concrete one as it is, random drawn from the side's.
    uint32_t Resolve(uint32_t hero, int slot) const;
    // The packet for every client in the room (or its match), or all but one.
    void ToRoom(Deliveries& out, const FakePacket& packet, int except = -1) const;
    // The clients seated in the room or playing its match.
    std::vector<int> Seated() const;
    // The first open slot of a team, -1 when it is full.
    int OpenSlot(int team) const;
    // The host's seat goes to the lowest seated slot when the host leaves.
    void PassHost();
    // Each position's money from the match that team won: the positions
    // that played it to the end earn, the others nothing.
    std::array<MatchMoneySpec, kPlayerSlots> Earnings(uint32_t winningTeam) const;

    LocalRoomContent m_content;
    std::map<int, Member> m_members;
    RoomSpec m_room;
    bool m_open = false;
    // Between the start and the heroes' final assignment.
    bool m_selecting = false;
    uint32_t m_draws = 0;
    std::array<uint32_t, 12> m_choices{};
    std::array<uint32_t, 12> m_assigned{};
    // The positions of the room's match that have not left it.
    std::array<bool, kPlayerSlots> m_playing{};
};
