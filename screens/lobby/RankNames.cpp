/*
 * Looks up a rank's or a disconnect level's text and icon in the play resources, range-checking
 * first so a bad value gives "" or null. It also builds the rank tooltip and the record line that
 * lobby rows show. Icons come back with an extra reference for the caller's SetImage to take over.
 */
#include "screens/lobby/RankNames.h"

#include "engine/core/MessageTable.h"
#include "engine/core/TextFormat.h"
#include "net/LobbyMessages.h"
#include "screens/game/PlayResources.h"
#include "ui/UiStatic.h"

namespace {

// Line n of a name list, or "" past its end or without the play resources.
const char* ListText(const std::vector<std::string>& list, size_t index) {
    return index < list.size() ? list[index].c_str() : "";
}

CResource* NewReference(CResource* image) {
    // A null entry passes through as null, with no reference taken.
    if (image) image->AddRef();
    return image;
}

bool IsRank(uint32_t rank) { return rank >= 1 && rank <= kMaxRank; }
bool IsLevel(int level) { return level >= 0 && level <= kMaxDisconnectLevel; }

}  // namespace

// Rank 1 is the list's first line.
const char* RankName(uint32_t rank) {
    if (!IsRank(rank)) return "";
    return ListText(g_pPlayResources->rankNames, rank - 1);
}

CResource* RankIcon(uint32_t rank) {
    if (!IsRank(rank)) return nullptr;
    return NewReference(g_pPlayResources->levelIcons[rank - 1]);
}

const char* DisconnectLevelText(int level) {
    if (!IsLevel(level)) return "";
    return ListText(g_pPlayResources->badRankNames, static_cast<size_t>(level));
}

CResource* DisconnectLevelImage(int level) {
    if (!IsLevel(level)) return nullptr;
    return NewReference(g_pPlayResources->disabledIcons[static_cast<size_t>(level)]);
}

void ShowRank(CUiStatic* control, int32_t rank, int32_t points, const std::string& ownRecord) {
    if (!control) return;
    // The signed rank is reinterpreted as unsigned, so a negative rank becomes a huge value that
    // IsRank rejects: no icon and an empty name.
    const uint32_t grade = static_cast<uint32_t>(rank);
    control->SetImage(RankIcon(grade), "");
    std::string text = FormatText(GetMessageText(MSG_NICKNAME_RANK_INFO), rank, std::string(RankName(grade)), points);
    // The record goes on its own line only when there is one.
    if (!ownRecord.empty()) text += "\n" + ownRecord;
    // Told when the pointer rests on the icon, not written over it.
    control->SetText("");
    control->CUiObject::SetText(text);
}

std::string RecordText(const PlayerRecord& record) {
    const int wins = record.Wins();
    const int losses = record.Losses();
    // Games are wins plus losses; 7 wins and 3 losses give 10, 7, 3.
    return FormatText(GetMessageText(MSG_NICKNAME_RECORD), wins + losses, wins, losses);
}
