/*
 * Plays one game room shared by any number of clients. Each client's Member records where it is
 * (lobby, room or match), its slot and its nickname, while m_room holds the seats as the client
 * sees them. Answer dispatches one client's request and returns Deliveries, packets tagged with
 * the client each goes to, so one action can notify the others; the single-client overloads keep
 * only kSoleClient's packets. A room is made or joined and its settings changed; then Start opens
 * hero select (m_selecting), Pick moves every seated player to Match once all have a hero,
 * LoadingDone begins the match when all have loaded, and EndMatch or Leave brings players back.
 * m_open tracks whether anyone is seated.
 */
#include "tests/servers/LocalRoom.h"

#include <algorithm>

#include "commands/PlayerSlots.h"
#include "net/ByteReader.h"
#include "net/ByteWriter.h"
#include "net/MessageIds.h"
#include "tests/servers/LobbyPackets.h"

namespace {

// In make-room and settings requests the title is the first 31 bytes and the password the 13 after
// it.
constexpr size_t kTitleField = 31;
constexpr size_t kPasswordField = 13;
constexpr size_t kMakeRoomModeAt = 56;
constexpr size_t kSettingsRanksAt = 44;
constexpr size_t kProfileHead = 71;
// Resolve replaces this hero id with a drawn one; Pick refuses any final id at or below it.
constexpr uint32_t kRandomHero = 1;
// Result codes the client shows as "the room is full" and "the room does not exist".
constexpr uint8_t kCodeRoomFull = 10;
constexpr uint8_t kCodeNoRoom = 33;

// An accepted answer that carries a u16 after the flag and code.
FakePacket ValueAnswer(uint16_t id, uint16_t value) {
    // ResultPacket's payload must reach past its first two bytes; the value is written at offset
    // 2.
    FakePacket p = ResultPacket(id, 1, 0);
    CByteWriter(p.payload.data() + 2, p.payload.size() - 2).WriteU16(value);
    return p;
}

FakePacket SlotPacket(uint16_t id, int slot) {
    FakePacket p{id, std::vector<uint8_t>(2)};
    // The payload is exactly the slot as a u16.
    CByteWriter(p.payload).WriteU16(static_cast<uint16_t>(slot));
    return p;
}

// Slots below kSlotsPerTeam are team 0; slot kSlotsPerTeam is the first of team 1.
int TeamOf(int slot) { return slot < kSlotsPerTeam ? 0 : 1; }

}  // namespace

// The request ids Answer handles; the function-local static is built once and its reference stays
// valid.
const std::vector<uint16_t>& CLocalRoom::Ids() {
    static const std::vector<uint16_t> ids{
        PK_MAKE_ROOM,        PK_JOIN_ROOM,       PK_QUICK_JOIN,         PK_LEAVE_ROOM,        PK_ROOM_READY_TOGGLE,
        PK_CHAT_LINE,        PK_ROOM_MAP_CHANGE, PK_ROOM_TIME_CHANGE,   PK_ROOM_TEAM_CHANGE,  PK_ROOM_SLOT_TOGGLE,
        PK_CREATE_ROOM,      PK_GAME_START,      PK_HERO_PICK,          PK_HERO_SELECT,       PK_LOADING_DONE,
        PK_GAME_COMMANDS,    PK_PRACTICE_ROOM_LEAVE};
    return ids;
}

RoomListRecord CLocalRoom::ListedRoom() {
    RoomListRecord room;
    room.number = kListedRoom;
    room.state = 1;
    room.title = "Open room";
    room.players = 0;
    room.capacity = 12;
    room.lowestRank = 1;
    room.highestRank = 100;
    room.mode = 1;
    return room;
}

std::vector<RoomListRecord> CLocalRoom::ListedPage() {
    std::vector<RoomListRecord> page(kRoomsPerPage);
    // Unused records are numbered by position, and the listed room replaces slot kListedRoom, so
    // every number equals its index.
    for (size_t n = 0; n < page.size(); ++n) page[n].number = static_cast<uint16_t>(n);
    page[kListedRoom] = ListedRoom();
    return page;
}

// operator[] adds the client as a member if it is not one yet.
void CLocalRoom::SetNickname(int client, std::string nickname) { m_members[client].nickname = std::move(nickname); }

std::vector<FakePacket> CLocalRoom::Answer(const FakePacket& request) {
    std::vector<FakePacket> own;
    // Packets for other clients are dropped, since the single-client form has no one else to send
    // them to.
    for (Delivery& d : Answer(kSoleClient, request))
        if (d.client == kSoleClient) own.push_back(std::move(d.packet));
    return own;
}

std::vector<FakePacket> CLocalRoom::EndMatch(int64_t cra, uint32_t winningTeam) {
    std::vector<FakePacket> own;
    for (Delivery& d : EndMatch(kSoleClient, cra, winningTeam))
        if (d.client == kSoleClient) own.push_back(std::move(d.packet));
    return own;
}

bool CLocalRoom::InRoom() const {
    return std::any_of(m_members.begin(), m_members.end(), [](const auto& m) { return m.second.where == Where::Room; });
}

bool CLocalRoom::InMatch() const {
    return std::any_of(m_members.begin(), m_members.end(), [](const auto& m) { return m.second.where == Where::Match; });
}

int CLocalRoom::OwnSlot(int client) const {
    auto m = m_members.find(client);
    // -1 for an unknown client or one in the lobby; otherwise the slot, also during a match.
    return m == m_members.end() || m->second.where == Where::Lobby ? -1 : m->second.slot;
}

std::vector<std::string> CLocalRoom::Nicknames() const {
    std::vector<std::string> names;
    for (const auto& [client, member] : m_members)
        if (!member.nickname.empty()) names.push_back(member.nickname);
    return names;
}

int CLocalRoom::ClientOf(const std::string& nickname) const {
    for (const auto& [client, member] : m_members)
        if (!nickname.empty() && member.nickname == nickname) return client;
    return -1;
}

std::vector<int> CLocalRoom::Seated() const {
    std::vector<int> seated;
    for (const auto& [client, member] : m_members)
        if (member.where != Where::Lobby) seated.push_back(client);
    return seated;
}

void CLocalRoom::ToRoom(Deliveries& out, const FakePacket& packet, int except) const {
    // Every seated client gets the packet except the one passed as except, so the sender is
    // included unless it is named.
    for (int client : Seated())
        if (client != except) out.push_back({client, packet});
}

CLocalRoom::Deliveries CLocalRoom::Answer(int client, const FakePacket& request) {
    // An unknown client becomes a member through operator[].
    Member& self = m_members[client];
    CByteReader in(request.payload.data(), request.payload.size());
    switch (request.id) {
        case PK_MAKE_ROOM: {
            // The mode is read at its fixed offset; an unreadable mode or one above 1 is made 0.
            in.Seek(kMakeRoomModeAt);
            const uint8_t mode = in.ReadU8();
            // One room at a time: while others sit in it, it is joined, not made anew.
            if (m_open) return {{client, ResultPacket(PK_MAKE_ROOM_RESULT, 0, kCodeRoomFull)}};
            return Enter(client, PK_MAKE_ROOM_RESULT, kMadeRoom, PacketText(request, 0, kTitleField),
                         PacketText(request, kTitleField, kPasswordField), in.Ok() && mode <= 1 ? mode : 0);
        }
        case PK_JOIN_ROOM: {
            const uint16_t number = in.ReadU16();
            // The open room can be joined by its number while no match runs. Otherwise only the
            // listed room can be entered, and only while no room is open: room 5 open with a match
            // running gets kCodeNoRoom.
            if (in.Ok() && m_open && number == m_room.number && !InMatch()) return Join(client, PK_JOIN_ROOM_RESULT);
            // Any failed read, an open room, or any number other than kListedRoom leads to the
            // no-room answer.
            if (!in.Ok() || m_open || number != kListedRoom)
                return {{client, ResultPacket(PK_JOIN_ROOM_RESULT, 0, kCodeNoRoom)}};
            const RoomListRecord listed = ListedRoom();
            return Enter(client, PK_JOIN_ROOM_RESULT, listed.number, listed.title, "", listed.mode);
        }
        case PK_QUICK_JOIN: {
            if (m_open && !InMatch()) return Join(client, PK_QUICK_JOIN_RESULT);
            // An open room whose match is running refuses quick joins as full.
            if (m_open) return {{client, ResultPacket(PK_QUICK_JOIN_RESULT, 0, kCodeRoomFull)}};
            const RoomListRecord listed = ListedRoom();
            return Enter(client, PK_QUICK_JOIN_RESULT, listed.number, listed.title, "", listed.mode);
        }
        // The match's own messages: the loading is over when every player's
        // is, and every command frame goes to every player of the match, its
        // sender too, in the order the frames came.
        case PK_LOADING_DONE:
            return LoadingDone(client);
        case PK_GAME_COMMANDS: {
            // A frame from a client not in the match is echoed back to it alone.
            if (self.where != Where::Match) return {{client, request}};
            Deliveries out;
            for (const auto& [other, member] : m_members)
                if (member.where == Where::Match) out.push_back({other, request});
            return out;
        }
        // The room's match is left as the room is: for the lobby.
        case PK_LEAVE_ROOM:
            // A leave from the lobby gets no answer.
            return self.where != Where::Lobby ? Leave(client) : Deliveries{};
        default:
            break;
    }
    // Every remaining request needs the client in the room; from the lobby or a match nothing is
    // sent.
    if (self.where != Where::Room) return {};
    Deliveries out;
    switch (request.id) {
        case PK_ROOM_READY_TOGGLE: {
            RoomSlotSpec& own = m_room.slots[static_cast<size_t>(self.slot)];
            // The host's ready flag never changes. The requester gets a four-byte zero answer and
            // every seated client, requester included, gets the slot states.
            if (self.slot != m_room.hostSlot) own.ready = own.ready ? 0 : 1;
            out.push_back({client, {PK_ROOM_READY_TOGGLE, std::vector<uint8_t>(4, 0)}});
            ToRoom(out, SlotStates());
            return out;
        }
        case PK_CHAT_LINE:
            // Chat lines go to every seated client, the sender included.
            ToRoom(out, request);
            return out;
        case PK_ROOM_MAP_CHANGE:
        case PK_ROOM_TIME_CHANGE: {
            // Map and time share parsing; the requester gets its value echoed and the others get
            // the whole room.
            const uint16_t value = in.ReadU16();
            if (!in.Ok()) return {};
            if (request.id == PK_ROOM_MAP_CHANGE) {
                m_room.mapId = value;
                out.push_back({client, ValueAnswer(PK_ROOM_MAP_CHANGE_RESULT, value)});
            } else {
                m_room.guardianChoice = value;
                out.push_back({client, ValueAnswer(PK_ROOM_TIME_CHANGE_RESULT, value)});
            }
            ToRoom(out, RoomInfo(), client);
            return out;
        }
        case PK_ROOM_TEAM_CHANGE: {
            const uint16_t team = in.ReadU16();
            return in.Ok() ? ChangeTeam(client, team) : Deliveries{};
        }
        case PK_ROOM_SLOT_TOGGLE:
            return ToggleSlot(client, request);
        case PK_CREATE_ROOM:
            return ChangeSettings(client, request);
        case PK_GAME_START:
            return Start(client);
        case PK_HERO_PICK:
            return Pick(client, request);
        case PK_HERO_SELECT:
            return Withdraw(client);
        case PK_PRACTICE_ROOM_LEAVE:
        default:
            return {};
    }
}

CLocalRoom::Deliveries CLocalRoom::Enter(int client, uint16_t answerId, uint16_t number, const std::string& title,
                                         const std::string& password, uint8_t mode) {
    Member& self = m_members[client];
    // Entering resets the whole room, seats the client in slot 0 as host, and clears any
    // hero-select state.
    m_room = RoomSpec();
    m_room.number = number;
    m_room.title = title;
    m_room.password = password;
    m_room.mode = mode;
    m_room.hostSlot = 0;
    m_room.Seat(0, self.nickname);
    self.slot = 0;
    self.where = Where::Room;
    m_open = true;
    m_selecting = false;
    m_choices = {};
    m_assigned = {};
    // A join is answered with a bare result, a make or quick join with the room number; only the
    // entering client gets the room, since no one else is seated.
    FakePacket answer = answerId == PK_JOIN_ROOM_RESULT ? ResultPacket(answerId, 1, 0) : ValueAnswer(answerId, number);
    return {{client, answer}, {client, RoomInfo()}};
}

int CLocalRoom::OpenSlot(int team) const {
    // Returns the first open seat (state 0) of the team, or -1 when the team has none.
    for (int slot = team * kSlotsPerTeam; slot < (team + 1) * kSlotsPerTeam; ++slot)
        if (m_room.slots[static_cast<size_t>(slot)].state == 0) return slot;
    return -1;
}

// A newcomer sits on the side with fewer players, as players spread over
// the two teams of a room they join.
CLocalRoom::Deliveries CLocalRoom::Join(int client, uint16_t answerId) {
    Member& self = m_members[client];
    int counts[2] = {0, 0};
    // Seated players are counted by the team of their slot. Ties go to team 0: counts {2,1} pick
    // team 1 and {1,1} pick team 0, and a full team falls back to the other one.
    for (int other : Seated()) ++counts[TeamOf(m_members[other].slot)];
    const int team = counts[1] < counts[0] ? 1 : 0;
    int slot = OpenSlot(team);
    if (slot < 0) slot = OpenSlot(1 - team);
    if (slot < 0) return {{client, ResultPacket(answerId, 0, kCodeRoomFull)}};
    m_room.Seat(slot, self.nickname);
    self.slot = slot;
    self.where = Where::Room;
    FakePacket answer =
        answerId == PK_JOIN_ROOM_RESULT ? ResultPacket(answerId, 1, 0) : ValueAnswer(answerId, m_room.number);
    Deliveries out{{client, answer}};
    // The room goes to every seated client, the newcomer included.
    ToRoom(out, RoomInfo());
    return out;
}

std::vector<uint8_t> CLocalRoom::ProfileHead(const Member& member) const {
    LobbyPlayerSpec player;
    player.nickname = member.nickname;
    // Builds a full lobby entry answer with only the nickname set, then keeps the kProfileHead
    // bytes after its result and reason.
    const std::vector<uint8_t> entry = LobbyEnterAnswer(1, 0, player);
    return {entry.begin() + 2, entry.begin() + 2 + static_cast<std::ptrdiff_t>(kProfileHead)};
}

void CLocalRoom::PassHost() {
    int host = -1;
    // The seated player with the lowest slot becomes host; with no one seated, hostSlot is left
    // unchanged.
    for (int client : Seated())
        if (host < 0 || m_members[client].slot < host) host = m_members[client].slot;
    if (host >= 0) m_room.hostSlot = static_cast<uint8_t>(host);
}

CLocalRoom::Deliveries CLocalRoom::Leave(int client) {
    Member& self = m_members[client];
    // From the start on, the match keeps its seats: a player who leaves hero
    // select is out of it, as one who leaves the match is.
    const bool inMatch = self.where == Where::Match || (m_selecting && self.where == Where::Room);
    // The slot is saved before the member is reset, because the seat is cleared afterwards.
    const int slot = self.slot;
    self.where = Where::Lobby;
    self.slot = -1;
    self.loaded = false;
    Deliveries out;
    // A slot out of range, such as -1, skips clearing any seat.
    if (slot >= 0 && slot < kPlayerSlots) {
        if (inMatch) m_playing[static_cast<size_t>(slot)] = false;
        // The seat is opened (state 0) and keeps its team.
        m_room.slots[static_cast<size_t>(slot)] = RoomSlotSpec{.state = 0, .team = static_cast<uint8_t>(TeamOf(slot))};
        m_room.members[static_cast<size_t>(slot)] = RoomMemberSpec();
    }
    // The room closes when its last seated player leaves, and hero select ends with it.
    m_open = !Seated().empty();
    if (!m_open) m_selecting = false;
    if (m_open) {
        const uint8_t host = m_room.hostSlot;
        // The host is passed on only if the leaver held the host slot.
        if (slot == host) PassHost();
        if (inMatch) {
            // The others play on: the player is out, and the host may have changed.
            ToRoom(out, SlotPacket(PK_PLAYER_OUT, slot));
            if (m_room.hostSlot != host) ToRoom(out, SlotPacket(PK_HOST_SLOT, m_room.hostSlot));
        } else {
            // Outside a match the others get the whole room as it now is.
            ToRoom(out, RoomInfo());
        }
    }
    FakePacket answer = ResultPacket(PK_LEAVE_ROOM_RESULT, 1, 0);
    // The head of the player's profile follows the flag and code.
    const std::vector<uint8_t> head = ProfileHead(self);
    // At most the space after the flag and code is filled, so a shorter answer truncates the
    // profile head.
    std::copy_n(head.begin(), std::min(kProfileHead, answer.payload.size() - 2), answer.payload.begin() + 2);
    // The leaver's own answer is put ahead of the notices to the others.
    out.insert(out.begin(), {client, answer});
    return out;
}

CLocalRoom::Deliveries CLocalRoom::Gone(int client) {
    auto m = m_members.find(client);
    if (m == m_members.end()) return {};
    Deliveries out;
    // The notices to others are kept and the leaver's own answer is dropped; the member is erased
    // even from the lobby.
    if (m->second.where != Where::Lobby)
        for (Delivery& d : Leave(client))
            if (d.client != client) out.push_back(std::move(d));
    m_members.erase(client);
    return out;
}

std::array<MatchMoneySpec, kPlayerSlots> CLocalRoom::Earnings(uint32_t winningTeam) const {
    // Only slots marked as playing earn: kMatchMoney each, plus kWinMoney on the winning team;
    // loss and bonus stay zero.
    std::array<MatchMoneySpec, kPlayerSlots> money{};
    for (size_t slot = 0; slot < money.size(); ++slot) {
        if (!m_playing[slot]) continue;
        money[slot].base = kMatchMoney;
        if (static_cast<uint32_t>(TeamOf(static_cast<int>(slot))) == winningTeam) money[slot].gain = kWinMoney;
    }
    return money;
}

int64_t CLocalRoom::MatchMoney(int client, uint32_t winningTeam) const {
    auto m = m_members.find(client);
    if (m == m_members.end() || m->second.where != Where::Match) return 0;
    const MatchMoneySpec own = Earnings(winningTeam)[static_cast<size_t>(m->second.slot)];
    // The parts are summed in 64 bits.
    return int64_t{own.base} + own.gain + own.loss + own.bonus;
}

CLocalRoom::Deliveries CLocalRoom::EndMatch(int client, int64_t cra, uint32_t winningTeam) {
    auto m = m_members.find(client);
    // Only a member in the match can end it; any other client gets nothing.
    if (m == m_members.end() || m->second.where != Where::Match) return {};
    Member& self = m->second;
    // Only this client returns to the room; the others stay in the match until their own EndMatch.
    self.where = Where::Room;
    self.loaded = false;
    // Back in the room, the player is not ready for the next start.
    m_room.slots[static_cast<size_t>(self.slot)].ready = 0;
    // The result carries the Cra as passed in and the earnings of every slot.
    Deliveries out{
        {client, {PK_GAME_RESULT, GameResultPayload(ProfileHead(self), cra, Earnings(winningTeam))}}};
    // The room as the match left it (who went, who hosts, who is ready), for
    // the players back in it; those still in the match get it when they are.
    for (const auto& [other, member] : m_members)
        if (member.where == Where::Room) out.push_back({other, RoomInfo()});
    return out;
}

CLocalRoom::Deliveries CLocalRoom::ChangeTeam(int client, uint16_t team) {
    Member& self = m_members[client];
    // A team above 1 is refused with the same room-full code as a full team.
    if (team > 1) return {{client, ResultPacket(PK_ROOM_TEAM_CHANGE_RESULT, 0, kCodeRoomFull)}};
    // The target seat is found before the old one is freed, so a move within one's own team takes
    // another open seat of that team.
    const int target = OpenSlot(team);
    if (target < 0) return {{client, ResultPacket(PK_ROOM_TEAM_CHANGE_RESULT, 0, kCodeRoomFull)}};
    const bool host = self.slot == m_room.hostSlot;
    m_room.slots[static_cast<size_t>(self.slot)] = RoomSlotSpec{.state = 0, .team = static_cast<uint8_t>(TeamOf(self.slot))};
    m_room.members[static_cast<size_t>(self.slot)] = RoomMemberSpec();
    m_room.Seat(target, self.nickname);
    self.slot = target;
    // The host role follows the player to the new seat.
    if (host) m_room.hostSlot = static_cast<uint8_t>(target);
    Deliveries out{{client, ResultPacket(PK_ROOM_TEAM_CHANGE_RESULT, 1, 0)}};
    ToRoom(out, RoomInfo());
    return out;
}

CLocalRoom::Deliveries CLocalRoom::ToggleSlot(int client, const FakePacket& request) {
    CByteReader in(request.payload.data(), request.payload.size());
    // The slot is unsigned, so one bound check against the seat count rejects every bad value.
    const uint16_t slot = in.ReadU16();
    const uint32_t close = in.ReadU32();
    // Only the empty seats open and close: the players' own stay.
    if (!in.Ok() || slot >= m_room.slots.size() || m_room.slots[slot].state == 2)
        return {{client, ResultPacket(PK_ROOM_SLOT_TOGGLE_RESULT, 0, kCodeNoRoom)}};
    // Any nonzero close value closes the seat (1), and zero opens it (0).
    m_room.slots[slot].state = close ? 1 : 0;
    Deliveries out{{client, ResultPacket(PK_ROOM_SLOT_TOGGLE_RESULT, 1, 0)}};
    ToRoom(out, SlotStates());
    return out;
}

CLocalRoom::Deliveries CLocalRoom::ChangeSettings(int client, const FakePacket& request) {
    CByteReader in(request.payload.data(), request.payload.size());
    // The ranks are read at their fixed offset; an unreadable request or an empty title is
    // refused.
    in.Seek(kSettingsRanksAt);
    const uint16_t lowest = in.ReadU16();
    const uint16_t highest = in.ReadU16();
    const std::string title = PacketText(request, 0, kTitleField);
    if (!in.Ok() || title.empty()) return {{client, ResultPacket(PK_ROOM_CHANGE_RESULT, 0, kCodeNoRoom)}};
    m_room.title = title;
    m_room.password = PacketText(request, kTitleField, kPasswordField);
    m_room.lowerRank = lowest;
    m_room.upperRank = highest;
    Deliveries out{{client, ResultPacket(PK_ROOM_CHANGE_RESULT, 1, 0)}};
    ToRoom(out, RoomInfo());
    return out;
}

// Every player of the room goes to hero select with the map the start names.
CLocalRoom::Deliveries CLocalRoom::Start(int client) {
    // The room's chosen map is used if one is set, otherwise the content's map for the mode, with
    // a mode above 1 using entry 0; a zero map is refused.
    const uint16_t map = m_room.mapId ? m_room.mapId : m_content.mapKeys[m_room.mode <= 1 ? m_room.mode : 0];
    if (!map) return {{client, ResultPacket(PK_GAME_START_RESULT, 0, kCodeNoRoom)}};
    m_choices = {};
    m_assigned = {};
    m_selecting = true;
    Deliveries out;
    // The start answer goes to every seated client, and the choices and assignments begin empty.
    ToRoom(out, ValueAnswer(PK_GAME_START_RESULT, map));
    return out;
}

uint32_t CLocalRoom::Resolve(uint32_t hero, int slot) const {
    if (hero != kRandomHero) return hero;
    const std::vector<uint32_t>& side = m_content.heroes[static_cast<size_t>(TeamOf(slot))];
    // A random pick takes from the slot's team list by m_draws mod its size, so three heroes after
    // four draws give index 1; an empty list gives 0, which Pick refuses.
    return side.empty() ? 0 : side[m_draws % side.size()];
}

CLocalRoom::Deliveries CLocalRoom::Pick(int client, const FakePacket& request) {
    const int slot = m_members[client].slot;
    CByteReader in(request.payload.data(), request.payload.size());
    // A leading u16 is skipped.
    in.ReadU16();
    const uint32_t hero = in.ReadU32();
    const uint32_t final = in.Ok() ? Resolve(hero, slot) : 0;
    // Both 0 and the random id itself are refused, whether sent or resolved.
    if (final <= kRandomHero) return {{client, ResultPacket(PK_HERO_PICK_RESULT, 0, kCodeNoRoom)}};
    // m_draws advances only on accepted picks, so successive random picks rotate through the list.
    ++m_draws;
    // m_choices keeps what the player sent, random included, and that is what HERO_CHOICES shows;
    // m_assigned keeps the resolved hero.
    m_choices[static_cast<size_t>(slot)] = hero;
    m_assigned[static_cast<size_t>(slot)] = final;
    Deliveries out{{client, ResultPacket(PK_HERO_PICK_RESULT, 1, 0)}};
    ToRoom(out, {PK_HERO_CHOICES, HeroChoicesPayload(m_choices)});
    // Every seated player has chosen: the server's final assignment ends hero select.
    const std::vector<int> seated = Seated();
    // Hero select ends only when every seated player has a nonzero assigned hero.
    const bool all = std::all_of(seated.begin(), seated.end(), [&](int c) {
        return m_assigned[static_cast<size_t>(m_members[c].slot)] != 0;
    });
    if (!all) return out;
    ToRoom(out, {PK_HERO_FINAL, HeroChoicesPayload(m_assigned)});
    m_selecting = false;
    // m_playing is rebuilt from the seated slots; Earnings and Leave read it.
    m_playing = {};
    for (int c : seated) {
        m_members[c].where = Where::Match;
        m_members[c].loaded = false;
        m_playing[static_cast<size_t>(m_members[c].slot)] = true;
    }
    return out;
}

CLocalRoom::Deliveries CLocalRoom::Withdraw(int client) {
    const size_t slot = static_cast<size_t>(m_members[client].slot);
    // Both entries are cleared, so the all-chosen check fails until the player picks again.
    m_choices[slot] = 0;
    m_assigned[slot] = 0;
    Deliveries out{{client, ResultPacket(PK_HERO_SELECT_RESULT, 1, 0)}};
    ToRoom(out, {PK_HERO_CHOICES, HeroChoicesPayload(m_choices)});
    return out;
}

// The match begins for all its players at once, when the last has loaded.
CLocalRoom::Deliveries CLocalRoom::LoadingDone(int client) {
    const FakePacket begin{PK_MATCH_BEGIN, std::vector<uint8_t>(2, 0)};
    Member& self = m_members[client];
    // A client not in the match gets the begin packet alone, at once.
    if (self.where != Where::Match) return {{client, begin}};
    self.loaded = true;
    Deliveries out;
    for (const auto& [other, member] : m_members)
        if (member.where == Where::Match && !member.loaded) return out;
    for (const auto& [other, member] : m_members)
        if (member.where == Where::Match) out.push_back({other, begin});
    return out;
}

FakePacket CLocalRoom::RoomInfo() const { return {PK_ROOM_INFO, RoomInfoPayload(m_room)}; }

FakePacket CLocalRoom::SlotStates() const { return {PK_ROOM_SLOT_STATES, SlotStatesPayload(m_room)}; }
