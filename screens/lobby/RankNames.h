// The texts and images the nickname list shows for a rank and for a
// disconnect level, from the play resources: rank n is line n - 1 of the rank
// names and the n-th level icon, disconnect level n line n of the bad-rank
// names and the n-th disabled-state icon. A rank outside 1..100, a level
// outside 0..6 or an entry the resources lack has an empty text and no image.
#pragma once

#include <cstdint>
#include <string>

class CResource;
class CUiStatic;
struct PlayerRecord;

constexpr uint32_t kMaxRank = 100;
constexpr int kMaxDisconnectLevel = 6;

const char* RankName(uint32_t rank);
// A new reference the caller hands on (SetImage takes it over), or null.
CResource* RankIcon(uint32_t rank);
const char* DisconnectLevelText(int level);
CResource* DisconnectLevelImage(int level);

// A room member's grade beside the nickname: the rank's icon, with the rank,
// its name and points as its tooltip, and `ownRecord` (the own row's record,
// or "") on a line under them.
void ShowRank(CUiStatic* control, int32_t rank, int32_t points, const std::string& ownRecord);
// The player's record as the lobby screens show it: games, wins, losses.
std::string RecordText(const PlayerRecord& record);
