/*
 * Builds the data behind the my-info page from the player's record and the game's unit table.
 * BuildMyInfoCard reads rank, points and disconnection counts at fixed offsets in the record's
 * bytes. It turns them, with the nickname and the caller's hero counts, into finished label
 * strings. BuildMyInfoHeroLists sorts each listed hero unit into one of three rows: 0 and 1 for
 * the two side tabs, 2 for the hidden row. Each row is capped by its button count, and each hero
 * is paired with the player's card and its level-20 stats.
 */
#include "screens/lobby/MyInfoCard.h"

#include <algorithm>

#include "engine/core/MessageTable.h"
#include "engine/core/NameHash.h"
#include "engine/core/TextFormat.h"
#include "net/ByteReader.h"
#include "net/ClientSession.h"
#include "net/ProtocolTables.h"
#include "screens/lobby/HeroStats.h"
#include "screens/lobby/RankNames.h"
#include "world/UnitData.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t kNotListedBit = 0x40000000u;
constexpr uint32_t kSideBit = 1u << 28;
constexpr uint32_t kHiddenBit = 0x8000000u;

}  // namespace

MyInfoCard BuildMyInfoCard(const PlayerRecord& record, const std::string& nickname, int ownedHeroes,
                           int ownedHidden) {
    CByteReader in(record.bytes.data(), record.bytes.size());
    // The reads below follow the record's layout from kRankAt: two 32-bit values, four skipped
    // bytes, then two 16-bit counts. Reordering or dropping one read shifts every later field.
    in.Seek(PlayerRecord::kRankAt);
    const int32_t rank = in.ReadI32();
    const int32_t points = in.ReadI32();
    in.Skip(4);  // wins and losses, which RecordText reads
    const uint16_t disconnects = in.ReadU16();
    const uint16_t disconnectPoints = in.ReadU16();
    MyInfoCard card;
    card.player = nickname;
    // The grade names run 1..100; a rank outside them shows the nearest.
    const uint32_t grade = static_cast<uint32_t>(std::clamp<int32_t>(rank, 1, static_cast<int32_t>(kMaxRank)));
    // The clamp affects only the grade name; LevelProgressPercent below still gets the unclamped
    // rank.
    card.level = FormatText(GetMessageText(MSG_MYINFO_UI_LEVEL), RankName(grade));
    card.battle = RecordText(record);
    card.disconnection = FormatText(GetMessageText(MSG_NICKNAME_DISCONN_POINT), disconnects, disconnectPoints);
    card.heroes = FormatText(GetMessageText(MSG_MYINFO_UI_HEROCHA), ownedHeroes);
    card.hidden = FormatText(GetMessageText(MSG_MYINFO_UI_HIDDENCHR), ownedHidden);
    const bool member = record.GuildState() == CClientSession::kGuildMember;
    // A player who is not a guild member sees "-", whatever guild name the record holds.
    card.guild = FormatText(GetMessageText(MSG_MYINFO_UI_GUILDNAME), member ? record.GuildName() : std::string("-"));
    card.experiencePercent = LevelProgressPercent(rank, points);
    // The doubled percent sign prints a literal one, so a percent of 37 shows as "37%".
    card.experience = FormatText("%d%%", card.experiencePercent);
    return card;
}

MyInfoHeroLists BuildMyInfoHeroLists(const CGameDataRegistry& registry, const InventoryTable& inventory) {
    MyInfoHeroLists lists;
    for (CGameDataRecord* record : registry.Records(CAT_UNIT).Records()) {
        const uint32_t flags = record->flags;
        // Only hero units without kNotListedBit get a place; every other unit is skipped before
        // the cast.
        if (!(flags & UF_HERO) || (flags & kNotListedBit)) continue;
        const auto* unit = dynamic_cast<const CUnitData*>(record);
        if (!unit) continue;
        // The hidden bit is tested first, so a unit with both bits set lands in row 2, not row 1.
        const size_t row = (flags & kHiddenBit) ? 2 : (flags & kSideBit) ? 1 : 0;
        const size_t limit = row == 2 ? kMyInfoHiddenButtons : kMyInfoSideButtons;
        // Heroes are taken in registry order, so once a row holds as many heroes as its buttons,
        // later heroes for that row are dropped.
        if (lists[row].size() >= limit) continue;
        int card = -1;
        // The loop does not stop at a match, so the last catalogue entry whose first text hashes
        // to the unit's id decides the card; no match leaves -1.
        for (const auto& entry : registry.Catalogue().Entries())
            if (NameHash(entry->texts[0].c_str()) == unit->id) card = hero_stats::FindHeroCard(inventory, entry->code);
        // Ownership gets the raw card value, including -1, while the stored card level is never
        // below 0.
        lists[row].push_back(
            {unit, hero_stats::IsHeroOwned(flags, card), card > 0 ? card : 0, hero_stats::Level20Stats(*unit)});
    }
    return lists;
}
