/*
 * Runs three fake servers for a client under test. Login hands out auth keys that count up, the
 * game server keeps nickname slots per account and the channel list, and the channel carries the
 * lobby, the market and a CLocalRoom. Handlers run on the servers' threads, so the accounts, the
 * room, the flood settings, the held frames and the frame damage are read and changed only under
 * m_mutex. Command frames of a loaded client can be damaged once, or held and later released in
 * order. FailPlayer addresses a player by the nickname the room knows.
 */
#include "tests/servers/LocalTestServer.h"

#include <algorithm>

#include "net/ByteReader.h"
#include "net/ByteWriter.h"
#include "net/ChatInput.h"
#include "net/MessageIds.h"
#include "net/MessageSizeTable.h"
#include "tests/servers/LobbyPackets.h"
#include "tests/servers/LoginPackets.h"
#include "tests/servers/RoomPackets.h"

namespace {

// The byte of the game server's enter request that marks a return from the channel list; a request
// too short to reach it counts as a first entry.
constexpr size_t kReentryAt = 98;
// Result codes the client shows as "the slots are full" and "the nickname is taken".
constexpr uint8_t kCodeSlotsFull = 7;
constexpr uint8_t kCodeNicknameTaken = 36;

// The key is written into a four-byte payload.
FakePacket AuthKey(uint32_t key) {
    FakePacket p{PK_AUTH_KEY, std::vector<uint8_t>(4)};
    CByteWriter(p.payload).WriteU32(key);
    return p;
}

}  // namespace

CLocalTestServer::CLocalTestServer(uint16_t loginPort, uint16_t gamePort, uint16_t channelPort, std::string host,
                                   LocalRoomContent content)
    : m_host(std::move(host)),
      m_content(std::move(content)),
      m_room(m_content),
      m_login(loginPort),
      m_game(gamePort),
      m_channel(channelPort) {
    // Each login takes the next key, and m_nextKey is bumped under the lock because logins may
    // overlap.
    m_login.On(PK_LOGIN, [this](const FakePacket&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::vector<FakePacket>{ResultPacket(PK_LOGIN_RESULT, 1, 0), AuthKey(m_nextKey++)};
    });
    m_login.On(PK_ENTER_SERVER, [this](const FakePacket&) {
        return std::vector<FakePacket>{{PK_ACCOUNT_INFO, AccountInfoPayload(m_host)}};
    });
    m_login.ServeTogether({.greeting = {AuthKey(0x10C1u)}, .repeatMs = 0, .repeat = {}});

    m_game.On(PK_ENTER_SERVER, [this](const FakePacket& p) {
        std::vector<FakePacket> answer{ResultPacket(PK_ENTER_SERVER_RESULT, 1, 0)};
        // Back from the channel list: it is shown again at once.
        if (p.payload.size() > kReentryAt && p.payload[kReentryAt] == 1)
            for (FakePacket& list : ChannelList()) answer.push_back(std::move(list));
        return answer;
    });
    m_game.On(PK_NICKNAME_LIST_REQUEST,
              [this](const FakePacket& p) { return NicknameList(PacketText(p, 0, kAccountIdField)); });
    m_game.On(PK_NICKNAME_CREATE, [this](const FakePacket& p) { return CreateNickname(p); });
    m_game.On(PK_NICKNAME_DELETE, [this](const FakePacket& p) { return DeleteNickname(p); });
    // The game server sends the channel list again every 1000 ms, on top of the answers to
    // requests.
    m_game.ServeTogether(
        {.greeting = {AuthKey(0x6A3Eu)}, .repeatMs = 1000, .repeat = [this] { return ChannelList(); }});

    ServeLobby();
    // The lobby's shop and market go where the lobby is: the channel.
    m_market.Serve(m_channel);
    // A player whose connection closes leaves the room or its match.
    m_channel.ServeTogether({.greeting = {AuthKey(0xC4A1u)}, .repeatMs = 0, .repeat = {}}, [this](int client) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_room.Gone(client);
    });
}

bool CLocalTestServer::Listening() const {
    return m_login.Listening() && m_game.Listening() && m_channel.Listening();
}

// The servers are checked in the order login, game, channel; the first one that is not listening
// and has a recorded failure gives its first failure, and otherwise the result is empty.
std::string CLocalTestServer::Error() const {
    for (const CFakeGameServer* server : {&m_login, &m_game, &m_channel})
        if (!server->Listening() && !server->Failures().empty()) return server->Failures().front();
    return {};
}

// An unknown account gets all-empty slots; find is used so that asking adds no entry.
std::array<std::string, CLocalTestServer::kSlots> CLocalTestServer::Nicknames(const std::string& accountId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto account = m_accounts.find(accountId);
    return account == m_accounts.end() ? std::array<std::string, kSlots>{} : account->second;
}

std::vector<FakePacket> CLocalTestServer::NicknameList(const std::string& accountId) const {
    std::vector<FakeNickname> slots;
    for (const std::string& name : Nicknames(accountId)) slots.push_back({name});
    return {{PK_NICKNAME_LIST, NicknameListPayload(slots)}};
}

// A name held by any account, this one included, is refused as taken; the empty name is left out
// of that check because empty strings mark free slots. After that, an empty name or a full account
// gets the slots-full code. Example: an account holding "Ann" with one empty slot gets "Bob" in
// that slot, while "Ann" asked for from any account is refused as taken.
std::vector<FakePacket> CLocalTestServer::CreateNickname(const FakePacket& request) {
    const std::string account = PacketText(request, 0, kAccountIdField);
    const std::string name = PacketText(request, kAccountIdField, kNicknameField);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, slots] : m_accounts)
        if (!name.empty() && std::find(slots.begin(), slots.end(), name) != slots.end())
            return {ResultPacket(PK_NICKNAME_CREATE_RESULT, 0, kCodeNicknameTaken)};
    // operator[] adds an all-empty account on first use, even when the request then fails.
    std::array<std::string, kSlots>& slots = m_accounts[account];
    auto free = std::find(slots.begin(), slots.end(), std::string());
    if (name.empty() || free == slots.end()) return {ResultPacket(PK_NICKNAME_CREATE_RESULT, 0, kCodeSlotsFull)};
    *free = name;
    return {ResultPacket(PK_NICKNAME_CREATE_RESULT, 1, 0)};
}

// Every slot of the account that holds the name is cleared; the answer is success even when
// nothing matched or the account is unknown.
std::vector<FakePacket> CLocalTestServer::DeleteNickname(const FakePacket& request) {
    const std::string account = PacketText(request, 0, kAccountIdField);
    const std::string name = PacketText(request, kAccountIdField, kNicknameField);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_accounts.find(account);
    if (found != m_accounts.end() && !name.empty())
        std::replace(found->second.begin(), found->second.end(), name, std::string());
    return {ResultPacket(PK_NICKNAME_DELETE_RESULT, 1, 0)};
}

std::vector<FakePacket> CLocalTestServer::ChannelList() const {
    return {{PK_CHANNEL_LIST, ChannelListPayload({{"Channel 1", m_host, 12, 100}, {"Channel 2", m_host, 0, 100}})}};
}

RoomSpec CLocalTestServer::Room() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_room.Room();
}

bool CLocalTestServer::InRoom() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_room.InRoom();
}

bool CLocalTestServer::InMatch() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_room.InMatch();
}

void CLocalTestServer::ServeLobby() {
    m_channel.On(PK_ENTER_SERVER,
                 [](const FakePacket&) { return std::vector<FakePacket>{ResultPacket(PK_ENTER_SERVER_RESULT, 1, 0)}; });
    m_channel.OnFrom(PK_LOBBY_ENTER, [this](int client, const FakePacket& p) { return EnterLobby(client, p); });
    m_channel.OnFrom(PK_ROOM_LIST_REQUEST, [this](int client, const FakePacket&) { return ListRooms(client); });
    m_channel.On(PK_LOBBY_USER_LIST_REQUEST, [this](const FakePacket&) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The names come from the room in the order the clients came, and the count sent is their
        // number.
        const std::vector<std::string> names = m_room.Nicknames();
        return std::vector<FakePacket>{
            {PK_LOBBY_USER_LIST, LobbyUserListPayload(static_cast<uint16_t>(names.size()), names)}};
    });
    // A lobby chat line comes back to its sender as everyone reads it.
    m_channel.On(PK_LOBBY_CHAT, [](const FakePacket& p) { return std::vector<FakePacket>{p}; });
    m_channel.OnFrom(PK_WHISPER, [this](int client, const FakePacket& p) { return Whisper(client, p); });
    m_channel.On(PK_LOBBY_QUIT,
                 [](const FakePacket&) { return std::vector<FakePacket>{ResultPacket(PK_LOBBY_QUIT_RESULT, 1, 0)}; });
    m_channel.On(PK_FRIEND_LIST_REQUEST, [](const FakePacket&) {
        return std::vector<FakePacket>{{PK_FRIEND_LIST, CommunityAnswer(1, 0, FriendListBytes({}))}};
    });
    m_channel.On(PK_BLOCK_LIST_REQUEST, [](const FakePacket&) {
        return std::vector<FakePacket>{{PK_BLOCK_LIST, CommunityAnswer(1, 0, BlockListBytes({}))}};
    });
    m_channel.On(PK_GUILD_ROSTER_REQUEST, [](const FakePacket&) {
        return std::vector<FakePacket>{{PK_GUILD_MEMBER_LIST, CommunityAnswer(1, 0, GuildRosterBytes({}))}};
    });
    // The match's report names the winning team: the player is paid what
    // the match earned into the shop's Cra, the room takes the player back,
    // and the result carries the Cra and every position's earnings.
    m_channel.OnFrom(PK_MATCH_REPORT, [this](int client, const FakePacket& p) {
        // A report shorter than the four-byte team gets no answer at all.
        CByteReader in(p.payload.data(), p.payload.size());
        const uint32_t winningTeam = in.ReadU32();
        if (!in.Ok()) return CFakeGameServer::Deliveries{};
        int64_t earned = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The room lock is released while the market is paid and its Cra read, then taken
            // again for EndMatch, so the result carries the Cra with this match's pay in it.
            earned = m_room.MatchMoney(client, winningTeam);
        }
        m_market.Earn(earned);
        const int64_t cra = m_market.Cra();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_room.EndMatch(client, cra, winningTeam);
    });
    // Every id the room takes is sent to RoomAnswer with its client.
    for (uint16_t id : CLocalRoom::Ids())
        m_channel.OnFrom(id, [this](int client, const FakePacket& p) { return RoomAnswer(client, p); });
}

// The room answers first; only command frames from a client that has sent loading done can be
// damaged or held. One armed damage applies to every delivery of that single answer, then it is
// disarmed and recorded: FlippedBit flips the top bit of the second byte, CutHeader keeps at most
// three bytes, and HeldBack limits the bytes written to those of an empty packet's header. Holding
// queues the deliveries in m_held, wakes ReleaseMatchFrames and sends nothing now.
CFakeGameServer::Deliveries CLocalTestServer::RoomAnswer(int client, const FakePacket& request) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_loaded only grows, so a client stays eligible for damage and holding after loading once.
    if (request.id == PK_LOADING_DONE) m_loaded.insert(client);
    CFakeGameServer::Deliveries out = m_room.Answer(client, request);
    if (request.id != PK_GAME_COMMANDS || !m_loaded.count(client)) return out;
    if (m_damage != FrameDamage::Whole) {
        for (CFakeGameServer::Delivery& d : out) {
            std::vector<uint8_t>& frame = d.packet.payload;
            switch (m_damage) {
                case FrameDamage::FlippedBit:
                    if (frame.size() > 1) frame[1] ^= 0x80;
                    break;
                case FrameDamage::CutHeader:
                    frame.resize(std::min<size_t>(frame.size(), 3));
                    break;
                case FrameDamage::HeldBack:
                    d.wireBytes = CFakeGameServer::HeaderBytes(d.packet.id, 0).size();
                    break;
                default:
                    break;
            }
        }
        m_damage = FrameDamage::Whole;
        m_damaged = true;
    }
    if (!m_holding) return out;
    m_held.insert(m_held.end(), out.begin(), out.end());
    m_heldChanged.notify_all();
    return {};
}

void CLocalTestServer::HoldMatchFrames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holding = true;
}

bool CLocalTestServer::ReleaseMatchFrames() {
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The wait lasts until at least one frame is held; if none comes within the bound, holding
        // stops and the call fails.
        if (!m_heldChanged.wait_for(lock, test_time::Bound(std::chrono::seconds(20)), [&] { return !m_held.empty(); })) {
            m_holding = false;
            return false;
        }
    }
    // Held until the last held frame is out, so that none overtakes them.
    bool written = true;
    // Each pass swaps out what is held under the lock and sends it with the lock released.
    // m_holding stays true while a batch goes out, so frames answered meanwhile join m_held and go
    // in the next pass. Holding ends under the same lock that finds m_held empty. The result is
    // false if any pass failed to write.
    for (;;) {
        CFakeGameServer::Deliveries held;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            held.swap(m_held);
            if (held.empty()) {
                m_holding = false;
                return written;
            }
        }
        // Sent by the channel's own thread, which takes the lock for its answers.
        written = m_channel.DeliverNow(std::move(held)) && written;
    }
}

bool CLocalTestServer::FailPlayer(const std::string& nickname, PlayerFault fault) {
    int client = -1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = m_room.ClientOf(nickname);
    }
    // A nickname no client on the channel plays sends nothing and fails.
    if (client < 0) return false;
    CFakeGameServer::Delivery out;
    out.client = client;
    if (fault == PlayerFault::RefusedResult) {
        // A code outside those the result takes (0 and 34).
        out.packet = {PK_GAME_RESULT, GameResultPayload(std::vector<uint8_t>(71), 0)};
        // The first two bytes of the 71 zero bytes take the code 5.
        CByteWriter(out.packet.payload.data(), 2).WriteU16(5);
    } else {
        // No bytes are written and the connection is closed, so the player drops as if it had lost
        // its link.
        out.wireBytes = 0;
        out.closeAfter = true;
    }
    // Sent by the channel's own thread, which takes the lock for its answers.
    return m_channel.DeliverNow({out});
}

// Arms one damage and clears m_damaged, so FrameDamaged tells whether this damage has hit a frame
// yet.
void CLocalTestServer::DamageNextMatchFrame(FrameDamage damage) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_damage = damage;
    m_damaged = false;
}

bool CLocalTestServer::FrameDamaged() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_damaged;
}

// The market is read before the room lock is taken. The client's nickname becomes its seat name in
// the room, and while a flood is set the client is marked to get it with its next room list.
CFakeGameServer::Deliveries CLocalTestServer::EnterLobby(int client, const FakePacket& request) {
    LobbyPlayerSpec player;
    player.nickname = PacketText(request, kAccountIdField, kNicknameField);
    // The money the lobby and the market show from the start is the shop's.
    player.cra = m_market.Cra();
    // The lobby takes the inventory from an item result: hero select finds
    // the player's hero cards in it.
    const FakePacket holdings = m_market.Holdings();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_room.SetNickname(client, player.nickname);
    if (m_floodLines > 0) m_floodDue.insert(client);
    return {{client, {PK_LOBBY_ENTER_RESULT, LobbyEnterAnswer(1, 0, player)}}, {client, holdings}};
}

CFakeGameServer::Deliveries CLocalTestServer::ListRooms(int client) {
    CFakeGameServer::Deliveries answer{{client, {PK_ROOM_LIST, RoomListPayload(CLocalRoom::ListedPage())}}};
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_floodDue.erase(client))
        for (int n = 0; n < m_floodLines; ++n)
            answer.push_back({client, {PK_LOBBY_CHAT, LobbyChatPayload("Flood", "line " + std::to_string(n))}});
    return answer;
}

// 2026: the sender's nickname, the addressee's (17 bytes each), the text.
// The sender reads its echo and the addressee the whisper; a nickname
// nobody plays on the channel is answered as not connected.
CFakeGameServer::Deliveries CLocalTestServer::Whisper(int client, const FakePacket& request) {
    constexpr size_t kTextAt = 2 * kNicknameField;
    constexpr uint8_t kEcho = 'e', kNotConnected = 0x26;
    const std::string sender = PacketText(request, 0, kNicknameField);
    const std::string to = PacketText(request, kNicknameField, kNicknameField);
    std::string text;
    // The text runs from just after the two nickname fields to the first zero byte or the end of
    // the payload.
    for (size_t i = kTextAt; i < request.payload.size() && request.payload[i] != 0; ++i)
        text.push_back(static_cast<char>(request.payload[i]));
    std::lock_guard<std::mutex> lock(m_mutex);
    const int addressee = m_room.ClientOf(to);
    // Only the sender hears back when the addressee is not on the channel, with the not-connected
    // code and no text.
    if (addressee < 0) return {{client, {PK_WHISPER_RECV, WhisperAnswerPayload(0, kNotConnected, to, "")}}};
    return {{client, {PK_WHISPER_RECV, WhisperAnswerPayload(1, kEcho, to, text)}},
            {addressee, {PK_WHISPER_RECV, WhisperAnswerPayload(1, 0, sender, text)}}};
}

void CLocalTestServer::FloodLobby(int lines) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative count turns the flood off and a count above kMaxFloodLines is capped. Only
    // clients that enter the lobby after this call are marked for it.
    m_floodLines = std::clamp(lines, 0, kMaxFloodLines);
}
